/*
 * Checks the option parser and the world generation behind the generate command. One test feeds
 * argument lists to ParseGenerateOptions, which fills a GenerateOptions and hands back an error
 * text or nothing. The others fill the options directly and call RunGeneration with string
 * streams, then judge the summary it printed or the map file it wrote. They set the assets root
 * first and stop at a result other than 0, since the output is worth reading only after a
 * successful run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/GenerateCommand.h"
#include "engine/Files.h"
#include "generator/MapFile.h"
#include "engine/Paths.h"
#include "tests/engine/TempDir.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::App {
namespace {

TEST(GenerateCommand, Options) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // substring; nullptr: accepted
  };
  // Both 0 and 2147483647 are refused as seeds, and 12x shows that leading digits are not enough.
  const Case cases[] = {
      {{"--seed", "5", "--size", "Big", "--type", "Fractal", "--climate", "Wet", "--out", "a.txt"}, nullptr},
      {{"--seed", "0"}, "--seed needs"},
      {{"--seed", "2147483647"}, "--seed needs"},
      {{"--seed", "12x"}, "--seed needs"},
      {{"--size", "Huge"}, "unknown size"},
      {{"--type", "Load"}, "unknown world type"},
      {{"--type", "Custom"}, "unknown world type"},
      {{"--climate", "Hot"}, "unknown climate"},
      // Its shares come from the new-game screen; the command has none to give.
      {{"--climate", "Custom"}, "unknown climate 'Custom'"},
      {{"--out"}, "needs a value"},
      {{"--colour", "red"}, "unknown option"},
      {{"--help"}, "unknown option --help"},
  };
  for (const Case& c : cases) {
    GenerateOptions o;
    std::optional<std::string> error = ParseGenerateOptions(c.args, o);
    // The values below belong to the one accepted row; another accepted row would need
    // expectations of its own. The path goes in as a.txt and comes out as a.vdnm, so the extension
    // is replaced, not appended.
    if (!c.error) {
      EXPECT_FALSE(error) << *error;
      EXPECT_EQ(o.seed, 5u);
      EXPECT_EQ(o.size, Hex::HexWorldSizeEnum::Big);
      EXPECT_EQ(o.type, Hex::HexWorldTypeEnum::Fractal);
      EXPECT_EQ(o.climate, Hex::HexWorldClimatEnum::Wet);
      EXPECT_EQ(o.out, "a.vdnm");
    } else {
      ASSERT_TRUE(error) << c.args[0];
      EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
  }
}

// The Random climate draws the biome shares, so its world is not the Normal one the
// summary would otherwise misname.
TEST(GenerateCommand, ARandomClimateIsNotTheNormalOne) {
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  std::string summary[2];
  for (int i = 0; i < 2; ++i) {
    GenerateOptions o;
    o.seed = 4;
    o.size = Hex::HexWorldSizeEnum::VerySmall;
    o.climate = i == 0 ? Hex::HexWorldClimatEnum::Normal : Hex::HexWorldClimatEnum::Random;
    std::ostringstream out, err;
    ASSERT_EQ(RunGeneration(o, out, err), 0) << err.str();
    const std::string text = out.str();
    const std::size_t at = text.find("cells by biome:");
    ASSERT_NE(at, std::string::npos) << text;
    // Keeps the one line from its label up to the newline, so other differences in the output
    // cannot make the test pass.
    summary[i] = text.substr(at, text.find('\n', at) - at);
  }
  EXPECT_NE(summary[0], summary[1]);
}

TEST(GenerateCommand, WritesTheSameReadableMapForTheSameSeed) {
  Engine::Testing::TempDir dir;
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  std::string texts[2];
  for (int i = 0; i < 2; ++i) {
    GenerateOptions o;
    o.seed = 99;
    o.size = Hex::HexWorldSizeEnum::VerySmall;
    // Each run has its own file, w0.vdnm and w1.vdnm, so the second cannot be compared with a
    // leftover of the first.
    o.out = (dir / std::string("w").append(std::to_string(i)).append(".vdnm")).string();
    std::ostringstream out, err;
    ASSERT_EQ(RunGeneration(o, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("islands: "), std::string::npos);
    EXPECT_NE(out.str().find("map written to"), std::string::npos);
    // An unreadable file becomes an empty text. Two of those would compare equal, which is why the
    // map is also parsed and its size checked.
    texts[i] = Engine::ReadFile(*o.out).value_or("");
  }
  EXPECT_EQ(texts[0], texts[1]);
  Hex::MapFileData map = Hex::ParseMapFile(texts[0]);
  EXPECT_EQ(map.xSize, 32);
  EXPECT_EQ(map.zSize, 24);
}

// A seed is a world: players share seeds, and work on the generator's speed must give
// every recorded world back byte for byte. A change meant to make other worlds records
// their new fingerprints here.
TEST(GenerateCommand, RecordedSeedsStillMakeTheirWorlds) {
  Engine::Testing::TempDir dir;
  Engine::SetAssetsRoot(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  struct Case {
    Hex::HexWorldSizeEnum size;
    std::uint32_t seed;
    Hex::HexWorldTypeEnum type;
    std::uint64_t fingerprint;
  };
  const Case cases[] = {
      {Hex::HexWorldSizeEnum::Big, 7, Hex::HexWorldTypeEnum::Random, 446111261930119957ull},
      {Hex::HexWorldSizeEnum::Small, 3, Hex::HexWorldTypeEnum::Random, 8052025268541152704ull},
      {Hex::HexWorldSizeEnum::Medium, 5, Hex::HexWorldTypeEnum::Continents, 144736687748702338ull},
  };
  for (const Case& c : cases) {
    GenerateOptions o;
    o.seed = c.seed;
    o.size = c.size;
    o.type = c.type;
    o.out = (dir / "w.vdnm").string();
    std::ostringstream out, err;
    ASSERT_EQ(RunGeneration(o, out, err), 0) << err.str();
    // FNV-1a over the file as written.
    std::uint64_t h = 14695981039346656037ull;
    // The unsigned char keeps bytes above 127 from being sign-extended before the XOR, and the
    // product wraps modulo 2^64 as the hash needs. An unreadable file leaves the starting value,
    // which matches no recorded fingerprint.
    for (unsigned char ch : Engine::ReadFile(*o.out).value_or("")) h = (h ^ ch) * 1099511628211ull;
    EXPECT_EQ(h, c.fingerprint) << "seed " << c.seed << ", size " << static_cast<int>(c.size);
  }
}

}  // namespace
}  // namespace Kelvarin::App
