// The icon maker photographs the catalogue's models one by one: a file per unit type,
// per city stage of every era and per resource that has a model, each showing its
// model alone.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "render/PieceArt.h"
#include "tests/engine/TempDir.h"
#include "ui/menus/UIModelisation.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;

fs::path Data() { return fs::path(VDN_SOURCE_DIR) / "data"; }

TEST(IconLists, EveryModelOfTheCatalogueIsNamedAsTheIconsAre) {
  const std::shared_ptr<Game::GameData> rules = Game::InstallRules(Data() / "rules");
  const auto units = UIModelisation::UnitShots(*rules);
  ASSERT_EQ(units.size(), rules->unitTypes.size());
  EXPECT_EQ(units.front().file, rules->unitTypes.front().name + ".png");
  EXPECT_EQ(units.front().turnDegrees, 135);

  std::size_t stages = 0;
  for (const Game::Era& era : rules->eras) stages += era.citySizes.size();
  const auto cities = UIModelisation::CityShots(*rules);
  ASSERT_EQ(cities.size(), stages);
  const Game::Era& first = rules->eras.front();
  ASSERT_FALSE(first.citySizes.empty());
  EXPECT_EQ(cities.front().file, first.name + "_" + std::to_string(first.citySizes.front().size) + ".png");

  // A resource without a model gets no picture.
  Game::GameData edited = *rules;
  ASSERT_FALSE(edited.resourceTypes.empty());
  edited.resourceTypes.front().modelFile.clear();
  const auto resources = UIModelisation::ResourceShots(edited, "20261227-101500");
  std::size_t modelled = 0;
  for (const Game::ResourceType& r : edited.resourceTypes) modelled += !r.modelFile.empty();
  ASSERT_EQ(resources.size(), modelled);
  EXPECT_EQ(resources.front().file, edited.resourceTypes[1].name + "_20261227-101500.png");
  EXPECT_EQ(resources.front().turnDegrees, 45);

  const std::string stamp = UIModelisation::LocalStamp();
  ASSERT_EQ(stamp.size(), 15u);
  EXPECT_EQ(stamp[8], '-');
}

// The unit pass drawn off-screen: one picture per type, each with a model in the middle
// on the plain background.
TEST(Icons, TheUnitPassWritesOnePictureOfEachModel) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  Engine::Log log{Engine::Log::Silent{}};
  auto backend = Engine::OffscreenBackend::Create(log, 128, 128, &why);
  ASSERT_TRUE(backend) << why;
  Engine::EngineConfig config;
  config.backend = std::move(backend);
  config.log = &log;
  Engine::Engine engine(std::move(config));
  engine.GetGraphics().SetAssets(Engine::Assets(Data()));
  const std::shared_ptr<Game::GameData> rules = Game::InstallRules(Data() / "rules");
  const std::shared_ptr<Game::PieceArt> art = Game::PieceArt::Create(engine);
  art->RegisterTemplates(engine, *rules);

  Engine::Object& eye = engine.CreateObject("Icon Camera");
  Engine::Camera& camera = eye.AddComponent<Engine::Camera>();
  camera.backgroundColor = Engine::Color(0, 0, 0, 1);
  eye.GetTransform().SetPosition({0, 9, -14});
  eye.GetTransform().LookAt({0, 2, 0});

  // A few types of different kinds are enough for the pictures; the lists cover the rest.
  Game::GameData few = *rules;
  few.unitTypes.resize(std::min<std::size_t>(few.unitTypes.size(), 4));
  Engine::Testing::TempDir out;
  UIModelisation& icons = engine.CreateObject("Icons").AddComponent<UIModelisation>();
  icons.folder = out / "ScreenShots";
  icons.gameData = &few;
  icons.GenerateUnitIcons();
  engine.RunFrames(static_cast<int>(few.unitTypes.size()) * 6 + 4);

  EXPECT_EQ(icons.written, static_cast<int>(few.unitTypes.size()));
  EXPECT_EQ(icons.failed, 0);
  for (const Game::UnitType& type : few.unitTypes) {
    SCOPED_TRACE(type.name);
    const fs::path file = icons.folder / (type.name + ".png");
    ASSERT_TRUE(fs::is_regular_file(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::shared_ptr<Engine::Texture> picture = Engine::DecodeImage(bytes);
    ASSERT_TRUE(picture);
    int lit = 0;
    for (int y = 32; y < 96; ++y)
      for (int x = 32; x < 96; ++x) {
        const Engine::Color c = picture->GetPixel(x, y);
        lit += c.r + c.g + c.b > 0.1f;
      }
    EXPECT_GT(lit, 64) << "the model shows in the middle";
    int corner = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const Engine::Color c = picture->GetPixel(x, y);
        corner += c.r + c.g + c.b > 0.1f;
      }
    EXPECT_EQ(corner, 0) << "alone: the model before it is gone";
  }
  // Nothing left standing at the origin.
  engine.RunFrames(2);
  int placed = 0;
  for (Engine::Object* root : engine.Roots()) placed += root->Name() != "Icon Camera" && root->Name() != "Icons";
  EXPECT_EQ(placed, 0);

  // A model that cannot be placed ends the pass.
  few.unitTypes.front().modelFile = "No/Such/Model";
  icons.folder = out / "Again";
  icons.GenerateUnitIcons();
  engine.RunFrames(30);
  EXPECT_EQ(icons.failed, 1);
  EXPECT_FALSE(fs::exists(icons.folder / (few.unitTypes[1].name + ".png")));
}

}  // namespace
}  // namespace Kelvarin::UI
