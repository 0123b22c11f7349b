#pragma once
// The two ends of a fight that the combat sequence runs around its visuals: the start
// (the attack's record made and its damage applied, before anything is shown) and the
// outcome (deaths, captures, rewards and what the attacker may still do).
#include <cstdint>
#include <functional>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "model/combat/CombatInfo.h"

namespace Kelvarin::Game {

class City;
class Unit;

namespace Combat {

// Float to integer by truncation toward zero; NaN gives 0 and anything past either end
// of the 32-bit range gives that end (an attack against a defence of 0 is infinite).
int TruncateSaturated(float value);
// a - b, kept inside the 32-bit range.
int SubtractSaturated(int a, std::int64_t b);
int AddSaturated(int a, std::int64_t b);

// Both alive after a plain fight or a city attack, or after a kill (which leaves a
// unit with an extra attack a little more).
void SetMovePointsAfterAttack(Unit& attacker, bool afterKill);

// Marks the target attacked, makes the record with its draws, applies the damage, the
// experience and the survivor rule, sets the died flags and, in a network party, sends
// the record. Exactly one of the targets is given.
CombatInfo Start(Unit& attacker, Unit* targetUnit, City* targetCity);

struct OutcomeOptions {
  bool fast = false;   // the attacker's walk into a taken cell is a fast move
  bool shown = true;   // only a shown fight waits for death animations
  // Whether projectiles of the sequence are still in flight; none when empty.
  std::function<bool()> projectilesInFlight;
};

// The end of a fight whose record `info` Start made (or a peer sent).
Engine::Routine Outcome(Engine::Handle<Unit> attacker, Engine::Handle<Unit> targetUnit,
                        Engine::Handle<City> targetCity, CombatInfo info, OutcomeOptions options);

// An atomic bomb or nuclear missile landing on `centre`.
Engine::Routine NuclearStrike(Engine::Handle<Unit> attacker, Engine::Handle<Hex::HexCell> centre,
                              OutcomeOptions options);

}  // namespace Combat
}  // namespace Kelvarin::Game
