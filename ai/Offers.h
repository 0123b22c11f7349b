#pragma once
// What a computer player offers the players it knows, and how it answers their offers
// and proposed trade routes. Applying an accepted offer is the world scene's business.
//
// Terms never offered by a computer player: cities (either side) and stopping trade with
// a third player. Accepting an offer changes neither, so offering them would promise
// what never happens.
#include <memory>

namespace Kelvarin::Game {
class Diplomacy;
class DiplomacyProposition;
class Player;
class TradeRoute;
}  // namespace Kelvarin::Game

namespace Kelvarin::AI {

// A new offer from `self` to `withPlayer` built from what each could teach the other,
// the gold each holds and the current relation; nothing when there is nothing to offer.
// diffPower is self's power score minus the other's.
std::shared_ptr<Game::DiplomacyProposition> GenerateDiplomacyProposition(Game::Player& self,
                                                                         Game::Player& withPlayer,
                                                                         const Game::Diplomacy& currentDiplomacy,
                                                                         int diffPower);

// Sets the proposition's answer; a declaration of war or an alliance is announced.
void ReceiveDiplomacyProposition(Game::Player& self, Game::DiplomacyProposition& proposition);

// True to accept a route whose withCity side is a city of `self`.
bool ReceiveTradeRouteOffer(const Game::Player& self, const Game::TradeRoute& route);

// A chance of about one half made of two draws: the second below the first.
bool TwoDrawChance();

}  // namespace Kelvarin::AI
