/*
 * Writes the user's gold and research into two texts, flips windows that other classes own, and
 * passes switch changes to the settings and the map. Creation registers the bar in its slot and as
 * a listener for the resource view, so a change in the model leads to UpdateResourceBar. Bind then
 * connects the buttons and sets up the four switches from the stored settings. Panels are looked
 * up in their slots at each press and never kept, so they may come and go independently of the
 * bar. Presses on panel buttons are dropped while the game is busy, whereas the switches work at
 * any time.
 */
#include "ui/hud/UITopBar.h"

#include <algorithm>
#include <array>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "model/services/ViewRefresh.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::Settings;
using Utils::TranslationManager;

namespace {

// Null as long as there is no party or the party has no user player; UpdateResourceBar then leaves
// the texts as they are.
Game::Player* User() {
  Game::Party* party = Game::Global::party.get();
  return party ? party->userPlayer.get() : nullptr;
}

Game::ToggledPanel* PanelOf(UITopBar::Panel panel) {
  switch (panel) {
    case UITopBar::Panel::Units: return Game::UnitsListSlot::Instance();
    case UITopBar::Panel::Cities: return Game::CitiesListSlot::Instance();
    case UITopBar::Panel::MoonBuildings: return Game::MoonBuildingsSlot::Instance();
    case UITopBar::Panel::Spies: return Game::SpiesListSlot::Instance();
    case UITopBar::Panel::Players: return Game::PlayersListSlot::Instance();
  }
  // Reached just for a value outside the enum. Callers treat the null like an empty slot.
  return nullptr;
}

void Flip(Game::ToggledPanel* panel) {
  if (!panel) return;
  if (panel->IsShown()) panel->Hide();
  else panel->Show();
}

}  // namespace

// A negative number brings its own minus sign from to_string, so only the plus has to be added,
// and zero counts as positive.
std::string GoldText(int gold, int goldPerTurn) {
  return std::to_string(gold) + (goldPerTurn >= 0 ? " (+" : " (") + std::to_string(goldPerTurn) + ")";
}

std::string ResearchText(const Game::Player& player) {
  const Game::TechnologyType* research = player.currentResearch;
  if (!research) return TranslationManager::GetTranslationOrKey("No Research");
  // A missing translation of the word leaves it empty, so five turns would read "Pottery(5 )"
  // instead of failing.
  const std::string turn = TranslationManager::GetTranslation("TURN").value_or("");
  const int t = player.GetTimeToResearch(research->type);
  // A result of -1 is no number of turns and must be caught before the last line, which would
  // print it as "-1".
  if (t == -1) return research->name + "(~ " + turn + ")";
  return research->name + "(" + std::to_string(t) + " " + turn + ")";
}

void UITopBar::OnCreate() {
  ResourceBarSlot::SetInstance(*this);
  Game::ViewRefresh::Listen(Game::View::ResourceBar, *this, [this] { UpdateResourceBar(); });
}

// The slot is given back here so that callers do not reach a destroyed bar through it.
void UITopBar::OnDestroy() { ResourceBarSlot::ClearInstance(this); }

void UITopBar::Bind(Bindings& b) {
  gold_ = b.Get<Ui::Text>("Bar/Gold/Text");
  research_ = b.Get<Ui::Text>("Bar/Research/Text");
  // A path without a button is skipped, so a layout may leave some of them out.
  auto button = [&](const char* path, auto action) {
    if (Ui::Button* button = b.Get<Ui::Button>(path).Get()) button->onClick.AddListener(*this, action);
  };
  button("Bar/Technology", [this] { ShowHideTechnology(); });
  button("Bar/Units", [this] { ShowHideList(Panel::Units); });
  button("Bar/Cities", [this] { ShowHideList(Panel::Cities); });
  button("Bar/MoonBuildings", [this] { ShowHideList(Panel::MoonBuildings); });
  button("Bar/Spies", [this] { ShowHideList(Panel::Spies); });
  button("Bar/Players", [this] { ShowHideList(Panel::Players); });

  // One row per switch: where its toggle lies, which handle receives it, which setter it calls and
  // how it starts. A new switch needs a row here, plus its handle and setter.
  struct Switch {
    const char* path;
    Engine::Handle<Ui::Toggle>* field;
    void (UITopBar::*set)(bool);
    bool on;
  };
  // A volume is shown as on or off, so a stored 0.3 appears as on. Switching off and on again then
  // stores 1.0, and the 0.3 is lost.
  const Switch switches[] = {{"Toggles/Grid", &grid_, &UITopBar::SetGrid, Settings::showGrid},
                             {"Toggles/Resources", &resources_, &UITopBar::SetResourcesOnMap, Settings::showResOnMap},
                             {"Toggles/Music", &music_, &UITopBar::SetMusic, Settings::musicVolume > 0},
                             {"Toggles/Sound", &sound_, &UITopBar::SetSound, Settings::soundVolume > 0}};
  for (const Switch& s : switches) {
    *s.field = b.Get<Ui::Toggle>(s.path);
    Ui::Graphic* check = b.Get<Ui::Image>(std::string(s.path) + "/Box/Check").Get();
    if (Ui::Toggle* t = s.field->Get()) {
      t->SetGraphic(Engine::Handle<Ui::Graphic>(check));
      // The switches show the preferences as they were read, without writing them back.
      t->SetIsOnWithoutNotify(s.on);
      // The setter is copied into the listener because the table is local to Bind and is gone by
      // the time a switch is used.
      t->onValueChanged.AddListener(*this, [this, set = s.set](bool on) { (this->*set)(on); });
    }
  }
}

void UITopBar::UpdateResourceBar() {
  const Game::Player* user = User();
  if (!user) return;
  if (Ui::Text* t = gold_.Get()) t->SetText(GoldText(user->gold, user->goldPerTurn));
  if (Ui::Text* t = research_.Get()) t->SetText(ResearchText(*user));
}

std::string UITopBar::Gold() const { return gold_ ? gold_->GetText() : std::string(); }
std::string UITopBar::Research() const { return research_ ? research_->GetText() : std::string(); }

void UITopBar::ShowHideTechnology() {
  if (Game::Busy()) return;
  Flip(Game::TechnologyWindowSlot::Instance());
}

// The busy test comes first, so an ignored press does not close the other panels either.
void UITopBar::ShowHideList(Panel panel) {
  if (Game::Busy()) return;
  constexpr std::array all{Panel::Units, Panel::Cities, Panel::MoonBuildings, Panel::Spies, Panel::Players};
  // The pressed panel is left out on purpose. Were it hidden here too, Flip would find it closed
  // and open it again, and a second press could never close it.
  for (Panel other : all)
    if (other != panel)
      if (Game::ToggledPanel* p = PanelOf(other)) p->Hide();
  Flip(PanelOf(panel));
}

// The setting is stored even when there is no generator to pass it on to.
void UITopBar::SetGrid(bool on) {
  Settings::SetShowGrid(on);
  if (Hex::HexWorldGenerator* gen = Hex::HexWorldGenerator::Instance()) gen->gridLinesOn = on;
}

void UITopBar::SetResourcesOnMap(bool on) {
  Settings::SetShowResOnMap(on);
  if (on)
    Game::HexWorld::ShowResourcesOnMap();
  else
    Game::HexWorld::HideResourcesOnMap();
}

// Off is silence; on again plays at full volume.
void UITopBar::SetMusic(bool on) { Settings::SetMusicVolume(on ? 1.0f : 0.0f); }
void UITopBar::SetSound(bool on) { Settings::SetSoundVolume(on ? 1.0f : 0.0f); }

}  // namespace Kelvarin::UI
