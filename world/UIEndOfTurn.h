#pragma once
// The end-of-turn button of the game scene, its model side: before it lets the user end
// the turn it walks him through the decisions still pending (a research to choose, a
// city without construction, a unit without order), one per press; then the press ends
// the turn and WaitEndOfTurn does the after-turn work once the input lock clears. In
// every mode but Standalone it also runs the turn timer.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace Kelvarin::Game {

class City;
class Unit;

class UIEndOfTurn : public Engine::Component {
 public:
  enum class Face { EndOfTurn, Timer, NoResearch, CityNoConstruction, UnitNoAction };
  enum class Action { DoEndOfTurn, ShowTechWindow, GoNextCity, GoNextUnitNoAction };
  enum class TimerColor { Green, Yellow, Red };

  std::string txtTurn;
  Face imgButton = Face::EndOfTurn;
  // Degrees the face has turned while an end of turn runs.
  float faceRotation = 0;
  // The civilization icon of the player whose end of turn runs ("" for the barbarians).
  std::string imgLeader;
  float imgAIPercent = 0;
  bool leaderPulsing = false;
  Action buttonAction = Action::DoEndOfTurn;
  Engine::Handle<City> selectedCity;
  Engine::Handle<Unit> selectedUnit;
  bool hasTimer = true;
  std::string txtTimer = "~";
  TimerColor timerColor = TimerColor::Green;
  float timeLeft = 0;
  bool isPaused = false;
  std::vector<Engine::Handle<City>> citiesToCheck;
  std::vector<Engine::Handle<Unit>> unitsToCheck;
  // What the user was shown by a face's own action: a city's production, a unit selected,
  // the research window.
  Engine::Handle<City> cityShown;
  Engine::Handle<Unit> unitSelected;
  int techWindowShown = 0;
  // After-turn work done so far (for whoever watches the turns go by).
  int turnsEnded = 0;

  // ---- pending decisions ----
  void Refresh(bool select);
  // The refresh at the end of this frame, once however often it is asked for; with
  // `select` once asked so.
  void RequestRefresh(bool select);
  void RemoveUnitToCheck(const Unit& unit);
  void RefreshLists();
  void ShowSelectNextTechnology();
  void ShowCityNoConstruction(City& city, bool select);
  void ShowUnitNoAction(Unit& unit, bool select);
  void ShowEndOfTurn();
  // The button's press: the current face's action on its object.
  void Click();
  // The press that ends the turn; ignored during an end of turn or a fight.
  void DoEndOfTurn();
  static void IncreaseDiplomacyTurns();
  Engine::Routine WaitEndOfTurn();

  // ---- the turn timer ----
  void StartTimer();
  void PauseTimer();
  void StopTimer();
  Engine::Routine RefreshTime();
  Engine::Routine ForceEndOfTurn();
  // The timer's text and colour for the seconds left ("1:5" for 65.5).
  static std::string TimerText(float secondsLeft);
  static TimerColor TimerColorFor(float secondsLeft);
  // The autosave interval as the settings give it; below 1 it reads as every turn.
  static int AutoSaveInterval();

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  bool refreshSelects_ = false;
  // From the press (or the timeout) that ends the turn to the after-turn work.
  bool turnEnding_ = false;
  bool timerRunning_ = false;
  bool stopRequested_ = false;
  bool IsBusy() const;
  void ShowNoTimeLeft();
};

}  // namespace Kelvarin::Game
