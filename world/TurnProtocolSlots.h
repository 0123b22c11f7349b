#pragma once
// The commands of the game protocol that the turn cycle and the naming of a network game
// send: the end of a turn, the game's saved state, the computer players, this device's
// status and the online game's information. The protocol client implements it and
// registers itself for its lifetime; with nothing registered nothing is sent. Callers
// send only in a Lan or Online party.
#include "engine/Slot.h"
#include <string_view>

#include "model/EnumTypes.h"

namespace Kelvarin::Game {

class DiplomacyProposition;
class TradeRoute;

class TurnProtocolSlot : public Engine::Upward<TurnProtocolSlot, "TurnProtocolSlot"> {
 public:
  virtual ~TurnProtocolSlot() = default;

  // "C10"; without both texts it hands the turn on and carries nothing else.
  virtual void EndOfTurn(std::string_view savedGame, std::string_view partyInfo) = 0;
  virtual void SendSavedParty(std::string_view base64) = 0;  // "C08"
  virtual void SetAI() = 0;                                     // "C11"
  virtual void SetStatus(PlayerStatusEnum status) = 0;          // "C09"
  virtual void SaveOnlinePartyInfo() = 0;                       // "C90"
  // A computer player's offer to a human on another device ("C31"), whether the exchange
  // it started has ended, and whether there is a connection to carry it.
  virtual void SendDiplomacyOffer(const DiplomacyProposition& proposition) = 0;
  virtual bool IsDiplomacyEnded() const = 0;
  virtual bool IsConnected() const = 0;
  // The answers that the replays of received offers send: an answer ("C32"), the end of
  // an exchange ("C33"), a trade answer ("C37"); and the flags of this device's offer
  // under way and of the last exchange's end.
  virtual void SendDiplomacyResult(const DiplomacyProposition& proposition) = 0;
  virtual void SendDiplomacyEnd() = 0;
  virtual void SendTradeResult(const TradeRoute& route, bool accepted) = 0;
  // The user's trade route offered to a partner on another device ("C36").
  virtual void SendTradeOffer(const TradeRoute& route) = 0;
  virtual bool IsDiplomacySent() const = 0;
  virtual void SetDiplomacySent(bool sent) = 0;
  virtual void SetDiplomacyEnded(bool ended) = 0;

};

}  // namespace Kelvarin::Game
