/*
 * Draws the moon base board and the list of moon buildings, both straight from the user's
 * moonBuildings, where a null entry is an empty slot. The slot number ties the parts together: the
 * button listeners capture it, and it indexes both the buildings and the map cells in
 * resourcesExtractors. On the board, a demolition passes a check, a question and an order before
 * the screens are refilled. From the list, an extractor or launcher becomes the selected slot, and
 * the orders bar takes over the choice of its target while the list hides.
 */
#include "ui/screens/moon/UIMoon.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/common/UIMessageBox.h"
#include "ui/screens/moon/MoonBase.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::BuildingTypeEnum;
using Utils::TranslationManager;

namespace {

Game::Player* User() { return Game::Global::party ? Game::Global::party->userPlayer.get() : nullptr; }

using Kit::SetText;

// A building's shipped icon; without one, a plain slate badge.
void ShowBuildingIcon(Engine::Object& root, const Game::BuildingType& building) {
  if (Engine::Object* o = FindPath(root, "Icon"))
    if (auto* img = o->GetComponent<Ui::Image>()) ShowIconOrPlain(*img, building.icon, {0.23f, 0.3f, 0.39f, 1});
}

// Null stands for no user, a slot out of range (including the -1 of no selection) or an empty
// slot. A non-null result therefore also proves that the slot is a valid index, which DoAction
// relies on.
const Game::BuildingType* SlotBuilding(int slot) {
  const Game::Player* user = User();
  if (!user || slot < 0 || slot >= Game::Player::kMoonSlots) return nullptr;
  return user->moonBuildings[static_cast<std::size_t>(slot)];
}

}  // namespace

// ---- the base ----

void UIMoon::Bind(Bindings& b) {
  energy_ = b.Get<Ui::Text>("Box/Energy");
  board_ = b.Object("Box/Board");
  // The listeners are added once, while the buildings in the slots change, so each captures its
  // slot number and Delete looks up what stands there at the click.
  for (int i = 0; i < Game::Player::kMoonSlots; ++i)
    if (auto* btn = b.Get<Ui::Button>("Box/Board/Slot" + std::to_string(i) + "/Delete").Get())
      btn->onClick.AddListener(*this, [this, i] { Delete(i); });
  if (auto* btn = b.Get<Ui::Button>("Box/Close").Get()) btn->onClick.AddListener(*this, [this] { Hide(); });
  SetModal(true);
}

void UIMoon::Show() {
  UIScreen::Show(nullptr);  // refills the board
}

void UIMoon::Refresh() {
  const Game::Player* user = User();
  Engine::Object* board = board_.Get();
  if (!user || !board) return;
  for (int i = 0; i < Game::Player::kMoonSlots; ++i) {
    Engine::Object* cell = FindPath(*board, "Slot" + std::to_string(i));
    if (!cell) continue;
    const Game::BuildingType* b = user->moonBuildings[static_cast<std::size_t>(i)];
    // An empty slot keeps its place on the board, unseen.
    if (auto* img = cell->GetComponent<Ui::Image>()) img->SetColor(b ? Engine::Color{0.15f, 0.22f, 0.3f, 1} : Engine::Color{0, 0, 0, 0});
    for (Engine::Object* child : cell->Children()) child->SetActive(b != nullptr);
    if (!b) continue;
    SetText(*cell, "Name", TranslationManager::GetTranslationOrKey(b->name));
    ShowBuildingIcon(*cell, *b);
    // The need lights the pips in number order: 3 turns on Pip1 to Pip3 and turns off Pip4 and
    // Pip5, and 0 turns off all five.
    if (b->energyRequired >= 0 && b->energyRequired <= 5)
      for (int p = 1; p <= 5; ++p)
        if (Engine::Object* pip = FindPath(*cell, "Pips/Pip" + std::to_string(p))) pip->SetActive(p <= b->energyRequired);
  }
  const MoonEnergy e = MoonEnergyOf(*user);
  energyText_ = MoonEnergyText(e);
  if (Ui::Text* t = energy_.Get()) {
    t->SetText(energyText_);
    t->SetColor(MoonEnergyColour(e));
  }
}

// An empty slot is ignored. The energy check comes before the question, so the user is not asked
// to confirm a demolition that would then be refused.
void UIMoon::Delete(int slot) {
  const Game::Player* user = User();
  const Game::BuildingType* b = SlotBuilding(slot);
  if (!user || !b) return;
  if (!Game::Orders::MoonBuildingRemovable(*user, slot)) {
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->Show("", TranslationManager::GetTranslationOrKey("Cannot be deleted. Not enough energy."), 3, true, {},
                false);
    return;
  }
  UIInputBox* ask = UIInputBox::Instance();
  if (!ask) return;
  // The answer arrives through a callback, by which time this screen may be gone, so the callback
  // keeps a handle and the slot number rather than this and the building pointer.
  Engine::Handle<UIMoon> self(this);
  ask->Show("", TranslationManager::Format("AskDestroyBuilding", {TranslationManager::GetTranslationOrKey(b->name)}),
            false, "", [self, slot](InputBoxResponseEnum response, const std::string&) {
              if (response != InputBoxResponseEnum::Ok) return;
              // Unless the order reports Done, nothing is redrawn. After it, the building list is
              // refilled as well, since its rows mirror the same slots.
              if (Game::Orders::DemolishMoonBuilding(slot) != Game::OrderOutcome::Done) return;
              if (UIMoon* moon = self.Get()) moon->Refresh();
              if (auto* list = dynamic_cast<UIMoonBuildings*>(Game::MoonBuildingsSlot::Instance())) list->Refresh();
            });
}

// ---- the list ----

void UIMoonBuildings::Bind(Bindings& b) {
  registration0_ = MoonBuildingsSlot::Register(*this);
  registration1_ = MoonBuildingListSlot::Register(*this);
  list_ = b.Get<Ui::RectTransform>("Panel/List/Viewport/Content");
  row_ = b.Template("Row");
  if (auto* btn = b.Get<Ui::Button>("Panel/Buttons/ShowMoon").Get()) btn->onClick.AddListener(*this, [this] { ShowMoon(); });
  if (auto* btn = b.Get<Ui::Button>("Panel/Buttons/Close").Get()) btn->onClick.AddListener(*this, [this] { Hide(); });
}

void UIMoonBuildings::Show() {
  // Drops an earlier choice, so SelectedBuilding() gives nothing until DoAction picks a slot.
  // Hide() leaves the choice alone, because DoAction hides the list while the target is still to
  // be chosen.
  selectedSlot_ = -1;
  UIScreen::Show(nullptr);  // rebuilds the rows
}

void UIMoonBuildings::Hide() {
  if (UIScreen::IsShown()) UIScreen::Hide();
}

bool UIMoonBuildings::OnBack() {
  Hide();
  return true;
}

void UIMoonBuildings::Refresh() {
  Ui::RectTransform* list = list_.Get();
  const Game::Player* user = User();
  if (!list || !user) return;
  // The old rows lose their name and are hidden before Destroy, so that a lookup by name or a
  // drawn frame cannot meet them even if they outlive this call.
  for (Engine::Object* row : list->GetObject().Children()) {
    row->SetName("");
    row->SetActive(false);
    row->Destroy();
  }
  for (int i = 0; i < Game::Player::kMoonSlots; ++i) {
    const Game::BuildingType* b = user->moonBuildings[static_cast<std::size_t>(i)];
    if (!b) continue;
    Engine::Object* row = row_.Make(list->GetObject());
    if (!row) continue;
    // Rows are named after the slot, not their place in the list: buildings in slots 0 and 4 give
    // two rows, Slot0 and Slot4.
    row->SetName("Slot" + std::to_string(i));
    SetText(*row, "Name", TranslationManager::GetTranslationOrKey(b->name));
    ShowBuildingIcon(*row, *b);
    SetText(*row, "Energy", std::to_string(b->energy));
    SetText(*row, "EnergyRequired", std::to_string(b->energyRequired));
    Engine::Object* action = FindPath(*row, "Action");
    if (!action) continue;
    // An energy module has no target to choose, so its row loses the button. The other types keep
    // it, and DoAction sorts out which of them it can serve.
    if (b->type == BuildingTypeEnum::EnergyModule) {
      action->SetName("");
      action->SetActive(false);
      action->Destroy();
    } else if (auto* btn = action->GetComponent<Ui::Button>()) {
      btn->onClick.AddListener(*this, [this, i] { DoAction(i); });
    }
  }
}

void UIMoonBuildings::ShowMoon() {
  // The base is opened on first use and kept through the handle; it is opened again only if the
  // handle has become empty.
  if (!moon_)
    if (ScreenStack* stack = ScreenStack::Current()) moon_ = stack->Open<UIMoon>("screens/moon/Moon");
  if (UIMoon* moon = moon_.Get()) moon->Show();
  Hide();
}

void UIMoonBuildings::DoAction(int slot) {
  if (Game::Busy()) return;
  const Game::BuildingType* b = SlotBuilding(slot);
  const Game::Player* user = User();
  if (!b || !user) return;
  if (b->type != BuildingTypeEnum::ResourceExtractor && b->type != BuildingTypeEnum::SpaceRocketLauncher) return;
  Game::UnitOrdersBarSlot* bar = Game::UnitOrdersBarSlot::Instance();
  // A slot with a map cell on record limits the choice: the cells within radius 1 of it are shown
  // in green and handed to the bar. Without one, no zone is set here and the target is still asked
  // for.
  if (Hex::HexCell* at = user->resourcesExtractors[static_cast<std::size_t>(slot)].Get())
    if (Hex::HexGrid* grid = Hex::HexGrid::Instance()) {
      Game::CellList zone;
      for (Hex::HexCell* c : grid->GetCellsInRadius(at, 1)) zone.emplace_back(c);
      if (Game::TerritoryZoneSlot* territories = Game::TerritoryZoneSlot::Instance())
        territories->ShowZone(zone, Engine::Color::Green());
      // The move empties the zone, so this has to follow ShowZone.
      if (bar) bar->SetZoneCells(std::move(zone));
    }
  // Set before the bar is told of the action, so that SelectedBuilding() already answers for this
  // slot if it is asked during that call.
  selectedSlot_ = slot;
  if (bar) bar->SetActionSelected(Game::UnitActionEnum::SelectTargetForSpaceBuilding);
  Hide();
}

std::optional<BuildingTypeEnum> UIMoonBuildings::SelectedBuilding() const {
  const Game::BuildingType* b = SlotBuilding(selectedSlot_);
  if (!b) return std::nullopt;
  return b->type;
}

}  // namespace Kelvarin::UI
