#include "ui/hud/DrawnCombatScene.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "model/hex/HexCell.h"
#include "model/services/Settings.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI {

void DrawnCombatScene::OnStart() { Game::CombatSceneHooks::SetInstance(*this); }

bool DrawnCombatScene::IsCellVisibleOnScreen(const Hex::HexCell& cell) const {
  const Engine::Camera* camera = GetEngine().GetGraphics().MainCamera();
  if (!camera) return false;
  const Engine::Vec3 at = camera->WorldToScreenPoint(cell.Position());
  const Engine::Camera::PixelRectangle r = camera->PixelRect();
  return at.z > 0 && at.x >= static_cast<float>(r.x) && at.x < static_cast<float>(r.x + r.width) &&
         at.y >= static_cast<float>(r.y) && at.y < static_cast<float>(r.y + r.height);
}

void DrawnCombatScene::MoveToHexCell(const Hex::HexCell& cell) {
  if (Game::HexWorld* world = Game::HexWorld::Instance()) world->MoveToHexCell(cell);
}

void DrawnCombatScene::RefreshEndOfTurn() {
  if (Game::HexWorld* world = Game::HexWorld::Instance()) world->RefreshEndOfTurn();
}

Engine::AudioSource* DrawnCombatScene::CameraAudio() {
  Engine::Camera* camera = GetEngine().GetGraphics().MainCamera();
  if (!camera) return nullptr;
  Engine::Object& eye = camera->GetObject();
  if (Engine::AudioSource* source = eye.GetComponent<Engine::AudioSource>()) return source;
  return &eye.AddComponent<Engine::AudioSource>();
}

void DrawnCombatScene::PlayCameraSound(const std::string& clip) {
  auto it = clips_.find(clip);
  if (it == clips_.end()) it = clips_.emplace(clip, Engine::LoadAudioClip(assets, clip)).first;
  if (!it->second) return;
  Engine::AudioSource* source = CameraAudio();
  if (!source) return;
  source->SetVolume(Game::Settings::soundVolume);
  source->PlayOneShot(it->second);
  ++soundsPlayed;
}

}  // namespace Kelvarin::UI
