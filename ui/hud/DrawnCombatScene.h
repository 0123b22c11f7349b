#pragma once
// The screen of the drawn game. Headless, the world answers that no cell is on screen,
// so every fight, replayed move and automated walk runs fast and silent; in a drawn game
// this one takes over (the world asks it too): a cell is on screen when the main camera
// shows it, and weapon sounds play once each on the map camera at the preferences' sound
// volume. The world keeps the camera requests and the end-of-turn button; the map camera
// follows each request the world records.
#include <map>
#include <memory>
#include <string>

#include "ai/CombatSceneSlots.h"
#include "engine/Assets.h"
#include "engine/Component.h"

namespace Kelvarin::Engine {
class AudioClip;
class AudioSource;
}  // namespace Kelvarin::Engine

namespace Kelvarin::UI {

class DrawnCombatScene : public Engine::Component, public Game::CombatSceneSlot {
 public:
  // Where the sounds are read from.
  Engine::Assets assets;
  // Sounds played so far (a clip that cannot be read plays nothing and is not counted).
  int soundsPlayed = 0;

  bool IsCellVisibleOnScreen(const Hex::HexCell& cell) const override;
  void MoveToHexCell(const Hex::HexCell& cell) override;
  void PlayCameraSound(const std::string& clip) override;
  void RefreshEndOfTurn() override;

 protected:
  // After the world's own registration, which it replaces for the scene's life.
  void OnStart() override;
  // After the routines, so that a request of this frame is shown in this frame's picture.
  void OnLateUpdate() override;

 private:
  Engine::AudioSource* CameraAudio();
  int cameraRequestsFollowed_ = -1;
  std::map<std::string, std::shared_ptr<Engine::AudioClip>, std::less<>> clips_;
};

}  // namespace Kelvarin::UI
