// Weapon sounds on the map camera: the player hears a fight where he looks at it. The
// sound is the camera's, so it plays at the same loudness wherever the shooter stands.
#include <map>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "model/services/Settings.h"
#include "world/HexWorld.h"

namespace Kelvarin::Game {

namespace {

// The clips the camera played so far, read once each; a clip that cannot be read is
// remembered as none.
class CameraSounds : public Engine::Component {
 public:
  std::shared_ptr<Engine::AudioClip> Clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it == clips_.end())
      it = clips_.emplace(name, Engine::LoadAudioClip(GetEngine().GetGraphics().GetAssets(), name)).first;
    return it->second;
  }

 private:
  std::map<std::string, std::shared_ptr<Engine::AudioClip>, std::less<>> clips_;
};

}  // namespace

void HexWorld::PlayCameraSound(const std::string& clip) {
  Engine::Camera* camera = GetEngine().GetGraphics().MainCamera();
  if (!camera || clip.empty()) return;
  Engine::Object& eye = camera->GetObject();
  CameraSounds* sounds = eye.GetComponent<CameraSounds>();
  if (!sounds) sounds = &eye.AddComponent<CameraSounds>();
  const std::shared_ptr<Engine::AudioClip> sound = sounds->Clip(clip);
  if (!sound) return;
  Engine::AudioSource* source = eye.GetComponent<Engine::AudioSource>();
  if (!source) source = &eye.AddComponent<Engine::AudioSource>();
  source->SetVolume(Settings::soundVolume);
  source->PlayOneShot(sound);
}

}  // namespace Kelvarin::Game
