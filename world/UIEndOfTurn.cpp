#include "world/UIEndOfTurn.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/City.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "model/services/ViewRefresh.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "world/ScreenSlots.h"
#include "model/enums/CityEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Game {

using Kelvarin::Utils::TranslationManager;

namespace {

Player* User() {
  Party* party = Global::party.get();
  return party ? party->userPlayer.get() : nullptr;
}

std::string TurnText(int turn) { return TranslationManager::GetTranslationOrKey("TURN") + " " + std::to_string(turn); }

template <class T>
void Drop(std::vector<Engine::Handle<T>>& list, const T* item) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& h) { return !h || h.Get() == item; }),
             list.end());
}

}  // namespace

bool UIEndOfTurn::IsBusy() const { return static_cast<bool>(Busy()); }

void UIEndOfTurn::OnCreate() {
  ViewRefresh::Listen(View::EndOfTurn, *this, [this] {
    const bool select = std::exchange(refreshSelects_, false);
    Refresh(select);
  });
}

void UIEndOfTurn::RequestRefresh(bool select) {
  refreshSelects_ = refreshSelects_ || select;
  ViewRefresh::Request(View::EndOfTurn);
}

void UIEndOfTurn::RemoveUnitToCheck(const Unit& unit) { Drop(unitsToCheck, &unit); }

void UIEndOfTurn::OnStart() {
  const Party* party = Global::party.get();
  if (party && party->mode == PartyModeEnum::Standalone) hasTimer = false;
}

// ---- pending decisions ----

void UIEndOfTurn::Refresh(bool select) {
  // A city or unit gone since the lists were made is no decision any more.
  Drop<City>(citiesToCheck, nullptr);
  Drop<Unit>(unitsToCheck, nullptr);
  // While the turn ends the face is the timer's: the refreshes asked for meanwhile (the
  // end-of-turn order's own, the fights of the other players) wait for the new turn's.
  if (turnEnding_) return;
  const Player* user = User();
  if (user && !user->currentResearch && !user->GetTechnologiesToResearch().empty()) {
    ShowSelectNextTechnology();
  } else if (!citiesToCheck.empty()) {
    ShowCityNoConstruction(*citiesToCheck.front().Get(), select);
  } else if (unitsToCheck.empty()) {
    ShowEndOfTurn();
  } else {
    ShowUnitNoAction(*unitsToCheck.front().Get(), select);
  }
}

void UIEndOfTurn::RefreshLists() {
  citiesToCheck.clear();
  unitsToCheck.clear();
  const Player* user = User();
  if (!user) return;
  for (const auto& h : user->cities)
    if (h && h->constructionType == ConstructTypeEnum::Nothing) citiesToCheck.push_back(h);
  for (const auto& h : user->units)
    if (h && h->currentAction == UnitActionEnum::None && !h->transportedInUnit) unitsToCheck.push_back(h);
}

void UIEndOfTurn::ShowSelectNextTechnology() {
  imgButton = Face::NoResearch;
  selectedCity.Reset();
  selectedUnit.Reset();
  buttonAction = Action::ShowTechWindow;
}

void UIEndOfTurn::ShowCityNoConstruction(City& city, bool select) {
  selectedCity = &city;
  selectedUnit.Reset();
  imgButton = Face::CityNoConstruction;
  buttonAction = Action::GoNextCity;
  if (!select) return;
  cityShown = &city;
  if (CityPanelSlot* panel = CityPanelSlot::Instance()) panel->Show(city);
  Drop(citiesToCheck, &city);
  Refresh(false);
}

void UIEndOfTurn::ShowUnitNoAction(Unit& unit, bool select) {
  selectedUnit = &unit;
  selectedCity.Reset();
  imgButton = Face::UnitNoAction;
  buttonAction = Action::GoNextUnitNoAction;
  if (!select) return;
  unitSelected = &unit;
  if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->SelectUnit(unit);
  if (HexWorld* world = HexWorld::Instance()) world->MoveToObjectSlowly(unit.MainObject(), 0.3f);
  Drop(unitsToCheck, &unit);
  Refresh(false);
}

void UIEndOfTurn::ShowEndOfTurn() {
  imgButton = Face::EndOfTurn;
  buttonAction = Action::DoEndOfTurn;
}

void UIEndOfTurn::Click() {
  switch (buttonAction) {
    case Action::ShowTechWindow:
      // The research window refuses to open during an end of turn or a fight.
      if (!IsBusy()) {
        ++techWindowShown;
        if (TechnologyWindowSlot* window = TechnologyWindowSlot::Instance()) window->Show();
      }
      break;
    case Action::GoNextCity:
      if (City* city = selectedCity.Get()) ShowCityNoConstruction(*city, true);
      else Refresh(false);
      break;
    case Action::GoNextUnitNoAction:
      if (Unit* unit = selectedUnit.Get()) ShowUnitNoAction(*unit, true);
      else Refresh(false);
      break;
    case Action::DoEndOfTurn:
      DoEndOfTurn();
      break;
  }
}

void UIEndOfTurn::DoEndOfTurn() {
  HexWorld* world = HexWorld::Instance();
  if (!world || IsBusy()) return;
  // The running countdown ends at its next step; the lock set below keeps it from
  // forcing a second end of turn.
  timeLeft = 0;
  leaderPulsing = true;
  imgButton = Face::Timer;
  turnEnding_ = true;
  world->DoEndOfTurn();
  StartRoutine(WaitEndOfTurn(), "WaitEndOfTurn");
}

void UIEndOfTurn::IncreaseDiplomacyTurns() {
  const Party* party = Global::party.get();
  if (!party) return;
  // A relation is held by both of its players: each one ages once.
  std::set<const Diplomacy*> seen;
  for (const auto& p : party->players) {
    if (!p) continue;
    for (const auto& d : p->diplomacies)
      if (d && seen.insert(d.get()).second) ++d->nbTurns;
  }
}

int UIEndOfTurn::AutoSaveInterval() { return std::max(1, Settings::autoSave); }

Engine::Routine UIEndOfTurn::WaitEndOfTurn() {
  co_await Engine::EndOfFrame();
  for (;;) {
    HexWorld* world = HexWorld::Instance();
    if (!world || !world->isEndOfTurn) break;
    faceRotation += static_cast<float>(GetEngine().Time().deltaTime * 90.0);
    co_await Engine::NextFrame();
  }
  turnEnding_ = false;
  HexWorld* world = HexWorld::Instance();
  std::shared_ptr<Party> party = Global::party;
  if (!world || !party) co_return;
  leaderPulsing = false;
  faceRotation = 0;
  imgAIPercent = 0;

  const bool hotSeat = party->mode == PartyModeEnum::LocalMultiplayer;
  const bool firstPlayersTurn = !party->players.empty() && party->players.front() == party->userPlayer;
  if (!hotSeat || firstPlayersTurn) {
    ++party->turnNumber;
    IncreaseDiplomacyTurns();
    txtTurn = TurnText(party->turnNumber);
  }
  Player* user = party->userPlayer.get();
  if (party->mode != PartyModeEnum::Standalone) {
    // The fog follows the user's own visibility; the camera goes to his first city or unit.
    if (Hex::HexWorldGenerator* generator = Hex::HexWorldGenerator::Instance()) generator->RefreshFogOfWar();
    if (user) {
      if (!user->cities.empty() && user->cities.front()) world->MoveToObject(user->cities.front()->GetObject());
      else if (!user->units.empty() && user->units.front()) world->MoveToObject(user->units.front()->MainObject());
    }
    StartTimer();
  } else if (party->turnNumber % AutoSaveInterval() == 0) {
    world->AutoSave(Global::savedGameFolder + "/AutoSave.vdn");
  }
  if (user) world->CheckIfPlayerIsEliminated(*user);
  if (!world->gameIsFinished && user) {
    const bool barbarians = std::any_of(party->players.begin(), party->players.end(), [](const auto& p) {
      return p && p->control == PlayerControlEnum::Barbarian;
    });
    const std::size_t count = party->players.size();
    const bool userLeft = std::any_of(party->players.begin(), party->players.end(),
                                      [&](const auto& p) { return p.get() == user; });
    if (userLeft && (barbarians ? count == 2 : count == 1)) {
      world->Boxes().ShowMessage("", TranslationManager::GetTranslationOrKey("YouWonCongratulations"), 5);
      world->gameIsFinished = true;
    }
  }
  // Whatever the turn changed (every player's, the device changing hands) shows once,
  // each view in this frame's batch.
  ViewRefresh::RequestAll();
  RefreshLists();
  Refresh(true);
  ++turnsEnded;
}

// ---- the turn timer ----

std::string UIEndOfTurn::TimerText(float secondsLeft) {
  const int minutes = static_cast<int>(secondsLeft / 60.0f);
  const int seconds = static_cast<int>(secondsLeft - static_cast<float>(minutes) * 60.0f);
  return std::to_string(minutes) + ":" + std::to_string(seconds);
}

UIEndOfTurn::TimerColor UIEndOfTurn::TimerColorFor(float secondsLeft) {
  if (secondsLeft < 10.0f) return TimerColor::Red;
  if (secondsLeft < 30.0f) return TimerColor::Yellow;
  return TimerColor::Green;
}

void UIEndOfTurn::StartTimer() {
  isPaused = false;
  stopRequested_ = false;
  if (timeLeft > 0) return;
  const Party* party = Global::party.get();
  if (HexWorld* world = HexWorld::Instance()) {
    const std::string name = party && party->userPlayer ? party->userPlayer->name : "";
    world->Boxes().ShowMessage("New turn", name + ", " + TranslationManager::GetTranslationOrKey("it's your turn"), 3);
  }
  timeLeft = party ? static_cast<float>(party->timePerTurn) : 0.0f;
  // One countdown at a time: a countdown still winding down after a stop sees the new
  // time and carries on with it instead of a second one starting.
  if (!timerRunning_) StartRoutine(RefreshTime(), "RefreshTime");
}

void UIEndOfTurn::PauseTimer() {
  if (isPaused) return;
  isPaused = true;
  txtTimer = TranslationManager::GetTranslationOrKey("Paused");
}

// Filled with the character rather than assigned the one-character text: at -O3 GCC 12
// reports a false overlap (-Wrestrict) in the text assignment inlined here.
void UIEndOfTurn::ShowNoTimeLeft() { txtTimer.assign(1, '~'); }

void UIEndOfTurn::StopTimer() {
  isPaused = false;
  timeLeft = 0;
  stopRequested_ = true;
  if (!timerRunning_) ShowNoTimeLeft();
}

Engine::Routine UIEndOfTurn::RefreshTime() {
  timerRunning_ = true;
  bool first = true;
  bool lastWasPaused = false;
  for (;;) {
    if (!first && !lastWasPaused) timeLeft -= static_cast<float>(GetEngine().Time().deltaTime);
    first = false;
    if (timeLeft <= 0) {
      timeLeft = 0;
      ShowNoTimeLeft();
      timerRunning_ = false;
      // A stopped timer is no timeout: the turn goes on until the user ends it.
      const bool stopped = std::exchange(stopRequested_, false);
      const HexWorld* world = HexWorld::Instance();
      if (!stopped && world && !world->isEndOfTurn) StartRoutine(ForceEndOfTurn(), "ForceEndOfTurn");
      co_return;
    }
    lastWasPaused = isPaused;
    if (!isPaused) {
      timerColor = TimerColorFor(timeLeft);
      txtTimer = TimerText(timeLeft);
    }
    co_await Engine::EndOfFrame();
  }
}

Engine::Routine UIEndOfTurn::ForceEndOfTurn() {
  auto fightOver = [] { return !Busy().fighting; };
  co_await Engine::Until(fightOver);
  HexWorld* world = HexWorld::Instance();
  // The user may have ended the turn himself while the fight played.
  if (!world || world->isEndOfTurn) co_return;
  leaderPulsing = true;
  imgButton = Face::Timer;
  turnEnding_ = true;
  world->DoEndOfTurn();
  StartRoutine(WaitEndOfTurn(), "WaitEndOfTurn");
}

}  // namespace Kelvarin::Game
