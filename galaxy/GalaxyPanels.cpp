#include "galaxy/GalaxyPanels.h"

#include <algorithm>

#include "engine/Object.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/SpaceWorld.h"

namespace Kelvarin::Game::Space {

void UISLoading::Show(const std::string& message, bool showBackground) {
  txtPercent = "0%";
  progressFill = 0;
  txtMessage = message;
  backgroundShown = showBackground;
  shown = true;
}

void UISLoading::UpdateInfo(int percent, const std::string* message) {
  if (message) txtMessage = *message;
  txtPercent = std::to_string(percent) + "%";
  progressFill = std::clamp(static_cast<float>(percent) / 100.0f, 0.0f, 1.0f);
}

void UISpaceObjectSelected::Show(const std::shared_ptr<SpaceObject>& so) {
  spaceObject = so;
  if (so && so->objectType == SpaceObjectTypeEnum::SpaceShip) {
    if (auto* ship = dynamic_cast<SpaceShip*>(so.get()); ship && ship->hull) txtName = ship->hull->name;
  } else if (so && so->objectType == SpaceObjectTypeEnum::SolarSystem) {
    if (auto* ss = dynamic_cast<SolarSystem*>(so.get())) txtName = ss->name;
  }
  GetObject().SetActive(true);
}

void UISpaceObjectSelected::Hide() { GetObject().SetActive(false); }

void UISpaceObjectSelected::Select() {
  if (!spaceObject || spaceObject->objectType != SpaceObjectTypeEnum::SolarSystem) return;
  if (SpaceWorld* w = SpaceWorld::Instance())
    if (UISolarSystem* panel = w->uiSolarSystem.Get()) panel->Show();
}

void UIStarSelected::Show(const std::shared_ptr<SolarSystem>& ss) {
  solarSystem = ss;
  if (ss) txtName = ss->name;
  shown = true;
}

void UIStarSelected::Select() {
  if (!solarSystem) return;
  if (SpaceWorld* w = SpaceWorld::Instance())
    if (UISolarSystem* panel = w->uiSolarSystem.Get()) panel->Show();
}

void SpaceObjectLookAt::OnUpdate() {
  if (Engine::Object* s = swivel.Get()) GetTransform().SetLocalRotation(s->GetTransform().Rotation());
}

}  // namespace Kelvarin::Game::Space
