// The end of a turn: the start by game mode, the user's automatic orders, and one
// player's end of turn (income, research, the computer player's decisions, each city,
// each unit). Every walk over players, cities or units works on a snapshot and skips
// whatever has gone meanwhile: a fight, a starving city or an elimination changes the
// lists under the walk.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "ai/CombatSystem.h"
#include "ai/UnitAutomation.h"
#include "ai/UnitDecision.h"
#include "ai/UnitTurn.h"
#include "codec/Base64.h"
#include "codec/Deflate.h"
#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/MapProtocolSlots.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/ViewRefresh.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "ai/ComputerPlayer.h"
#include "ai/WarPlanning.h"
#include "model/cities/Spy.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/TurnProtocolSlots.h"
#include "world/TechnologySlots.h"
#include "world/UIEndOfTurn.h"
#include "world/WaitClock.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Kelvarin::Utils::TranslationManager;

namespace {

using PlayerPtr = std::shared_ptr<Player>;

bool IsNetwork(const Party& party) { return party.mode == PartyModeEnum::Lan || party.mode == PartyModeEnum::Online; }

bool InParty(const Party& party, const Player* player) {
  return std::any_of(party.players.begin(), party.players.end(), [&](const auto& p) { return p.get() == player; });
}

// These are the orders a unit carries on with by itself. AutomaticOrders picks units by this test,
// and BeforeEndOfTurn_Unit has a case for each of the four, so an action added here needs a case
// there too.
bool IsAutomaticOrder(UnitActionEnum a) {
  return a == UnitActionEnum::Move || a == UnitActionEnum::Explore || a == UnitActionEnum::AutoImprove ||
         a == UnitActionEnum::RoadTo;
}

void Forget(Unit& unit) {
  unit.targetCell.Reset();
  unit.currentAction = UnitActionEnum::None;
}

// A cell whose index lies outside the player's visibility list counts as unseen. A negative index
// turns into a huge unsigned number in the cast and fails the same bounds check.
bool SeesCell(const Player& player, const Hex::HexCell& cell) {
  const auto i = static_cast<std::size_t>(cell.index);
  return i < player.visibility.size() && player.visibility[i];
}

// Handles that no longer lead to a unit are passed over, so the result is the first unit still
// there, or null for an empty cell.
Unit* FirstUnit(const Hex::HexCell& cell) {
  for (const auto& h : cell.units)
    if (Unit* u = UnitOf(h)) return u;
  return nullptr;
}

// Counts an end-of-turn routine of this device while it runs.
class TurnWork {
 public:
  // The count lives as long as the routine's frame: it goes up here and comes down in the
  // destructor on whichever co_return ends the routine. ObserveNetworkPlayers reads it to keep the
  // end-of-turn lock while work is running.
  explicit TurnWork(HexWorld& world) : world_(&world) { ++world.turnWorkRunning; }
  ~TurnWork() {
    // The world is held by handle because it may be gone before the routine's frame is, and then
    // there is no counter left to lower.
    if (HexWorld* w = world_.Get()) --w->turnWorkRunning;
  }
  // A copy would lower the counter a second time for a single increment.
  TurnWork(const TurnWork&) = delete;
  TurnWork& operator=(const TurnWork&) = delete;

 private:
  Engine::Handle<HexWorld> world_;
  const Engine::WorkScope work_;  // stepped within the frame's budget
};

}  // namespace

// Starts the routine for the party's mode and returns at once; the turn itself runs over later
// frames. The flag is set before the routine starts, so a second call during the turn does
// nothing. Without a party the standalone routine is chosen.
void HexWorld::DoEndOfTurn() {
  if (isEndOfTurn || noHumanLeft) return;
  isEndOfTurn = true;
  CloseAllWindows();
  // Cleared before any player runs, so the list ends up holding what this turn raises.
  notifications.clear();
  const Party* party = Global::party.get();
  const PartyModeEnum mode = party ? party->mode : PartyModeEnum::Standalone;
  if (mode == PartyModeEnum::Lan || mode == PartyModeEnum::Online) StartRoutine(EndOfTurn_Net(), "EndOfTurn_Net");
  else if (mode == PartyModeEnum::LocalMultiplayer)
    StartRoutine(EndOfTurn_LocalMultiplayer(), "EndOfTurn_LocalMultiplayer");
  else StartRoutine(EndOfTurn(), "EndOfTurn");
}

void HexWorld::CloseAllWindows() {
  // The panels come with the interface; the selection is all the headless scene keeps.
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->unitSelected.Reset();
}

// The user's units with an automatic order spend what is left of their move points.
static Engine::Routine AutomaticOrders(HexWorld& world) {
  const Engine::WorkScope work;
  co_await Engine::EndOfFrame();
  const Party* party = Global::party.get();
  if (!party || !party->userPlayer) co_return;
  // A copy, because the moves awaited below can add units to the player's list or take them away.
  const std::vector<Engine::Handle<Unit>> units = party->userPlayer->units;
  for (const auto& h : units) {
    Unit* u = h.Get();
    if (!u || !IsAutomaticOrder(u->currentAction) || u->CurrentMovePoints() <= 0) continue;
    // Awaited one at a time: the next unit's order starts when this unit has stopped moving or has
    // gone.
    co_await world.BeforeEndOfTurn_Unit(h);
  }
}

// The other players go first and the user last, because the user's EndOfTurn_Player call is what
// clears isEndOfTurn and gives control back.
Engine::Routine HexWorld::EndOfTurn() {
  const WaitClock clock(GetEngine());
  co_await AutomaticOrders(*this);
  // Holding the shared pointer keeps this party alive across the awaits, even if Global::party is
  // replaced meanwhile.
  std::shared_ptr<Party> party = Global::party;
  if (!party) co_return;
  const int turn = party->turnNumber;
  const PlayerPtr user = party->userPlayer;
  // Each player once, in list order, even when an elimination shortens the list.
  const std::vector<PlayerPtr> order = party->players;
  for (const PlayerPtr& p : order) {
    if (!p || p == user || !InParty(*party, p.get())) continue;
    co_await EndOfTurn_Player(p);
  }
  if (user) co_await EndOfTurn_Player(user);
  else isEndOfTurn = false;
  GetEngine().GetLog().Info("ended turn " + std::to_string(turn) + ": " + clock.Spent());
}

Engine::Routine HexWorld::EndOfTurn_LocalMultiplayer() {
  co_await AutomaticOrders(*this);
  std::shared_ptr<Party> party = Global::party;
  if (!party) co_return;
  // A failed save shows its message and the turn goes on; the result is not needed here.
  AutoSave(Global::savedGameFolder + "/AutoSave.vdn");
  if (!CheckIfPartyHasHumanPlayers()) {
    // Nobody is left to hand the turn to: the computer players would play on for ever.
    noHumanLeft = true;
    isEndOfTurn = false;
    co_return;
  }
  // From the player after the current user, wrapping, until a human takes the turn.
  // Each step reads the list again and finds the player who played last, so a removal
  // during a turn neither skips the next player nor plays one twice.
  PlayerPtr last = party->userPlayer;
  std::size_t index = 0;
  {
    auto it = std::find(party->players.begin(), party->players.end(), last);
    // Starts just behind the current user, or at the front if he is no longer listed. With players
    // A (human), B (computer) and C (human) and A as user, index is 1: B plays, then C takes the
    // turn.
    index = it == party->players.end() ? 0 : static_cast<std::size_t>(it - party->players.begin()) + 1;
  }
  for (;;) {
    if (party->players.empty()) co_return;
    if (index >= party->players.size()) index = 0;
    const PlayerPtr p = party->players[index];
    if (p && p->control == PlayerControlEnum::Human) {
      // Set before the call, since EndOfTurn_Player compares its player with userPlayer to decide
      // whether to raise notifications and release the lock.
      party->userPlayer = p;
      co_await EndOfTurn_Player(p);
      co_return;
    }
    if (p) co_await EndOfTurn_Player(p);
    // Asked again after each computer player, whose turn may have eliminated the last human;
    // without this the loop would find no one to stop at.
    if (!CheckIfPartyHasHumanPlayers()) {
      noHumanLeft = true;
      isEndOfTurn = false;
      co_return;
    }
    auto it = std::find(party->players.begin(), party->players.end(), p);
    // If p was removed during his own turn, the next player has slid into his place, so index
    // stays. With A, B, C and B removed at index 1, the list is A, C and index 1 is now C.
    index = it == party->players.end() ? index : static_cast<std::size_t>(it - party->players.begin()) + 1;
  }
}

Engine::Routine HexWorld::EndOfTurn_Net() {
  // Held for the whole routine, so a network update arriving during the automatic orders or the
  // save cannot release the lock early.
  const TurnWork work(*this);
  co_await AutomaticOrders(*this);
  std::shared_ptr<Party> party = Global::party;
  if (!party || !party->userPlayer) co_return;
  // Sent after the automatic orders, so the others receive the user as those orders left him.
  if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdatePlayer(*party->userPlayer);
  const std::string file = party->mode == PartyModeEnum::Lan ? Global::savedGameFolder + "/AutoSave.vdn"
                                                             : Global::tempFolder + "/AutoSaveOnline.vdn";
  std::optional<std::string> savedGame;
  std::optional<std::string> partyInfo;
  // Only the file this turn wrote goes out: after a failed save the file on disk is an
  // older turn's, and the others would load it.
  if (AutoSave(file)) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set, which makes it neither good nor at its
    // end, and both payloads then stay unset.
    if (in.good() || in.eof()) {
      savedGame = Codec::EncodeBase64(bytes);
      // The save goes out as Base64 of its bytes, while the party description is JSON that is
      // deflated first and then encoded.
      partyInfo = Codec::EncodeBase64(Codec::DeflateRaw(party->ToJson()));
    }
  }
  // The end of turn is announced even when the save failed, so the game moves on; the two payloads
  // are then simply empty.
  if (TurnProtocolSlot* net = TurnProtocolSlot::Instance()) net->EndOfTurn(savedGame ? *savedGame : std::string(), partyInfo ? *partyInfo : std::string());
}

// Success is an empty lastSaveError. The saveParty hook, when set, returns its error text, while
// SaveParty reports by throwing, and both are brought to that one form here.
bool HexWorld::AutoSave(const std::string& fileName) {
  if (saveParty) {
    lastSaveError = saveParty(fileName);
  } else {
    try {
      SaveParty(fileName);
      lastSaveError.clear();
    } catch (const std::exception& e) {
      lastSaveError = e.what();
      // An exception without text would otherwise read as a successful save.
      if (lastSaveError.empty()) lastSaveError = "the game could not be saved";
    }
  }
  if (lastSaveError.empty()) return true;
  boxes_.ShowMessage("", "Error: " + lastSaveError, 5);
  return false;
}

// Carries out one unit's standing order: it starts the move, waits until the unit stands still,
// then looks the unit up again, because it may have been destroyed on the way.
Engine::Routine HexWorld::BeforeEndOfTurn_Unit(Engine::Handle<Unit> handle) {
  co_await Engine::EndOfFrame();
  Unit* u = handle.Get();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!u || !grid) co_return;
  // True as well once the unit has gone; otherwise the wait for a unit lost on the move would
  // never end.
  auto stopped = [handle] { return !handle || !handle->isMoving; };
  switch (u->currentAction) {
    case UnitActionEnum::Move: {
      // A move that cannot start cancels the order, so the unit does not try it again at the next
      // end of turn.
      if (!u->MoveTo(u->targetCell.Get(), false)) {
        Forget(*u);
        co_return;
      }
      MoveToObjectSlowly(u->MainObject(), 0.3f);
      co_await Engine::Until(stopped);
      u = handle.Get();
      // The order is dropped on arrival only. A unit that stopped short keeps its target and goes
      // on next turn.
      if (u && u->targetCell && u->Location() == u->targetCell.Get()) Forget(*u);
      break;
    }
    case UnitActionEnum::Explore: {
      // A target left from an earlier turn is kept; a new one is looked for only when there is
      // none. If none is found, the order ends.
      if (!u->targetCell) u->targetCell = AI::GetDestinationToExplore(*u);
      if (!u->targetCell) {
        u->currentAction = UnitActionEnum::None;
        co_return;
      }
      if (!u->MoveTo(u->targetCell.Get(), false)) {
        Forget(*u);
        co_return;
      }
      MoveToObjectSlowly(u->MainObject(), 0.3f);
      co_await Engine::Until(stopped);
      u = handle.Get();
      // Arrival clears the target but not the action, so the next run picks a fresh destination
      // and exploring continues.
      if (u && u->Location() == u->targetCell.Get()) u->targetCell.Reset();
      break;
    }
    case UnitActionEnum::AutoImprove: {
      if (!u->targetCell) co_return;
      if (u->CanImprove(u->targetCell.Get()) && u->MoveTo(u->targetCell.Get(), false)) {
        MoveToObjectSlowly(u->MainObject(), 0.3f);
        co_await Engine::Until(stopped);
      } else {
        // A target that can no longer be improved or reached is given up, and the unit leaves its
        // player's autoImproveUnits list along with it.
        u->targetCell.Reset();
        if (u->player) {
          auto& list = u->player->autoImproveUnits;
          list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& h) { return h.Get() == u; }),
                     list.end());
        }
      }
      break;
    }
    case UnitActionEnum::RoadTo: {
      const Player* owner = u->player;
      Hex::HexCell* here = u->Location();
      // A player who knows no road kind has nothing to lay.
      if (!owner || owner->availableUrbans.empty() || !u->targetCell || !here) co_return;
      // The last entry of availableUrbans is taken as the best road kind, so the order of that
      // list matters.
      const UrbanImprovementTypeEnum best = owner->availableUrbans.back();
      const auto kindOf = [](const Hex::HexCell& c) {
        return c.urbanType() ? c.urbanType()->type : UrbanImprovementTypeEnum::None;
      };
      // The unit moves on only from a cell that already has the best kind; until then it stays
      // where it is.
      if (kindOf(*here) != best) co_return;
      if (!Hex::FindPath(*grid, here, u->targetCell.Get(), *u, false)) co_return;
      // The search leaves its route in the grid, where GetPath reads it back, so nothing may
      // search between the two calls. The goal is the first cell on the route without the best
      // kind: over best, best, none, the unit heads for the third.
      Hex::HexCell* next = nullptr;
      for (Hex::HexCell* c : Hex::GetPath(*grid, true))
        if (c && kindOf(*c) != best) {
          next = c;
          break;
        }
      if (next && u->MoveTo(next, false)) {
        MoveToObjectSlowly(u->MainObject(), 0.3f);
        co_await Engine::Until(stopped);
      }
      break;
    }
    default:
      break;
  }
}

Engine::Routine HexWorld::EndOfTurn_City(Engine::Handle<City> city) {
  co_await Engine::NextFrame();
  // The city may have gone during the frame waited for above, so the handle is resolved after the
  // wait.
  if (City* c = city.Get()) c->DoEndOfTurn();
}

Engine::Routine HexWorld::EndOfTurn_Player(std::shared_ptr<Player> player) {
  Party* party = Global::party.get();
  if (!player || !party) co_return;
  const TurnWork work(*this);
  UIEndOfTurn* button = uiEndOfTurn.Get();
  // The progress bar moves once per city, once per unit, twice for a computer player's decisions
  // and once at the end. With 2 cities and 5 units that makes 10 steps of 0.1 each.
  const std::size_t steps = player->cities.size() + player->units.size() + 3;
  const float step = 1.0f / static_cast<float>(steps);
  auto advance = [this, step] {
    if (UIEndOfTurn* b = uiEndOfTurn.Get()) b->imgAIPercent += step;
  };
  if (button) {
    button->imgAIPercent = 0;
    button->imgLeader = player->control == PlayerControlEnum::Barbarian || !player->civilization
                            ? std::string()
                            : player->civilization->iconFile;
  }
  co_await Engine::EndOfFrame();

  player->gold += player->goldPerTurn;
  player->ShowsChanged();
  const TechnologyType* discovered = nullptr;
  if (const TechnologyType* research = player->currentResearch) {
    player->searchPoints += player->searchPerTurn;
    // Points beyond the cost are not carried over. With 95 points, 20 per turn and a cost of 100,
    // the total of 115 discovers the technology and the count restarts at 0.
    if (player->searchPoints >= research->cost) {
      discovered = research;
      player->AddTechnology(*research);
      player->searchPoints = 0;
    }
  }

  // Income and research are credited first, so the decisions below already count on this turn's
  // gold and any new technology.
  if (player->control == PlayerControlEnum::AI) {
    advance();
    co_await AI::CheckTactics(std::weak_ptr<Player>(player));
    advance();
    AI::DoEndOfTurn(*player);
  }

  const bool isUser = player == party->userPlayer;
  const std::vector<Engine::Handle<City>> cities = player->cities;
  for (const auto& h : cities) {
    // A city that was lost or changed hands since the copy was taken is not played for its former
    // owner.
    if (!h || h->player != player.get()) continue;
    advance();
    co_await EndOfTurn_City(h);
    City* city = h.Get();
    if (!city) continue;
    city->isAttacked = false;
    if (city->isDestroyed) {
      DestroyCity(*city, false);
    } else if (isUser && city->food < 0) {
      notifications.push_back({NotificationTypeEnum::CityNoFood, city->location, player.get(), nullptr,
                               BuildingTypeEnum::None, TechnologyTypeEnum::None, UnitTypeEnum::None});
    }
  }

  // Shared by all AlertScan calls of this turn. The pointers are compared but never followed,
  // because a unit noted here may be destroyed before the walk ends.
  std::vector<const Unit*> enemiesSeen;
  const std::vector<Engine::Handle<Unit>> units = player->units;
  for (const auto& h : units) {
    Unit* u = h.Get();
    if (!u || u->player != player.get()) continue;
    if (!u->transportedInUnit) {
      if (isUser && u->currentAction == UnitActionEnum::Alert) AlertScan(*u, enemiesSeen);
      co_await AI::DoEndOfTurn(h);
    } else {
      // Carried units do not go through AI::DoEndOfTurn, so their move points and healing are
      // restored here.
      RestoreCarried(*u);
      if (!isUser) co_await AttackFromBoat(h);
    }
    advance();
    // The unit may have died in its own action or attack, so the pointer from before the await
    // must not be used again.
    u = h.Get();
    if (!u) continue;
    u->isAttacked = false;
    if (u->CurrentHitPoints() >= 1 && isUser && u->CanPromote())
      notifications.push_back({NotificationTypeEnum::UnitPromotion, u->location, player.get(), nullptr,
                               BuildingTypeEnum::None, TechnologyTypeEnum::None, UnitTypeEnum::None});
  }
  advance();
  // Units gained during the computer player's decisions are walked too although steps did not
  // count them, and rounding adds up, so the sum can pass 1.
  if (button && button->imgAIPercent >= 1.0f) button->imgAIPercent = 1.0f;
  // Last, the spies, in the owner's list order; an arrested one is destroyed.
  DoSpiesEndOfTurn(*player);

  if (!isUser) {
    if (IsNetwork(*party)) {
      if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdatePlayer(*player);
      // A computer player's turn ends without a saved game; the save is sent from EndOfTurn_Net.
      if (TurnProtocolSlot* turn = TurnProtocolSlot::Instance()) turn->EndOfTurn({}, {});
    }
    co_return;
  }
  if (discovered) lastDiscovered = discovered;
  isEndOfTurn = false;
  // Announced once the turn is over, so that the window's own checks see a free game.
  if (discovered)
    if (TechnologyDiscoveredSlot* window = TechnologyDiscoveredSlot::Instance()) window->Show(*discovered);
  if (IsNetwork(*party)) {
    if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdatePlayer(*player);
    if (UIEndOfTurn* b = uiEndOfTurn.Get()) b->StartTimer();
  }
}

// Wakes a unit on alert when an enemy at war stands within its attack range plus one cell, in a
// cell its owner sees: with range 2 it looks 3 cells out. Only the first unit found in a cell is
// considered.
void HexWorld::AlertScan(Unit& unit, std::vector<const Unit*>& enemiesSeen) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  Player* owner = unit.player;
  if (!grid || !owner) return;
  for (Hex::HexCell* cell : grid->GetCellsInRadius(unit.Location(), unit.attackRange + 1)) {
    if (!cell || !SeesCell(*owner, *cell)) continue;
    Unit* enemy = FirstUnit(*cell);
    if (!enemy || !enemy->player || enemy->player == owner) continue;
    // Another unit on alert has already reported this enemy, so this one wakes up without a second
    // notification. The war check is not needed again, since only enemies at war enter the list.
    if (std::find(enemiesSeen.begin(), enemiesSeen.end(), enemy) != enemiesSeen.end()) {
      unit.currentAction = UnitActionEnum::Nothing;
      continue;
    }
    const std::shared_ptr<Diplomacy> d = owner->GetDiplomacy(*enemy->player);
    if (!d || !d->diplomacy || d->diplomacy->type != DiplomacyTypeEnum::War) continue;
    notifications.push_back({NotificationTypeEnum::EnemyUnitApproaching, cell, enemy->player, owner,
                             BuildingTypeEnum::None, TechnologyTypeEnum::None, UnitTypeEnum::None});
    enemiesSeen.push_back(enemy);
    unit.currentAction = UnitActionEnum::Nothing;
  }
}

void HexWorld::RestoreCarried(Unit& u) {
  u.SetCurrentMovePoints(u.MovePoints());
  u.numInterceptions = 1;
  // One point comes back per turn, plus the value of the first Heal ability. With Heal 5 and a
  // maximum of 50, a unit at 40 rises to 46 and one at 48 stops at 50.
  int hp = u.CurrentHitPoints() + 1;
  for (const auto& a : u.abilities)
    if (a && a->type == UnitAbilityTypeEnum::Heal) {
      hp += a->value;
      break;
    }
  u.SetCurrentHitPoints(std::min(hp, u.HitPoints()));
}

// Lets a carried unit attack from its transport, but only if the best attack scores above staying
// to defend its own cell. Other decisions are dropped first, as they are not carried out from
// here.
Engine::Routine HexWorld::AttackFromBoat(Engine::Handle<Unit> handle) {
  Unit* u = handle.Get();
  if (!u) co_return;
  std::vector<AI::UnitDecision> kept;
  for (AI::UnitDecision& d : AI::GetNextDecisions(*u))
    if (d.action == UnitActionEnum::Attack ||
        (d.action == UnitActionEnum::Defend && d.targetCell.Get() == u->Location()))
      kept.push_back(std::move(d));
  if (kept.empty()) co_return;
  AI::SortByPoint(kept);
  const AI::UnitDecision& best = kept.back();
  if (best.action != UnitActionEnum::Attack) co_return;
  Hex::HexCell* target = best.targetCell.Get();
  CombatSystem* combat = CombatSystem::Instance();
  // A fight still going on elsewhere must end first; this unit then gives up its attack for the
  // turn.
  if (!target || !combat || Busy().fighting) co_return;
  const Player* user = UserPlayer();
  // The fight is shown if the user sees the attacker's cell and has it on screen, or, below, if
  // his own unit or city is the target.
  bool shown = user && SeesCell(*user, *u->Location()) && IsCellVisibleOnScreen(*u->Location());
  auto fightOver = [] { return !Busy().fighting; };
  // A defending unit is fought before the city; the city itself is attacked only when no unit
  // defends the cell.
  if (Unit* defender = dynamic_cast<Unit*>(target->GetBestDefendingUnit(*u))) {
    if (defender->player == user) {
      MoveToHexCell(*target);
      shown = true;
    }
    combat->Attack(*u, *defender, !shown);
    // Waiting here keeps the caller from playing the next unit while the fight is still running.
    co_await Engine::Until(fightOver);
  } else if (City* city = best.targetCity.Get()) {
    if (city->player == user) {
      MoveToHexCell(*target);
      shown = true;
    }
    combat->Attack(*u, *city, !shown);
    co_await Engine::Until(fightOver);
  }
}

// The lock opens in one case alone: all are playing, it is the user's turn and no end-of-turn
// routine runs on this device. If a single one of the three fails, the result is true and the user
// must wait.
bool HexWorld::NetworkLockHolds(bool allPlaying, bool usersTurn, bool ownTurnRunning) {
  return !(allPlaying && usersTurn && !ownTurnRunning);
}

void HexWorld::ObserveNetworkPlayers(bool allPlaying, bool usersTurn) {
  // Before the game has started, isEndOfTurn is left as it is.
  if (!isStarted) return;
  isEndOfTurn = NetworkLockHolds(allPlaying, usersTurn, turnWorkRunning > 0);
}

}  // namespace Kelvarin::Game
