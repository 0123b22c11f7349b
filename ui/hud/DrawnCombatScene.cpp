/*
 * Carries out the world's camera requests on the map camera and serves the combat scene's calls
 * for visibility, movement and sound. OnStart puts this object in the CombatSceneSlot.
 * OnLateUpdate compares the world's request count with the last one followed, so a request moves
 * the camera once. Sounds play from a source on the main camera, with clips kept by name.
 */
#include "ui/hud/DrawnCombatScene.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "model/hex/HexCell.h"
#include "model/services/Settings.h"
#include "render/HexMapCamera.h"
#include "world/HexWorld.h"

namespace Kelvarin::UI {

void DrawnCombatScene::OnStart() { Game::CombatSceneSlot::SetInstance(*this); }

void DrawnCombatScene::OnLateUpdate() {
  Game::HexWorld* world = Game::HexWorld::Instance();
  Hex::HexMapCamera* rig = Hex::HexMapCamera::Instance();
  if (!world || !rig) return;
  // What was asked before the map camera existed, the start-up's view, is already where
  // the camera was made.
  const Game::CameraRequests& asked = world->Camera();
  // A negative count means none has been followed yet. If three requests came before the camera, 3
  // is taken over without a move and the fourth is the first to act.
  if (cameraRequestsFollowed_ < 0) cameraRequestsFollowed_ = asked.Count();
  if (asked.Count() == cameraRequestsFollowed_) return;
  // Several requests between two frames cause a single move, and a cell takes precedence over a
  // target object.
  cameraRequestsFollowed_ = asked.Count();
  if (const Hex::HexCell* cell = asked.ToCell()) {
    if (asked.Glide() > 0) rig->MoveToHexCellSlowly(*cell, asked.Glide());
    else rig->MoveToHexCell(*cell);
  } else if (const Engine::Object* target = asked.Target()) {
    if (asked.Glide() > 0) rig->MoveToObjectSlowly(*target, asked.Glide());
    else rig->MoveToObject(*target);
  }
}

bool DrawnCombatScene::IsCellVisibleOnScreen(const Hex::HexCell& cell) const {
  const Engine::Camera* camera = GetEngine().GetGraphics().MainCamera();
  if (!camera) return false;
  const Engine::Vec3 at = camera->WorldToScreenPoint(cell.Position());
  const Engine::Camera::PixelRectangle r = camera->PixelRect();
  // A point behind the camera can still project into the rectangle, hence the depth test. The left
  // and bottom edges count as inside, the right and top ones do not.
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
  // A failed load is stored too, so a missing clip is not looked for again on each call.
  if (it == clips_.end()) it = clips_.emplace(clip, Engine::LoadAudioClip(assets, clip)).first;
  if (!it->second) return;
  Engine::AudioSource* source = CameraAudio();
  if (!source) return;
  // Set before each sound, so a changed setting applies from the next one.
  source->SetVolume(Game::Settings::soundVolume);
  source->PlayOneShot(it->second);
  ++soundsPlayed;
}

}  // namespace Kelvarin::UI
