#pragma once
// A computer player's choice of its spies' next orders lives with the computer players
// (ai/), above the model; the spy's end of turn asks through this interface and applies
// the answer itself. With nothing registered no order is ever chosen.
#include <optional>

#include "model/Enums.h"

namespace Kelvarin::Game {

class City;
class Player;
class Spy;

struct SpyOrder {
  SpyActionEnum action = SpyActionEnum::Nothing;
  City* city = nullptr;  // where the order is carried out
};

class SpyOrderHooks {
 public:
  virtual ~SpyOrderHooks() = default;
  // A new order for one of the player's spies, or nothing to keep the current one.
  virtual std::optional<SpyOrder> ChooseNextActionForSpy(const Player& player, const Spy& spy) = 0;

  static SpyOrderHooks* Instance() { return instance_; }
  static void SetInstance(SpyOrderHooks* hooks) { instance_ = hooks; }
  static void ClearInstance(const SpyOrderHooks* which = nullptr) {
    if (!which || which == instance_) instance_ = nullptr;
  }

 private:
  static inline SpyOrderHooks* instance_ = nullptr;
};

}  // namespace Kelvarin::Game
