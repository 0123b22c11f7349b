#pragma once
// The negotiation window as the world and the computer players reach it. An offer to the
// user on this device (from a computer player's strategy step, a human on the same
// device or a network partner) is shown in it; a computer player's step waits, frame by
// frame, while it is shown. The window registers itself on the slot while it lives; an
// empty slot reads nullptr and the offer stays unanswered.
#include <memory>

#include "engine/Slot.h"

namespace Kelvarin::Game {

class DiplomacyProposition;
class Player;

class DiplomacyWindowSlot : public Engine::Upward<DiplomacyWindowSlot, "DiplomacyWindowSlot"> {
 public:
  virtual ~DiplomacyWindowSlot() = default;
  // A negotiation the user opens with a player he has met.
  virtual void Show(Player& partner) = 0;
  // An offer to answer, or the answer to the user's own offer.
  virtual void Show(const std::shared_ptr<DiplomacyProposition>& proposition) = 0;
  virtual bool IsShown() const = 0;
};

}  // namespace Kelvarin::Game
