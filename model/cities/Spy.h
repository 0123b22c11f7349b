#pragma once
// An agent of a player standing in a city, its own or a foreign one, carrying out one
// order at a time. A spy is held by two lists, its owner's `spies` and its city's `spies`,
// and `city` always names the city whose list holds it: every change of city moves the
// spy between the lists at once (a travelling spy is listed in the city it travels to).
//
// Spies are created and removed only by the world scene's PlaceSpy / DestroySpy; a spy
// read from a record is in no list until its caller places it.
#include <memory>
#include <string>

#include "codec/Json.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::Game {

class City;
class Party;
class Player;

class Spy : public std::enable_shared_from_this<Spy> {
 public:
  static constexpr int kXpPerLevel = 10;
  // What a record may carry: far beyond what a game reaches, small enough that no rule
  // of the spy overflows with it.
  static constexpr int kMaxLevel = 10000;
  static constexpr int kMaxXp = 1000;
  static constexpr int kMaxTurnsLeft = 100000;

  int id = 0;
  std::string name;
  int level = 0;
  int xp = 0;
  Player* player = nullptr;
  Engine::Handle<City> city;
  SpyActionEnum currentAction = SpyActionEnum::DefendCity;
  int nbTurnsLeft = 0;

  std::string ToJson() const;
  // Null when the owner, the city's owner or the city is not in the current party (a
  // city destroyed since the record was written). Malformed or out-of-range values
  // throw Codec::JsonError.
  static std::shared_ptr<Spy> FromJson(const Codec::JsonValue& json);
  // The same against a given party (a saved game's, while it is being rebuilt).
  static std::shared_ptr<Spy> FromJson(const Codec::JsonValue& json, const Party& party);
  void UpdateFromNet(const Spy& received);

  // False when the spy was arrested: the caller destroys it.
  bool DoEndOfTurn();
  // The target is needed for MoveToCity only; a move without one is ignored.
  void ChangeAction(SpyActionEnum order, City* target);
  int TimeToArriveAtCity(const City& target) const;
  // In per cent, for an operation in the spy's city.
  int GetChanceForAction() const;
  static int GetTimeForAction(SpyActionEnum) { return 6; }

  // Leaves the old city's list and joins the new one's; nothing when they are the same.
  void MoveToCity(City* target);
  // Out of both lists (the world scene's DestroySpy does this and the rest).
  void Unlist();
  void RefreshRow() const;

 private:
  // The operation's outcome once its turns are over; false when the spy was arrested.
  bool ResolveOperation();
  int ValueOfSuccess() const;
};

// Each of the player's spies in list order runs its end of turn; an arrested one is
// destroyed. The walk goes over a copy and skips spies that left the list meanwhile.
void DoSpiesEndOfTurn(Player& player);

}  // namespace Kelvarin::Game
