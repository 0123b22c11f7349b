#pragma once
// What a computer player's war planning asks of the layers above it: the world scene
// applies accepted offers, the negotiation window shows offers to a human on this
// device, and the protocol client carries offers to other devices and tells when the
// exchange ended. With nothing registered, offers to humans go unseen (and count as
// unanswered) and accepted offers between computer players change only the relation.
#include "engine/Slot.h"
#include <memory>

#include "model/hex/SceneControllerSlots.h"

namespace Kelvarin::Game {
class DiplomacyProposition;
}

namespace Kelvarin::AI {

class StrategySlot : public Engine::Upward<StrategySlot, "StrategySlot"> {
 public:
  virtual ~StrategySlot() = default;

  // ---- world scene ----
  virtual void AcceptDiplomacyProposition(const Game::DiplomacyProposition& proposition) = 0;

  // ---- negotiation window (parties on one device) ----
  virtual void ShowDiplomacy(const std::shared_ptr<Game::DiplomacyProposition>& proposition) = 0;
  virtual bool IsDiplomacyWindowOpen() const = 0;

  // ---- protocol client (Lan and Online parties) ----
  virtual void SendDiplomacyOffer(const Game::DiplomacyProposition& proposition) = 0;
  // The exchange started by the last SendDiplomacyOffer ended.
  virtual bool IsDiplomacyEnded() const = 0;
  virtual bool IsConnected() const = 0;

};

}  // namespace Kelvarin::AI
