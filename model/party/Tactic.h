#pragma once
// A computer player's attack group aimed at one enemy city: the units gathered, the power
// they add up to, the power judged enough to take the city, the own cities building units
// for it and the stage the attack has reached.
//
// Ownership. The owner's `tactics` list holds the tactic; everyone else holds it weakly:
// a unit's and a city's `tactic` link is a weak pointer, so a tactic dropped from the list
// reads as empty through them instead of being read after its end. The tactic holds its
// owner weakly, and its units and cities through handles.
//
// Threads. FromJson runs on a network read thread as well as in the saved-game reader: it
// only looks things up and writes the new record. The units' and cities' links are set
// afterwards on the main thread by LinkTactic / RestoreTacticLinks / MergeTactics.
#include <memory>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "engine/Handle.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {
class City;
class Player;
class Unit;
}  // namespace Kelvarin::Game

namespace Kelvarin::AI {

class Tactic {
 public:
  int id = 0;
  std::weak_ptr<Game::Player> player;
  std::vector<Engine::Handle<Game::Unit>> units;  // no check against repeats
  Engine::Handle<Game::City> targetCity;
  int targetPower = 0;
  int currentPower = 0;
  std::vector<Engine::Handle<Game::City>> constructions;
  Game::UnitActionEnum action{};

  Game::Player* Owner() const { return player.lock().get(); }

  void AddUnit(Game::Unit& unit);
  void RemoveUnit(Game::Unit& unit);
  void SetTarget(Game::City* city);
  // Units that died since they joined no longer count.
  void RefreshCalculations();
  // Reaching the power asked releases the cities still building for it.
  bool IsReady();

  std::string ToJson() const;
  // Conversion failures throw Codec::CodecError; ids that name nothing are dropped.
  static std::shared_ptr<Tactic> FromJson(const Codec::JsonValue& json);
};

// (maxHP + 2 * defense) * 75 / 100 of the city, in integers.
int TargetPowerOf(const Game::City* city);

// The tactic's units and construction cities point back at it.
void LinkTactic(const std::shared_ptr<Tactic>& tactic);
// Every tactic of the player, after its list was read (saved game).
void RestoreTacticLinks(Game::Player& player);
// A received list of the player's tactics merged into its own, matched by id: a kept
// tactic keeps its object and takes the received members and numbers; a new one joins;
// one the copy lacks is released and dropped.
void MergeTactics(Game::Player& player, const std::vector<std::shared_ptr<Tactic>>& received);
// Units and cities of the tactic lose it (only those still pointing at it).
void UnlinkTactic(const Tactic& tactic);

}  // namespace Kelvarin::AI

namespace Kelvarin::Game {
// Every tactic of every player aimed at the city is cancelled and dropped (the city goes
// or changes hands).
void CancelTacticsAimedAt(City& city);
}  // namespace Kelvarin::Game
