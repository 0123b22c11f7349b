/*
 * Runs the command-line entry point in-process with the modelise command and judges it by exit
 * status, captured text and the PNG files it leaves in a folder. The expected number of files
 * comes from the same rules data the command is pointed at, so it follows the data instead of a
 * fixed figure. Three of the pictures are then decoded to see that something is drawn in them. A
 * wrong argument list must give status 2 and the usage line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/Cli.h"
#include "engine/Paths.h"
#include "engine/Texture.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::App {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

// The data folder goes in front of the caller's arguments, and the environment answers nothing for
// every name, so the machine's own variables cannot change a result.
Outcome Modelise(std::vector<std::string> args) {
  const std::string data = (fs::path(VDN_SOURCE_DIR) / "data").string();
  args.insert(args.begin(), {"--assets-dir", data});
  Engine::Environment none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  std::ostringstream out, err;
  const int status = Main(args, none, out, err);
  return {status, out.str(), err.str()};
}

// How many pixels of the picture's middle are not the empty background.
int LitMiddle(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::shared_ptr<Engine::Texture> picture = Engine::DecodeImage(bytes);
  // An unreadable picture gives -1, which fails the caller's threshold just as a blank one does.
  if (!picture) return -1;
  int lit = 0;
  const int w = picture->Width(), h = picture->Height();
  // The middle half of each axis: a 256 x 256 picture is scanned from 64 to 191 both ways.
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = w / 4; x < 3 * w / 4; ++x) {
      const Engine::Color c = picture->GetPixel(x, y);
      // Alpha is not counted: 0.03 in each channel sums to 0.09 and stays dark, 0.04 gives 0.12
      // and is lit.
      lit += c.r + c.g + c.b > 0.1f;
    }
  return lit;
}

TEST(ModeliseCommand, WritesAPictureOfEveryUnitCityStageAndResourceModel) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  Engine::Testing::TempDir dir;
  const fs::path folder = dir.path / "Icons";
  const Outcome r = Modelise({"modelise", folder.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::shared_ptr<Game::GameData> rules = Game::InstallRules(fs::path(VDN_SOURCE_DIR) / "data" / "rules");
  std::size_t stages = 0, resources = 0;
  for (const Game::Era& era : rules->eras) stages += era.citySizes.size();
  for (const Game::ResourceType& res : rules->resourceTypes) resources += !res.modelFile.empty();
  // With empty rules the file count could match at zero, and front() below would be undefined.
  ASSERT_GT(rules->unitTypes.size(), 0u);
  ASSERT_GT(stages, 0u);
  ASSERT_GT(resources, 0u);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.path().extension() == ".png";
  // Two models sharing a file name would also show here, as one fewer file.
  EXPECT_EQ(files, rules->unitTypes.size() + stages + resources);
  EXPECT_NE(r.out.find("units: " + std::to_string(rules->unitTypes.size()) + " of "), std::string::npos) << r.out;

  // A unit, a city stage and a resource, each drawn in the middle of its picture.
  const Game::Era& first = rules->eras.front();
  const fs::path unit = folder / (rules->unitTypes.front().name + ".png");
  const fs::path city = folder / (first.name + "_" + std::to_string(first.citySizes.back().size) + ".png");
  fs::path resource;
  // Only the start of a resource's file name is known here, so the folder is searched; with no
  // match the path stays empty and fails the file check below.
  for (const auto& entry : fs::directory_iterator(folder))
    for (const Game::ResourceType& res : rules->resourceTypes)
      if (!res.modelFile.empty() && entry.path().filename().string().rfind(res.name + "_", 0) == 0) resource = entry.path();
  for (const fs::path& file : {unit, city, resource}) {
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_GT(LitMiddle(file), 200);
  }
}

TEST(ModeliseCommand, RefusesAnythingButOneFolder) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"modelise"}, {"modelise", "a", "b"}, {"modelise", "--units"}}) {
    const Outcome r = Modelise(args);
    // The sizes 1, 3 and 2 tell which case failed.
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_NE(r.err.find("vdn modelise FOLDER"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace Kelvarin::App
