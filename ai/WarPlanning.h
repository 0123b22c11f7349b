#pragma once
// A computer player's review of its attack groups and relations at its end of turn: it
// keeps its tactics supplied with units and with cities building for them, declares war
// and launches a tactic once its units stand ready, and from turn 50 on opens a tactic
// against every player it is at war with and trades offers with the players it knows.
#include <memory>

#include "engine/Routine.h"

namespace Kelvarin::Game {
class City;
class DiplomacyProposition;
class Player;
class Unit;
}  // namespace Kelvarin::Game
namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::AI {

class Tactic;

// Seconds on the engine's unscaled clock after which an answer from another device
// counts as a refusal.
inline constexpr double kAnswerTimeoutSeconds = 120.0;

// The war planning of one end of turn; the caller starts it and waits for its end. The
// player is held weakly: one removed meanwhile ends it.
Engine::Routine CheckTactics(std::weak_ptr<Game::Player> player);

// A new tactic (not yet in the player's list) against the enemy's nearest city, with the
// units and one city building for it; nothing when the enemy has no city.
std::shared_ptr<Tactic> GenerateTacticAgainst(Game::Player& self, Game::Player& enemy);
void ChooseUnitForTactic(Game::Player& self, Tactic& tactic);
void ChooseCityConstructionForTactic(Game::Player& self, Tactic& tactic);
bool AlreadyHasATacticAgainst(const Game::Player& self, const Game::Player& other);

// Where the unit's route to the target city leaves land it may not cross freely: the
// cell nearest the target, outside the target owner's territory, on free, own or open
// ground (own, at war, allied or with open borders). Null when there is none.
Hex::HexCell* GetPassPoint(const Game::Player& self, const Game::Unit& unit, const Game::City& target);

// Every member attacks the target city's cell.
void LaunchTactic(Tactic& tactic);

// Waits for the answer to an offer sent to another device: until the exchange ends, the
// other player leaves the party, the connection drops or the timeout passes. An answer
// that cannot come leaves the offer refused.
Engine::Routine AwaitNetworkAnswer(std::shared_ptr<Game::DiplomacyProposition> offer);

}  // namespace Kelvarin::AI
