/*
 * Exercises the static Utils helpers group by group: compression, streams, hashing, text,
 * geometry, network addresses, lists, shuffling, scene loading, screen rectangles, particles and
 * XML. Many tests are tables of inputs and expected results walked in a loop. Tests that need
 * objects or scenes build their own Engine, so none of them relies on what another left behind.
 * Where an exact shuffle order matters, ScriptedRandom stands in for the real generator.
 */
#include "model/services/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "codec/Error.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/TempDir.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::Utils {
namespace {

using Engine::Vec3;

TEST(UtilsCompress, RoundTripsTextsWithoutAnyHeader) {
  for (std::string text : {std::string(), std::string("Party 2.8"), std::string("Zoë • 東京 ✓"),
                           std::string(10000, 'x')}) {
    Codec::Bytes packed = Utils::Compress(text);
    // Even the empty text has to pack to at least one byte; stopping here on failure also keeps
    // packed[0] below from reading an empty buffer.
    ASSERT_FALSE(packed.empty());
    EXPECT_NE(packed[0], 0x78);  // no zlib header
    EXPECT_NE(packed[0], 0x1F);  // no gzip header
    EXPECT_EQ(Utils::UnCompress(packed), text);
  }
  // 255 and 254 never occur in valid UTF-8, so this shows that the byte form passes data through
  // without treating it as text.
  Codec::Bytes bytes{0, 1, 2, 255, 254};
  EXPECT_EQ(Utils::UnCompressToByteArray(Utils::Compress(Codec::ByteSpan(bytes))), bytes);
}

TEST(UtilsCompress, MalformedDataThrows) {
  // Read as raw deflate, the low three bits of 0xFF announce a final block of the reserved type 3,
  // so decoding fails at the first byte.
  Codec::Bytes junk{0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_THROW(Utils::UnCompress(junk), Codec::CodecError);
}

TEST(UtilsStreams, CopyToCountsEveryByteAcrossBlocks) {
  std::string text(5000, 'a');
  // This letter takes two bytes in UTF-8, so the expected count is 5002 bytes, not 5001
  // characters.
  text += "é";
  auto in = Utils::GenerateStreamFromString(text);
  std::ostringstream out;
  EXPECT_EQ(Utils::CopyTo(*in, out), static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(out.str(), text);

  auto empty = Utils::GenerateStreamFromString("");
  std::ostringstream none;
  EXPECT_EQ(Utils::CopyTo(*empty, none), 0);
}

struct ExtensionCase {
  const char* name;
  char separator;
  const char* expected;
};

TEST(UtilsGetExtension, FollowsTheFileListRule) {
  // Only the part after the last separator is searched, and the extension starts at its last dot.
  // Without a separator the search skips the first character: "x.txt" is searched as ".txt" and
  // still gives ".txt", while ".txt" is searched as "txt" and gives nothing.
  const ExtensionCase cases[] = {
      {"saves/island.vdnm", '/', ".vdnm"},
      {"a/b.c.d", '/', ".d"},
      {"a/", '/', ""},
      {"x.txt", '/', ".txt"},
      {".txt", '/', ""},  // no separator: the first character is dropped
      {"island", '/', ""},
      {"", '/', ""},
      {"x", '/', ""},
      {"a.b/c", '/', ""},  // the dot before the last separator does not count
      {"C:\\games\\one.vdn", '\\', ".vdn"},
      {"/", '/', ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utils::GetExtension(c.name, c.separator), c.expected) << c.name;
}

TEST(UtilsHash, FileHashAndHexText) {
  // 0x0A must keep its leading zero: each byte gives exactly two lower-case digits.
  const std::uint8_t bytes[] = {0x0A, 0xFF};
  EXPECT_EQ(Utils::ConvertHashToString(bytes), "0aff");

  Kelvarin::Engine::Testing::TempDir dir;
  auto path = dir / "hash.txt";
  { std::ofstream(path, std::ios::binary) << "abc"; }
  // The temporary stream above is closed at the end of its statement, so all three bytes are in
  // the file by now. The expected text is the MD5 digest of "abc".
  EXPECT_EQ(Utils::GetHashForFile(path), "900150983cd24fb0d6963f7d28e17f72");
  std::filesystem::remove(path);
  // A file that cannot be read must raise an error, not yield the digest of empty input.
  EXPECT_THROW(Utils::GetHashForFile(path), std::runtime_error);
}

TEST(UtilsExceptionMessage, WalksNestedExceptions) {
  try {
    try {
      throw std::runtime_error("disk full");
    } catch (...) {
      // This has to run inside the catch block, because it attaches the exception being handled at
      // that moment. The message then lists the outer exception first and the inner one after a
      // line break.
      std::throw_with_nested(std::runtime_error("cannot save"));
    }
  } catch (const std::exception& e) {
    EXPECT_EQ(Utils::GetExceptionMessage(e), "cannot save\r\ndisk full");
  }
  EXPECT_EQ(Utils::GetExceptionMessage(std::logic_error("plain")), "plain");
}

struct EmailCase {
  const char* text;
  bool valid;
};

TEST(UtilsValidateEmail, Table) {
  // The final part must be two to four letters: "io" and "info" pass, while one letter, five
  // letters or a digit do not. Earlier parts of the domain may be a single letter, as in "b.c.de".
  const EmailCase cases[] = {
      {"ann@example.com", true},
      {"a.b_c%d+e-f@mail-1.example.org", true},
      {"x@y.io", true},
      {"x@y.info", true},
      {"x@y.museum", false},  // final part of six letters
      {"x@y.abcde", false},   // five letters
      {"x@y.c", false},       // one letter
      {"x@localhost", false}, // no dot in the domain
      {"@example.com", false},
      {"ann@.com", false},     // nothing before the final dot
      {"ann@exa mple.com", false},
      {"ann@@example.com", false},
      {"ann@example.c0m", false},
      {"ann@example.com\n", false},  // the whole text must match
      {"ann example.com", false},
      {"", false},
      {"a@b.c.de", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Utils::ValidateEmail(c.text), c.valid) << c.text;
  // With no dot after the @ this cannot match. At 200001 characters it also shows that the check
  // neither exhausts the stack nor crawls through endless backtracking.
  EXPECT_FALSE(Utils::ValidateEmail(std::string(100000, 'a') + "@" + std::string(100000, 'b')));
}

TEST(UtilsReverseString, KeepsMultiByteCharactersWhole) {
  EXPECT_EQ(Utils::ReverseString("abc"), "cba");
  EXPECT_EQ(Utils::ReverseString(""), "");
  // The characters take one, two and three bytes. Reversing byte by byte would scramble the last
  // two into invalid UTF-8.
  EXPECT_EQ(Utils::ReverseString("aé東"), "東éa");
}

TEST(UtilsGeometry, HeadingsClockwiseFromNorth) {
  // Headings are measured on the x-z plane, from +z towards +x, and stay within 0 to 360: the
  // direction (-1, 1) gives 315, not -45. Height plays no part.
  const struct {
    Vec3 end;
    float degrees;
  } cases[] = {
      {{0, 0, 1}, 0},    {{1, 0, 1}, 45},   {{1, 0, 0}, 90},  {{1, 0, -1}, 135},
      {{0, 0, -1}, 180}, {{-1, 0, -1}, 225}, {{-1, 0, 0}, 270}, {{-1, 0, 1}, 315},
      {{0, 5, 0}, 0},  // same place on the plane: no heading, no NaN
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Utils::GetAngleBetweenPoint({0, 0, 0}, c.end), c.degrees, 1e-3)
        << c.end.x << "," << c.end.z;
  // Only the difference between the points counts: (3, 3) minus (2, 2) is (1, 1), hence 45.
  EXPECT_NEAR(Utils::GetAngleBetweenPoint({2, 0, 2}, {3, 0, 3}), 45, 1e-3);
}

TEST(UtilsGeometry, PointsAroundAndBetween) {
  // The same convention as the headings: 90 degrees lies along +x.
  Vec3 p = Utils::GetPositionAroundPointXZ({0, 0, 0}, 1, 90);
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  // Zero degrees points along +z, so a radius of 2 moves z from 3 to 5, while x and y stay those
  // of the centre.
  p = Utils::GetPositionAroundPointXZ({1, 2, 3}, 2, 0);
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 5, 1e-5);

  // The distance is held between the two ends: 4 of 10 gives x = 4, 40 stops at the far point and
  // -3 at the start. Two equal points must give that point back, although the length to divide by
  // is zero.
  EXPECT_EQ(Utils::LerpByDistance({0, 0, 0}, {10, 0, 0}, 4), (Vec3{4, 0, 0}));
  EXPECT_EQ(Utils::LerpByDistance({0, 0, 0}, {10, 0, 0}, 40), (Vec3{10, 0, 0}));
  EXPECT_EQ(Utils::LerpByDistance({0, 0, 0}, {10, 0, 0}, -3), (Vec3{0, 0, 0}));
  EXPECT_EQ(Utils::LerpByDistance({1, 1, 1}, {1, 1, 1}, 3), (Vec3{1, 1, 1}));

  // The point lies at offset (1, 0, 0) from the pivot. A quarter turn about the vertical moves
  // that offset onto the z axis, so x becomes the pivot's 1; the absolute value below accepts
  // either sense of rotation.
  Vec3 r = Utils::RotatePointAroundPivot({2, 0, 1}, {1, 0, 1},
                                         Engine::Quat::AxisAngle(Vec3::Up(), 90));
  EXPECT_NEAR(r.x, 1, 1e-5);
  EXPECT_NEAR(std::abs(r.z - 1), 1, 1e-5);
}

TEST(UtilsNetwork, MapToIPv4TakesTheTailOfOtherAddresses) {
  IPv4Address lan{{192, 168, 1, 20}};
  EXPECT_EQ(Utils::MapToIPv4(IPAddress::FromIPv4(lan)), lan);
  // The last four bytes, 10, 0, 0 and 7, become the IPv4 address.
  std::array<std::uint8_t, 16> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 7};
  EXPECT_EQ(Utils::MapToIPv4(IPAddress::FromIPv6(mapped)), (IPv4Address{{10, 0, 0, 7}}));
  EXPECT_EQ(lan.ToString(), "192.168.1.20");
}

TEST(UtilsNetwork, ParsesOnlyDottedQuads) {
  EXPECT_EQ(IPv4Address::Parse("127.0.0.1"), (IPv4Address{{127, 0, 0, 1}}));
  // Each part needs one to three digits and a value of at most 255, so "0001" is refused for its
  // length although its value would fit. Blanks, signs and empty parts are refused too.
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.x", " 1.2.3.4", "1..2.3",
                          "0001.2.3.4", "-1.2.3.4"})
    EXPECT_FALSE(IPv4Address::Parse(bad)) << bad;
}

TEST(UtilsNetwork, InterfaceKinds) {
  // The wireless flag decides between the two kinds type 1 can have. A type without a kind gives
  // no value, which is how the loopback entry drops out of the interface list in the next test.
  const struct {
    unsigned type;
    bool wireless;
    std::optional<InterfaceTypeEnum> kind;
  } cases[] = {
      {1, false, InterfaceTypeEnum::Ethernet},  {1, true, InterfaceTypeEnum::Wireless},
      {801, false, InterfaceTypeEnum::Wireless}, {512, false, InterfaceTypeEnum::Modem},
      {772, false, std::nullopt},  // loopback
      {65534, false, std::nullopt},  // tunnel without hardware
      {0, false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Utils::ClassifyInterface(c.type, c.wireless), c.kind);
}

TEST(UtilsNetwork, InterfaceListKeepsUpIPv4AddressesInOrder) {
  auto v4 = [](std::uint8_t last) { return IPv4Address{{10, 0, 0, last}}; };
  std::vector<RawInterfaceAddress> raw = {
      {"lo", true, 772, false, IPv4Address{{127, 0, 0, 1}}},
      {"eth0", true, 1, false, std::nullopt},  // an IPv6 or link entry
      {"wlan0", true, 1, true, v4(5)},
      {"eth0", true, 1, false, v4(1)},
      {"eth1", false, 1, false, v4(9)},  // down
      {"eth0", true, 1, false, v4(2)},
      {"ppp0", true, 512, false, v4(3)},
  };
  // The result does not simply follow the entries: both eth0 addresses come before wlan0's, though
  // wlan0's is listed ahead of them. eth0 itself appears first through its entry without an IPv4
  // address. Within eth0 the order 1, 2 is kept, and lo and the eth1 that is down are gone.
  std::vector<InterfaceInfo> expected = {
      {InterfaceTypeEnum::Ethernet, v4(1)},
      {InterfaceTypeEnum::Ethernet, v4(2)},
      {InterfaceTypeEnum::Wireless, v4(5)},
      {InterfaceTypeEnum::Modem, v4(3)},
  };
  EXPECT_EQ(Utils::BuildInterfaceList(raw), expected);
}

TEST(UtilsNetwork, SystemInterfacesNeverOfferLoopback) {
  // This reads the real interfaces of the machine running the test, so it can only claim what
  // holds everywhere; an empty list passes.
  for (const InterfaceInfo& i : Utils::GetInterfaces()) EXPECT_NE(i.ipAddress.bytes[0], 127);
}

TEST(UtilsLists, CopyDistinctContains) {
  std::vector<int> v{3, 1, 3, 2, 1};
  EXPECT_EQ(Utils::ToNewList(v), v);
  // The first occurrence of each value decides its place, so the result is not sorted.
  EXPECT_EQ(Utils::Distinct(v), (std::vector<int>{3, 1, 2}));
  EXPECT_TRUE(Utils::Contains(std::span<const int>(v), 2));
  EXPECT_FALSE(Utils::Contains(std::span<const int>(v), 7));
  const std::vector<int>* none = nullptr;
  // A null list counts as one that contains nothing.
  EXPECT_FALSE(Utils::Contains(none, 3));
  EXPECT_TRUE(Utils::Contains(&v, 3));
}

// Replays given draws and records the bounds asked for.
class ScriptedRandom : public Engine::RandomGenerator {
 public:
  explicit ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}
  void Seed(std::int32_t) override {}
  Engine::RandomState State() const override { return {}; }
  void SetState(const Engine::RandomState&) override {}
  float RangeFloat(float a, float) override { return a; }
  int RangeInt(int a, int b) override {
    bounds.push_back({a, b});
    // Draws are handed out as scripted, with no check against the bounds; once they run out, the
    // lower bound is returned.
    return next_ < draws_.size() ? draws_[next_++] : a;
  }
  std::vector<std::pair<int, int>> bounds;

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
};

TEST(UtilsShift, ScriptedDrawsGiveTheExactOrder) {
  std::vector<char> v{'a', 'b', 'c', 'd'};
  ScriptedRandom random({1, 0, 2, 0});
  Utils::Shift(v, random);
  // a out, in at 1: b a c d; a (index 1) out, in at 0: a b c d;
  // c out, in at 2: a b c d; d out, in at 0: d a b c.
  EXPECT_EQ(v, (std::vector<char>{'d', 'a', 'b', 'c'}));
  // One draw per element, always in [0, count - 2).
  EXPECT_EQ(random.bounds, (std::vector<std::pair<int, int>>(4, {0, 2})));
}

TEST(UtilsShift, Properties) {
  // The fixed seed makes every run draw the same sequence, so a failure can be repeated.
  Engine::XorShiftRandom random(1234);
  std::vector<int> two{1, 2};
  Utils::Shift(two, random);
  EXPECT_EQ(two, (std::vector<int>{2, 1}));  // two elements always swap

  std::vector<int> one{7}, none;
  Utils::Shift(one, random);
  Utils::Shift(none, random);
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_TRUE(none.empty());

  for (int n = 3; n < 20; ++n) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    Utils::Shift(v, random);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(n);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity) << "a permutation of the input, n=" << n;
    // The last element is reinserted last of all, never at one of the last two places
    // of the shortened list, so it cannot end up last.
    EXPECT_NE(v.back(), n - 1);
  }
}

}  // namespace
}  // namespace Kelvarin::Utils

namespace Kelvarin::Utils {
namespace {

// Stands for the script that asks for a scene; it lives across the load.
class SceneSwitcher : public Engine::Component {
 public:
  Engine::RoutineHandle Go(std::string scene) {
    // The routine is started on this component, so the component has to outlive the scene being
    // replaced.
    return StartRoutine(Utils::LoadSceneAsync(GetEngine(), std::move(scene)), "load");
  }
};

TEST(UtilsLoadSceneAsync, EndsOnceTheSceneRuns) {
  Engine::Engine engine;
  engine.RegisterScene("MainMenu", [](Engine::Engine& e) { e.CreateObject("Menu"); });
  engine.RegisterScene("World", [](Engine::Engine& e) { e.CreateObject("Map"); });
  engine.LoadScene("MainMenu");
  engine.Frame();
  Engine::Object& keeper = engine.CreateObject("Keeper");
  keeper.KeepAcrossSceneLoads();
  auto& switcher = keeper.AddComponent<SceneSwitcher>();

  Engine::RoutineHandle load = switcher.Go("World");
  EXPECT_TRUE(load.IsRunning());
  engine.RunUntil([&] { return !load.IsRunning(); }, 10);
  EXPECT_FALSE(load.IsRunning());
  EXPECT_EQ(engine.SceneName(), "World");
  EXPECT_NE(engine.FindRoot("Map"), nullptr);

  // A scene that was never registered must end the routine instead of leaving it waiting for ever,
  // and the running scene stays as it is.
  Engine::RoutineHandle unknown = switcher.Go("Nowhere");
  engine.RunUntil([&] { return !unknown.IsRunning(); }, 10);
  EXPECT_FALSE(unknown.IsRunning());
  EXPECT_EQ(engine.SceneName(), "World");
}

TEST(UtilsScreen, RectanglesOfAnElementOnAScreenCanvas) {
  Engine::Engine engine;
  engine.GetGraphics().SetScreenSize(800, 600);
  Engine::Object& canvasObject = engine.CreateObject("Canvas");
  auto& canvas = canvasObject.AddComponent<Engine::Ui::Canvas>();
  Engine::Object& panel = engine.CreateObject("Panel", &canvasObject);
  Engine::Object& label = engine.CreateObject("Label", &panel);
  Engine::Ui::RectTransform& r = Engine::Ui::RequireRect(panel);
  // With both anchors and the pivot at the lower-left corner, the anchored position is that
  // corner's offset from the parent's, and the size delta is the size itself: 200 by 80.
  r.SetAnchors({0, 0}, {0, 0});
  r.SetPivot({0, 0});
  r.SetAnchoredPosition({100, 50});
  r.SetSizeDelta({200, 80});
  // No frame runs in this test, so the layout has to be forced before the corners are read.
  canvas.ForceUpdateLayout();

  const Engine::Ui::Rect around = Utils::GetScreenRect(r);
  const Engine::Ui::Rect engineRect = r.ScreenRect();
  EXPECT_FLOAT_EQ(around.x, engineRect.x);
  EXPECT_FLOAT_EQ(around.y, engineRect.y);
  EXPECT_FLOAT_EQ(around.width, 200);
  EXPECT_FLOAT_EQ(around.height, 80);
  // From the bottom-left corner: the fourth corner (bottom right) gives the width only,
  // the third (top right) both.
  const auto c = r.GetWorldCorners();
  const Engine::Ui::Rect first = Utils::GetScreenCoordinates(r);
  EXPECT_FLOAT_EQ(first.x, c[0].x);
  EXPECT_FLOAT_EQ(first.width, 200);
  EXPECT_FLOAT_EQ(first.height, 0);
  const Engine::Ui::Rect second = Utils::GetScreenCoordinates2(r);
  EXPECT_FLOAT_EQ(second.width, 200);
  // The sign of the height is left open here; only its amount is checked.
  EXPECT_FLOAT_EQ(std::fabs(second.height), 80);
  // The 600 matches the screen height set above. Turning the vertical axis over moves the
  // rectangle but must not change its size.
  const Engine::Ui::Rect flipped = Utils::RectTransformToScreenSpace(r, 600);
  EXPECT_FLOAT_EQ(flipped.width, 200);
  EXPECT_FLOAT_EQ(flipped.height, 80);

  // The label sits two levels below the canvas, so the search has to climb past the panel.
  EXPECT_EQ(Utils::GetCanvas(label), &canvas);
  EXPECT_EQ(Utils::GetCanvas(engine.CreateObject("Loose")), nullptr);
}

struct Sparks : ParticleEffect {
  bool playing = false;
  bool IsPlaying() const override { return playing; }
};

TEST(UtilsParticles, APlayingEffectAnywhereBelowCounts) {
  Engine::Engine engine;
  Engine::Object& root = engine.CreateObject("Explosion");
  Engine::Object& middle = engine.CreateObject("Debris", &root);
  Engine::Object& leaf = engine.CreateObject("Sparks", &middle);
  auto& sparks = leaf.AddComponent<Sparks>();
  // The root gets an idle effect of its own, so a search that stopped at the first effect it met
  // would miss the playing one two levels down.
  root.AddComponent<Sparks>();
  EXPECT_FALSE(Utils::IsParticlePlaying(root));
  sparks.playing = true;
  EXPECT_TRUE(Utils::IsParticlePlaying(root));
  EXPECT_TRUE(Utils::IsParticlePlaying(middle));
  EXPECT_FALSE(Utils::IsParticlePlaying(engine.CreateObject("Smoke")));
}

TEST(UtilsXml, ListsRoundTripAndFaultsAreReported) {
  // The markup characters must survive escaping, and the second record must come back even though
  // it has no fields.
  const std::vector<XmlRecord> records = {{"City", {{"name", "Ys & <Lys>"}, {"size", "3"}}}, {"City", {}}};
  std::string xml;
  ASSERT_EQ(Utils::Serialize("ArrayOfCity", records, xml), std::nullopt);
  EXPECT_EQ(Utils::Deserialize(xml, "ArrayOfCity", "City"), records);
  // Faults are returned as text, and an empty optional means success.
  EXPECT_EQ(Utils::Serialize("", records, xml), "value is null");
  EXPECT_TRUE(Utils::Serialize("ArrayOfCity", {{"", {}}}, xml).has_value());
  EXPECT_FALSE(Utils::Deserialize("", "ArrayOfCity", "City").has_value());
  EXPECT_FALSE(Utils::Deserialize("<ArrayOfCity><City></ArrayOfCity>", "ArrayOfCity", "City").has_value());
  // Well-formed XML is not enough: the root element must carry the expected list name.
  EXPECT_FALSE(Utils::Deserialize("<ArrayOfUnit/>", "ArrayOfCity", "City").has_value());
}

}  // namespace
}  // namespace Kelvarin::Utils
