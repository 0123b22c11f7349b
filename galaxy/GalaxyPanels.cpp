/*
 * Fills the galaxy's panels and answers their buttons. The loading and selected-object panels keep
 * text, fill and flags to be drawn elsewhere, while the two system screens find their widgets in
 * Bind and write to them in Refresh. A chosen system goes from either Select, through the
 * SpaceWorld instance, to the solar-system screen it holds. Widget handles are tested before use,
 * so a layout that lacks one loses just that part.
 */
#include "galaxy/GalaxyPanels.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/SpaceWorld.h"
#include "model/enums/SpaceEnums.h"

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
  // The division is in float, so 45 fills 0.45 of the bar. Only the fill is held to its range; the
  // text keeps the number as given.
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
  // Without a world, or without the screen (the scene opens it only when assets are available),
  // the button does nothing.
  if (SpaceWorld* w = SpaceWorld::Instance())
    if (UISolarSystem* panel = w->uiSolarSystem.Get())
      panel->ShowSystem(std::dynamic_pointer_cast<SolarSystem>(spaceObject));
}

void UISolarSystem::Bind(UI::Bindings& b) {
  close_ = b.Get<Engine::Ui::Button>("Panel/Close");
  name_ = b.Get<Engine::Ui::Text>("Panel/Name");
  info_ = b.Get<Engine::Ui::Text>("Panel/Info");
  if (Engine::Ui::Button* c = close_.Get()) c->onClick.AddListener(*this, [this] { Hide(); });
}

void UISolarSystem::ShowSystem(std::shared_ptr<SolarSystem> ss) {
  // Stored before Show, so a Refresh run by showing already reads the new system.
  solarSystem = std::move(ss);
  Show();
}

void UISolarSystem::Refresh() {
  const SolarSystem* ss = solarSystem.get();
  if (Engine::Ui::Text* t = name_.Get()) t->SetText(!ss || ss->name.empty() ? "Unnamed system" : ss->name);
  std::size_t planets = 0;
  if (ss)
    for (const auto& o : ss->subObjects)
      if (o && o->objectType == SpaceObjectTypeEnum::Planet) ++planets;
  std::string text;
  if (ss && ss->place)
    text = "Column " + std::to_string(ss->place->xPos) + ", row " + std::to_string(ss->place->zPos) + ".\n";
  // A known planet settles the message before the connection is looked at. With none, an unset
  // connection state counts as not connected, and a missing world falls through to the last text.
  // A system at column 12, row 7 with one planet reads "Column 12, row 7." and, on the next line,
  // "1 planet is known here."
  const SpaceWorld* w = SpaceWorld::Instance();
  if (planets > 0)
    text += std::to_string(planets) + (planets == 1 ? " planet is known here." : " planets are known here.");
  else if (w && !w->connected.value_or(false))
    text += "Nothing is known of its planets: the space layer is not connected, and only it maps a system.";
  else
    text += "Nothing is known of its planets yet: the space layer has mapped none here.";
  if (Engine::Ui::Text* t = info_.Get()) t->SetText(std::move(text));
}

void UIGalaxyBar::Bind(UI::Bindings& b) {
  if (auto* leave = b.Get<Engine::Ui::Button>("Leave").Get()) leave->onClick.AddListener(*this, [this] { Leave(); });
}

void UIGalaxyBar::Leave() { GetEngine().Quit(); }

void UIStarSelected::Bind(UI::Bindings& b) {
  name_ = b.Get<Engine::Ui::Text>("Panel/Name");
  where_ = b.Get<Engine::Ui::Text>("Panel/Where");
  select_ = b.Get<Engine::Ui::Button>("Panel/Buttons/Select");
  hide_ = b.Get<Engine::Ui::Button>("Panel/Buttons/Hide");
  if (Engine::Ui::Button* s = select_.Get()) s->onClick.AddListener(*this, [this] { Select(); });
  if (Engine::Ui::Button* h = hide_.Get()) h->onClick.AddListener(*this, [this] { Hide(); });
}

// This overload hides the base class's Show, so the base one has to be called by its qualified
// name.
void UIStarSelected::Show(const std::shared_ptr<SolarSystem>& ss) {
  solarSystem = ss;
  if (ss) txtName = ss->name;
  UIScreen::Show();
}

void UIStarSelected::Refresh() {
  // A system's name is unset until the space layer names it: then its kind stands there.
  if (Engine::Ui::Text* t = name_.Get()) t->SetText(txtName.empty() ? "Solar system" : txtName);
  const Place* place = solarSystem ? solarSystem->place : nullptr;
  if (Engine::Ui::Text* t = where_.Get())
    t->SetText(place ? "column " + std::to_string(place->xPos) + ", row " + std::to_string(place->zPos) : "");
}

void UIStarSelected::Select() {
  if (!solarSystem) return;
  if (SpaceWorld* w = SpaceWorld::Instance())
    if (UISolarSystem* panel = w->uiSolarSystem.Get()) panel->ShowSystem(solarSystem);
}

void SpaceObjectLookAt::OnUpdate() {
  // A world rotation used as a local one is right only while the marker has no turned parent; the
  // scene creates it at the root.
  if (Engine::Object* s = swivel.Get()) GetTransform().SetLocalRotation(s->GetTransform().Rotation());
}

}  // namespace Kelvarin::Game::Space
