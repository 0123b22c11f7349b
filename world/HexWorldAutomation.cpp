// What the unit automation and the combat sequence ask of the scene, answered by the
// scene's own operations.
#include "ai/CombatSystem.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "world/TurnProtocolSlots.h"
#include "world/DiplomacySlots.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::Game {

// Adapts the slot's shorter signature to the city layer's longer one, leaving the arguments it has
// no value for empty.
City* HexWorld::PlaceCity(Player& owner, int size, const std::string& name, int column, int row,
                          CityManageEnum manage, bool fromNet) {
  return HexWorldCities::PlaceCity(owner, size, name, column, row, std::nullopt, nullptr, nullptr, manage, fromNet);
}

City* HexWorld::PlaceFloatingCity(Player& owner, int size, const std::string& name, int column, int row,
                                  bool fromNet) {
  return HexWorldCities::PlaceFloatingCity(owner, size, name, column, row, std::nullopt, fromNet);
}

// ---- what the computer players' offers ask of the scene ----

void HexWorld::ShowDiplomacy(const std::shared_ptr<DiplomacyProposition>& proposition) {
  // Kept here too: a partner who leaves while it is shown is answered from this list.
  shownPropositions.push_back(proposition);
  // Without a registered window the offer stays in the list and nothing is shown.
  if (DiplomacyWindowSlot* window = DiplomacyWindowSlot::Instance()) window->Show(proposition);
}

// False without a window, so a caller waiting for it to close goes straight on.
bool HexWorld::IsDiplomacyWindowOpen() const {
  const DiplomacyWindowSlot* window = DiplomacyWindowSlot::Instance();
  return window && window->IsShown();
}

void HexWorld::SendDiplomacyOffer(const DiplomacyProposition& proposition) {
  if (TurnProtocolSlot* net = TurnProtocolSlot::Instance()) net->SendDiplomacyOffer(proposition);
}

// Without a protocol client this is true while IsConnected is false: nothing is pending, so a wait
// for the end finishes at once.
bool HexWorld::IsDiplomacyEnded() const {
  const TurnProtocolSlot* net = TurnProtocolSlot::Instance();
  return !net || net->IsDiplomacyEnded();
}

bool HexWorld::IsConnected() const {
  const TurnProtocolSlot* net = TurnProtocolSlot::Instance();
  return net && net->IsConnected();
}

// Without a combat system the order is dropped silently; the caller gets no result to tell it so.
void HexWorld::Attack(Unit& attacker, Unit& defender, bool fast) {
  if (CombatSystem* combat = CombatSystem::Instance()) combat->Attack(attacker, defender, fast);
}

void HexWorld::Attack(Unit& attacker, City& city, bool fast) {
  if (CombatSystem* combat = CombatSystem::Instance()) combat->Attack(attacker, city, fast);
}

// Reads the shared busy state instead of the combat system, so it needs no null check.
bool HexWorld::IsAttacking() const { return Busy().fighting; }

// Does nothing without an orders bar, so path searches can call it in a headless game.
void HexWorld::ClearTargetCells() {
  if (UnitOrdersBarSlot* bar = UnitOrdersBarSlot::Instance()) bar->ClearTargetCells();
}

// The handle can be empty, since start-up fills it in later.
void HexWorld::RefreshEndOfTurn() {
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->Refresh(false);
}

}  // namespace Kelvarin::Game
