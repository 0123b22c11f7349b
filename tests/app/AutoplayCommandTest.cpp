/*
 * Drives the autoplay command from its option parser through to the files it leaves behind. A test
 * that plays sets the assets root first, fills an AutoplayOptions by hand or through
 * ParseAutoplayOptions, and gives it to RunAutoplay with two string streams. It then judges the
 * returned status, the printed lines and the saved game or statistics file read back from disk.
 * Files go to a temporary folder of each test, and a folder already standing at the target name
 * serves to make a write fail.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/AutoplayCommand.h"
#include "app/AutoplayStats.h"
#include "codec/Json.h"
#include "model/rules/RulesLoader.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "generator/SavedGame.h"
#include "model/party/Party.h"
#include "tests/engine/TempDir.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::App {
namespace {

TEST(AutoplayCommand, Options) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // substring; nullptr: accepted
  };
  // The first row is the one accepted case, and the checks in the loop are written for its values.
  // Another row with nullptr would also be held to seed 9, 3 players and 12 turns. The player
  // count 2147483647 is the largest 32-bit int, so a range check that adds to the count before
  // comparing it would overflow there.
  const Case cases[] = {
      {{"--seed", "9", "--players", "3", "--turns", "12", "--size", "VerySmall", "--type", "Fractal"}, nullptr},
      {{"--seed", "0"}, "--seed needs"},
      {{"--players", "0"}, "--players needs"},
      {{"--players", "13"}, "--players needs"},
      {{"--players", "2147483647"}, "--players needs"},
      {{"--turns", "-1"}, "--turns needs"},
      {{"--turns", "5x"}, "--turns needs"},
      {{"--size", "Huge"}, "unknown size"},
      {{"--type", "Load"}, "unknown world type"},
      {{"--type", "Water"}, "a Water world has no land for the players' cities"},
      {{"--save"}, "needs a value"},
      {{"--fast", "1"}, "unknown option"},
      {{"--load", ""}, "--load needs a file name"},
      {{"--load", "g.vdn", "--players", "3"}, "cannot go with --load"},
      {{"--size", "Big", "--load", "g.vdn"}, "cannot go with --load"},
  };
  for (const Case& c : cases) {
    AutoplayOptions o;
    std::optional<std::string> error = ParseAutoplayOptions(c.args, o);
    if (!c.error) {
      ASSERT_FALSE(error) << *error;
      EXPECT_EQ(o.setup.seed, 9u);
      EXPECT_EQ(o.setup.players, 3);
      EXPECT_EQ(o.turns, 12);
      EXPECT_EQ(o.setup.size, Hex::HexWorldSizeEnum::VerySmall);
      EXPECT_EQ(o.setup.type, Hex::HexWorldTypeEnum::Fractal);
    } else {
      // An assertion, because the next line dereferences the error. It leaves the whole test, so
      // the rows after a wrongly accepted one are not tried.
      ASSERT_TRUE(error) << c.args.front();
      EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
  }
}

// The printed game without its clock readings: what must repeat for one seed.
std::string PlayedLines(std::uint32_t seed) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  AutoplayOptions o;
  o.setup.seed = seed;
  o.setup.players = 3;
  o.setup.size = Hex::HexWorldSizeEnum::VerySmall;
  o.setup.type = Hex::HexWorldTypeEnum::Fractal;
  o.turns = 30;
  std::ostringstream out, err;
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns a string.
  EXPECT_EQ(RunAutoplay(o, out, err), 0) << err.str();
  // Durations differ between runs of one game, so "0.42 s" becomes "T s". Which turn was slowest
  // depends on the clock too, so the line below turns "slowest turn 17" into "slowest turn N". A
  // new clock reading printed in another form must be masked here as well, or the comparison of
  // equal seeds fails at random.
  std::string text = std::regex_replace(out.str(), std::regex("[0-9]+\\.[0-9]+ s"), "T s");
  return std::regex_replace(text, std::regex("slowest turn [0-9]+"), "slowest turn N");
}

// The smallest worlds of every scattered layout give each player a start where a city
// can stand; the Continents layout of a VerySmall world used to have no land at all.
TEST(AutoplayCommand, SmallWorldsStartEveryPlayerWhereACityCanStand) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  // Three layouts with four seeds each make twelve worlds. One turn is enough, since the check is
  // about the starting places.
  for (const Hex::HexWorldTypeEnum type : {Hex::HexWorldTypeEnum::Continents, Hex::HexWorldTypeEnum::Random,
                                           Hex::HexWorldTypeEnum::Fractal})
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(EnumName(type)) + " seed " + std::to_string(seed));
      AutoplayOptions o;
      o.setup.seed = seed;
      o.setup.players = 2;
      o.setup.size = Hex::HexWorldSizeEnum::VerySmall;
      o.setup.type = type;
      o.turns = 1;
      std::ostringstream out, err;
      EXPECT_EQ(RunAutoplay(o, out, err), 0) << err.str();
      // Status 0 alone does not pass: a run whose output holds a "logged:" line fails here as
      // well.
      EXPECT_EQ(out.str().find("logged:"), std::string::npos) << out.str();
    }
}

TEST(AutoplayCommand, OneSeedPlaysOneGameAndAnotherSeedAnother) {
  const std::string first = PlayedLines(5);
  // The second game runs in the same process as the first, so anything the first leaves behind
  // that changes play shows up as a difference here.
  EXPECT_EQ(PlayedLines(5), first);
  // Guards the masking as well: if it wiped out too much, two seeds would look alike.
  EXPECT_NE(PlayedLines(6), first);
  EXPECT_NE(first.find("turn 30 |"), std::string::npos) << first;
  // The empires grow: more units at the end than after the first turn.
  const auto unitsOn = [](const std::string& line) {
    // Adds up every "units N" in the text it is given, so a line with "units 3" and "units 4"
    // gives 7. The sum is over all players, not for one empire.
    int sum = 0;
    static const std::regex units("units ([0-9]+)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), units); it != std::sregex_iterator(); ++it)
      sum += std::stoi((*it)[1]);
    return sum;
  };
  // The blank and the bar after the number keep "turn 10 |" from matching. The assertion below
  // must come before the cut, as substr throws when its start is npos.
  const std::size_t firstTurn = first.find("turn 1 |");
  ASSERT_NE(firstTurn, std::string::npos) << first;
  const std::string turnOne = first.substr(firstTurn, first.find('\n', firstTurn) - firstTurn);
  const std::string summary = first.substr(first.find("summary:"));
  EXPECT_GT(unitsOn(summary), unitsOn(turnOne)) << "nobody grew: " << first;
  EXPECT_EQ(first.find("logged:"), std::string::npos) << first;
}

TEST(AutoplayCommand, SavesTheGameAtTheEndAndSaysWhenItCannot) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  Engine::Testing::TempDir dir;
  AutoplayOptions o;
  o.turns = 3;
  o.save = (dir / "game.vdn").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunAutoplay(o, out, err), 0) << err.str();
  // Reads the file back instead of trusting the status, so a save that reports success without a
  // usable header fails.
  const std::shared_ptr<Game::Party> header = Hex::GetPartyInfoFromFile(*o.save);
  ASSERT_TRUE(header);
  EXPECT_GE(header->turnNumber, 3);
  EXPECT_FALSE(header->players.empty());

  // A folder where the file should go: the game is played, the save fails and says so.
  std::filesystem::create_directory(dir / "taken.vdn");
  // The other options stay as they were, so the same three turns are played again and only the
  // target differs.
  o.save = (dir / "taken.vdn").string();
  std::ostringstream out2, err2;
  EXPECT_EQ(RunAutoplay(o, out2, err2), 1);
  EXPECT_NE(err2.str().find("Error: "), std::string::npos) << err2.str();
}

TEST(AutoplayCommand, ContinuesASavedGameOrSaysWhyNot) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  Engine::Testing::TempDir dir;
  AutoplayOptions o;
  o.turns = 3;
  o.save = (dir / "game.vdn").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunAutoplay(o, out, err), 0) << err.str();

  AutoplayOptions more;
  // Goes through the parser to show that --turns and --save are accepted beside --load, while the
  // options that shape a new world are refused with it.
  ASSERT_FALSE(ParseAutoplayOptions({"--load", *o.save, "--turns", "2", "--save", (dir / "more.vdn").string()}, more));
  std::ostringstream out2, err2;
  ASSERT_EQ(RunAutoplay(more, out2, err2), 0) << err2.str();
  // Three turns played leave the save at turn 4. The continued game plays turns 4 and 5, and its
  // own save then stands at turn 6.
  EXPECT_NE(out2.str().find(", turn 4, "), std::string::npos) << out2.str();
  EXPECT_NE(out2.str().find("turn 5 |"), std::string::npos) << out2.str();
  EXPECT_EQ(out2.str().find("logged:"), std::string::npos) << out2.str();
  EXPECT_EQ(Hex::GetPartyInfoFromFile(*more.save)->turnNumber, 6);

  // Keeps both the bytes as stored and the text that SavedGameFileText makes of them, so that
  // damage can be tried on either form.
  const std::string bytes = *Engine::ReadFile(*o.save);
  const std::string text = Hex::SavedGameFileText(bytes);
  // cut.vdn is half of the stored bytes and short.vdn half of the text. newer.vdn keeps the text
  // from its first line break on and puts 9.0 in place of the first line.
  ASSERT_TRUE(Engine::WriteFileAtomic(dir / "cut.vdn", bytes.substr(0, bytes.size() / 2)));
  ASSERT_TRUE(Engine::WriteFileAtomic(dir / "short.vdn", text.substr(0, text.size() / 2)));
  ASSERT_TRUE(Engine::WriteFileAtomic(dir / "newer.vdn", "9.0" + text.substr(text.find('\n'))));
  for (const char* name : {"missing.vdn", "cut.vdn", "short.vdn", "newer.vdn"}) {
    SCOPED_TRACE(name);
    AutoplayOptions bad;
    bad.load = (dir / name).string();
    std::ostringstream o3, e3;
    EXPECT_EQ(RunAutoplay(bad, o3, e3), 1);
    EXPECT_NE(e3.str().find("vdn autoplay: Error: "), std::string::npos) << e3.str();
    // The refusal has to come before the first turn: a message after some turns were played would
    // still fail.
    EXPECT_EQ(o3.str().find("turn "), std::string::npos) << "played a refused game: " << o3.str();
  }
}

TEST(AutoplayCommand, WritesOneReadableStatisticsLinePerTurn) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  Engine::Testing::TempDir dir;
  AutoplayOptions o;
  ASSERT_FALSE(ParseAutoplayOptions({"--seed", "5", "--players", "3", "--turns", "25", "--size", "VerySmall", "--type",
                                     "Fractal", "--stats", (dir / "stats.jsonl").string()},
                                    o));
  std::ostringstream out, err;
  ASSERT_EQ(RunAutoplay(o, out, err), 0) << err.str();
  const std::optional<std::string> text = Engine::ReadFile(*o.stats);
  ASSERT_TRUE(text);
  std::istringstream lines(*text);
  std::string line;
  // One counter for the lines and one for the entries of all "built" lists. The last line is kept
  // for the totals checked after the loop.
  int turns = 0, built = 0;
  int lastTurn = 0;
  Codec::JsonValue last;
  while (std::getline(lines, line)) {
    ++turns;
    Codec::JsonValue v = Codec::ParseJson(line);
    ASSERT_TRUE(v.IsObject()) << line;
    const int turn = v.Find("turn")->AsInt();
    // Turn numbers must rise strictly. As lastTurn starts at 0, the first line has to carry turn 1
    // or later.
    EXPECT_GT(turn, lastTurn);
    lastTurn = turn;
    ASSERT_EQ(v.Find("players")->Size(), 4u) << line;  // three and the barbarians
    for (const char* key : {"built", "wars", "taken", "razed", "alliances", "friendships"})
      ASSERT_TRUE(v.Find(key) && v.Find(key)->IsArray()) << key;
    ASSERT_TRUE(v.Find("tradeRoutes"));
    EXPECT_GE(v.Find("tradeRoutes")->AsInt(), 0);
    for (std::size_t i = 0; i < v.Find("built")->Size(); ++i) {
      const Codec::JsonValue& b = v.Find("built")->At(i);
      ++built;
      EXPECT_FALSE(b.Find("category")->AsString().empty()) << line;
      EXPECT_NE(b.Find("era")->AsString(), "None") << line;
      EXPECT_FALSE(b.Find("builderEra")->AsString().empty()) << line;
      EXPECT_TRUE(b.Find("obsolete")->IsBool()) << line;
    }
    // The move comes last because it empties v, and the checks above read from it.
    last = std::move(v);
  }
  EXPECT_EQ(turns, 25);
  // The start units are not built; what grows the empires is.
  EXPECT_GT(built, 0);
  // A loose ceiling of 1000 entries, 40 a turn on average, which catches a report that lists the
  // same units again on each line.
  EXPECT_LE(built, 25 * 40);
  // Sums over all four entries of the last line, the barbarians included. The three cities asked
  // for below are therefore a total and not one for each player.
  int units = 0, cities = 0;
  for (std::size_t i = 0; i < last.Find("players")->Size(); ++i) {
    const Codec::JsonValue& p = last.Find("players")->At(i);
    units += p.Find("units")->AsInt();
    cities += p.Find("cities")->AsInt();
    EXPECT_GE(p.Find("technologies")->AsInt(), 0);
    EXPECT_GE(p.Find("idleWorkboats")->AsInt(), 0);
    EXPECT_GE(p.Find("met")->AsInt(), 0);
    EXPECT_FALSE(p.Find("era")->AsString().empty());
  }
  EXPECT_GE(cities, 3);
  EXPECT_GT(units, 0);

  // A folder where the file should go: the game is played, the write fails and says so.
  std::filesystem::create_directory(dir / "taken.jsonl");
  AutoplayOptions bad;
  ASSERT_FALSE(ParseAutoplayOptions({"--turns", "1", "--stats", (dir / "taken.jsonl").string()}, bad));
  std::ostringstream out2, err2;
  EXPECT_EQ(RunAutoplay(bad, out2, err2), 1);
  EXPECT_NE(err2.str().find("Error: cannot write"), std::string::npos) << err2.str();
}

TEST(AutoplayCommand, UnitCategoriesOfTheReportFollowTheUnitTypes) {
  std::shared_ptr<Game::GameData> rules = Game::ReadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data/rules");
  // The less obvious placings matter most: Workboat counts as civilian and not naval, Tank as
  // mounted, Helicopter as air, and both missiles have a category apart from air.
  const std::pair<const char*, const char*> cases[] = {
      {"Settler", "civilian"},   {"Workboat", "civilian"},    {"Warrior", "landMelee"}, {"Scout", "landMelee"},
      {"Archer", "landRanged"},  {"AntiAir", "landRanged"},   {"Horseman", "mounted"},  {"Tank", "mounted"},
      {"Catapult", "siege"},     {"RocketArtillery", "siege"}, {"Galley", "naval"},     {"Submarine", "naval"},
      {"Carrier", "naval"},      {"Fighter", "air"},          {"Helicopter", "air"},    {"GuidedMissile", "missile"},
      {"NuclearMissile", "missile"},
  };
  // Not a structured binding: clang 14 refuses to capture one in the lambda below.
  for (const auto& c : cases) {
    const char* name = c.first;
    const char* category = c.second;
    auto it = std::find_if(rules->unitTypes.begin(), rules->unitTypes.end(),
                           [&](const Game::UnitType& t) { return t.name == name; });
    // A unit type missing from the rules must stop the test here, as the next line would
    // dereference the end iterator.
    ASSERT_NE(it, rules->unitTypes.end()) << name;
    EXPECT_EQ(UnitReportCategory(*it), category) << name;
  }
}

}  // namespace
}  // namespace Kelvarin::App
