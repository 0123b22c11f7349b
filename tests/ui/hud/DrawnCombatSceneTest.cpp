// In a drawn game the fights see what the camera shows and play their weapon sounds on
// the map camera; the world keeps moving the camera and the end-of-turn button.
#include "ui/hud/DrawnCombatScene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Audio.h"
#include "model/services/Settings.h"
#include "tests/render/MapCameraWorld.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI {
namespace {

struct DrawnMap : Hex::Testing::MapCameraWorld {
  DrawnMap() : MapCameraWorld(40, 40) {
    Engine::Engine& e = hex.engine();
    world = &e.CreateObject("HexWorld").AddComponent<Game::HexWorld>();
    scene = &e.CreateObject("Scene").AddComponent<DrawnCombatScene>();
    scene->assets = Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data");
    Frame();
  }
  Game::HexWorld* world = nullptr;
  DrawnCombatScene* scene = nullptr;
};

TEST(DrawnCombatScene, ItTakesOverFromTheWorldAndSeesWhatTheCameraShows) {
  DrawnMap m;
  EXPECT_EQ(Game::CombatSceneSlot::Instance(), m.scene) << "registered after the world";
  m.Look(m.Centre());
  m.Frame();
  const Hex::HexCell& middle = m.Cell(20, 20);
  EXPECT_TRUE(m.scene->IsCellVisibleOnScreen(middle));
  EXPECT_TRUE(m.world->IsCellVisibleOnScreen(middle)) << "the world asks the drawn scene";
  EXPECT_FALSE(m.scene->IsCellVisibleOnScreen(m.Cell(0, 0))) << "a corner far outside the zoomed view";
  EXPECT_FALSE(m.world->IsCellVisibleOnScreen(m.Cell(0, 0)));
  EXPECT_FALSE(m.scene->IsCellVisibleOnScreen(m.Cell(39, 39)));

  m.scene->MoveToHexCell(m.Cell(10, 12));
  EXPECT_EQ(m.world->Camera().LastCell(), &m.Cell(10, 12)) << "the camera is still moved by the world";
  m.Frame();
  EXPECT_TRUE(m.scene->IsCellVisibleOnScreen(m.Cell(10, 12))) << "the map camera followed the world's request";
  EXPECT_FALSE(m.scene->IsCellVisibleOnScreen(middle));
  // Asked again for where it was, the camera goes back even though the world's last
  // cell is the same one as before it was moved by hand.
  m.Look(m.Centre());
  m.Frame();
  ASSERT_FALSE(m.scene->IsCellVisibleOnScreen(m.Cell(10, 12)));
  m.world->MoveToHexCell(m.Cell(10, 12));
  m.Frame();
  EXPECT_TRUE(m.scene->IsCellVisibleOnScreen(m.Cell(10, 12)));

  // Without the drawn scene there is no screen again: nothing is on it.
  m.scene->GetObject().Destroy();
  m.Frame();
  EXPECT_FALSE(m.world->IsCellVisibleOnScreen(m.Cell(10, 12))) << "headless the world sees nothing";
}

TEST(DrawnCombatScene, WeaponSoundsPlayOnceEachOnTheMapCameraAtTheSoundVolume) {
  DrawnMap m;
  Game::Settings::soundVolume = 0.5f;
  m.scene->PlayCameraSound("Sounds/Weapons/Sword");
  m.scene->PlayCameraSound("Sounds/Weapons/Sword");
  m.scene->PlayCameraSound("Sounds/Weapons/NoSuchSound");
  EXPECT_EQ(m.scene->soundsPlayed, 2);
  const Engine::AudioSource* source = m.view->GetObject().GetComponent<Engine::AudioSource>();
  ASSERT_TRUE(source) << "on the main camera";
  EXPECT_EQ(source->OneShotsPlaying(), 2u);
  EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
  for (int i = 0; i < 60; ++i) m.Frame();
  EXPECT_EQ(source->OneShotsPlaying(), 0u) << "each once, for its length";
  Game::Settings::soundVolume = 1.0f;
}

}  // namespace
}  // namespace Kelvarin::UI
