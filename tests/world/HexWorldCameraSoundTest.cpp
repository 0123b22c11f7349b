// The fights' weapon sounds on the game scene without the window's interface: once per
// call, on the main camera's source, at the settings' sound volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/CombatSceneSlots.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "model/services/Settings.h"
#include "world/HexWorld.h"

namespace Kelvarin::Game {
namespace {

// One Start call as the output saw it. The clip is kept by name, so the checks compare plain
// strings and need no clip object.
struct Started {
  std::string clip;
  float volume;
  bool loop;
};

struct RecordingOutput : Engine::AudioOutput {
  std::vector<Started> started;
  int Start(const Engine::AudioClip& clip, float volume, bool loop) override {
    started.push_back({clip.Name(), volume, loop});
    // The handle is the number of starts so far: the first sound gets 1, the second 2, so no two
    // sounds share one.
    return static_cast<int>(started.size());
  }
  void Stop(int, const Engine::AudioClip&) override {}
  void SetVolume(int, const Engine::AudioClip&, float) override {}
};

// The engine is declared before the output, so it is destroyed after it. The destructor therefore
// has to detach the output first, or the engine would be left holding a pointer to a dead object.
struct Scene {
  Engine::Engine engine;
  RecordingOutput output;
  HexWorld* world;
  // Read before a test changes the setting. It is a static shared by all tests, so the destructor
  // puts it back.
  float oldVolume = Settings::soundVolume;
  explicit Scene(bool camera) {
    engine.GetGraphics().SetAssets(Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
    engine.GetAudio().SetOutput(&output);
    world = &engine.CreateObject("World").AddComponent<HexWorld>();
    if (camera) engine.CreateObject("Main Camera").AddComponent<Engine::Camera>();
  }
  ~Scene() {
    Settings::soundVolume = oldVolume;
    engine.GetAudio().SetOutput(nullptr);
  }
};

TEST(HexWorldCameraSound, EachShotPlaysOnceOnTheCameraAtTheSoundVolume) {
  Scene s(true);
  ASSERT_EQ(CombatSceneSlot::Instance(), s.world) << "the fights ask the world for their sounds";
  Settings::soundVolume = 0.4f;
  s.world->PlayCameraSound("Sounds/Weapons/Sword");
  s.world->PlayCameraSound("Sounds/Weapons/Sword");
  ASSERT_EQ(s.output.started.size(), 2u);
  for (const Started& st : s.output.started) {
    EXPECT_EQ(st.clip, "Sounds/Weapons/Sword");
    EXPECT_FLOAT_EQ(st.volume, 0.4f);
    EXPECT_FALSE(st.loop);
  }
  Engine::Camera* camera = s.engine.GetGraphics().MainCamera();
  ASSERT_TRUE(camera);
  const Engine::AudioSource* source = camera->GetObject().GetComponent<Engine::AudioSource>();
  ASSERT_TRUE(source) << "the camera carries the sound";
  // Both shots count on one source: the second joins the first instead of replacing it.
  EXPECT_EQ(source->OneShotsPlaying(), 2u);
  // The sound effects turned off in the settings: the shot is silent.
  Settings::soundVolume = 0;
  // A volume of 0 does not skip the start; the output still gets a third call, at volume 0.
  s.world->PlayCameraSound("Sounds/Weapons/Musket");
  ASSERT_EQ(s.output.started.size(), 3u);
  EXPECT_FLOAT_EQ(s.output.started.back().volume, 0.0f);
}

TEST(HexWorldCameraSound, NoClipOrNoCameraPlaysNothing) {
  {
    Scene s(true);
    s.world->PlayCameraSound("Sounds/Weapons/NoSuchSound");
    s.world->PlayCameraSound("");
    EXPECT_TRUE(s.output.started.empty());
  }
  {
    // The clip is one that plays in the test above, so the lack of a camera is the only reason for
    // silence.
    Scene s(false);
    s.world->PlayCameraSound("Sounds/Weapons/Sword");
    EXPECT_TRUE(s.output.started.empty());
  }
}

}  // namespace
}  // namespace Kelvarin::Game
