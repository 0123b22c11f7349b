/*
 * Builds a computer player's diplomatic offers and answers the offers and trade routes put to it,
 * weighing gold, technology cost and power score before drawing lots. An offer starts from what
 * each side could learn from the other; the relation then decides which extra terms are drawn.
 * Answering is a chain of refusals: isAccepted starts false and an early return leaves it so.
 * Draws come from the current engine's generator and fall back to their lower bound without one,
 * which makes the outcome fixed.
 */
#include "ai/Offers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/cities/CitySlots.h"
#include "model/cities/TradeRoute.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI {

using namespace Game;

namespace {

// b is exclusive: Draw(0, 100) gives 0 to 99, so callers add 1 to a limit they want included.
int Draw(int a, int b) {
  Engine::Engine* engine = Engine::Engine::Current();
  return engine ? engine->Random().RangeInt(a, b) : a;
}

float DrawFloat(float a, float b) {
  Engine::Engine* engine = Engine::Engine::Current();
  return engine ? engine->Random().RangeFloat(a, b) : a;
}

int TurnNumber() {
  const Party* party = Global::party.get();
  return party ? party->turnNumber : 1;
}

bool UsesFog() {
  const Party* party = Global::party.get();
  return party && party->worldParam.useFogOfWar;
}

// What `learner` could research next that `teacher` already knows, in catalogue order.
std::vector<const TechnologyType*> Teachable(const Player& learner, const Player& teacher) {
  std::vector<const TechnologyType*> out;
  for (const TechnologyType* t : learner.GetTechnologiesToResearch())
    if (teacher.KnowsTechnology(t->type)) out.push_back(t);
  return out;
}

DiplomacyTypeEnum RelationWith(const Player& a, const Player& b) {
  const std::shared_ptr<Diplomacy> d = a.GetDiplomacy(b);
  return d ? d->Type() : DiplomacyTypeEnum::Unknown;
}

Player* OtherSide(const Diplomacy& d, const Player& self) {
  Player* p1 = d.player1.lock().get();
  Player* p2 = d.player2.lock().get();
  return p1 == &self ? p2 : p1;
}

int CostOf(const TechnologyType* t) { return t ? t->cost : 0; }

// Players arrive as references but the offer holds shared pointers, so these are looked up by
// address in the party. Without a party both sides stay null, and ReceiveDiplomacyProposition
// leaves such an offer unaccepted.
std::shared_ptr<DiplomacyProposition> NewOffer(Player& self, Player& withPlayer, DiplomacyTypeEnum relation) {
  auto offer = std::make_shared<DiplomacyProposition>();
  const Party* party = Global::party.get();
  if (party) {
    for (const auto& p : party->players) {
      if (p.get() == &self) offer->fromPlayer = p;
      if (p.get() == &withPlayer) offer->toPlayer = p;
    }
  }
  offer->diplomacy = relation;
  return offer;
}

void Notify(NotificationTypeEnum type, Player* from, Player* to) {
  if (CityWorldSlot* world = CityWorldSlot::Instance())
    world->SendNotification(type, nullptr, from, to, BuildingTypeEnum::None, TechnologyTypeEnum::None,
                            UnitTypeEnum::None);
}

// An open-borders or map-exchange request passes when a draw in [0, 100) is not above a
// draw in [25, 50) among friends or [25, 75) otherwise.
bool GrantsAccess(DiplomacyTypeEnum relation) {
  const int willing = Draw(25, relation == DiplomacyTypeEnum::Friend ? 50 : 75);
  return Draw(0, 100) <= willing;
}

}  // namespace

bool TwoDrawChance() {
  // Ties fail, so 4,950 of the 10,000 possible pairs succeed.
  const int first = Draw(0, 100);
  return Draw(0, 100) < first;
}

std::shared_ptr<DiplomacyProposition> GenerateDiplomacyProposition(Player& self, Player& withPlayer,
                                                                  const Diplomacy& currentDiplomacy, int diffPower) {
  const std::vector<const TechnologyType*> wanted = Teachable(self, withPlayer);
  const std::vector<const TechnologyType*> offered = Teachable(withPlayer, self);
  const DiplomacyTypeEnum relation = currentDiplomacy.Type();
  const int turn = TurnNumber();

  if (relation == DiplomacyTypeEnum::Unknown) return nullptr;
  if (relation == DiplomacyTypeEnum::War) {
    if (diffPower <= 0) return nullptr;
    auto peace = NewOffer(self, withPlayer, DiplomacyTypeEnum::None);
    // The price of peace grows with the game: on turn 30 a partner holding 300 gold is asked for
    // 120 to 299.
    const int least = 4 * turn;
    peace->toPlayerGold = withPlayer.gold > least ? Draw(least, withPlayer.gold) : least;
    if (!wanted.empty()) peace->toPlayerTech = wanted.back();
    return peace;
  }

  std::shared_ptr<DiplomacyProposition> offer;
  if (!wanted.empty() && !offered.empty()) {
    offer = NewOffer(self, withPlayer, relation);
    offer->fromPlayerTech = offered.front();
    offer->toPlayerTech = wanted.front();
    // The partner makes up the difference when self gives the dearer technology, as far as its
    // gold goes: 120 against 90 asks for 30, or for 20 from a partner holding 20.
    const int difference = offered.front()->cost - wanted.front()->cost;
    if (withPlayer.gold > 0 && difference > 0) offer->toPlayerGold = std::min(difference, withPlayer.gold);
  } else if (!wanted.empty()) {
    offer = NewOffer(self, withPlayer, relation);
    offer->toPlayerTech = wanted.front();
    // Never more than the treasury holds: accepting takes the gold without a test.
    const int most = std::min(self.gold, wanted.front()->cost);
    if (self.gold > 0 && most >= 1) offer->fromPlayerGold = Draw(1, most + 1);
  } else if (!offered.empty() && withPlayer.gold >= offered.front()->cost) {
    // A sale: the buyer pays between the technology's cost and twice that, never more
    // than it holds.
    offer = NewOffer(self, withPlayer, relation);
    const int cost = offered.front()->cost;
    offer->fromPlayerTech = offered.front();
    offer->toPlayerGold = Draw(cost, std::min(withPlayer.gold, 2 * cost) + 1);
  }

  // These extras are drawn for an existing offer and do not create one. An offer first created by
  // the war request below carries none of them.
  if (offer) {
    if (UsesFog() && TwoDrawChance()) offer->exchangeMaps = true;
    if (relation == DiplomacyTypeEnum::None && TwoDrawChance()) offer->diplomacy = DiplomacyTypeEnum::Friend;
    if (!currentDiplomacy.openBorders && TwoDrawChance()) offer->openBorders = true;
  }

  // A friend is asked to join at most one of self's wars. Enemies are tried in list order, each
  // with its own draw, and withPlayer must already know the enemy.
  if (relation == DiplomacyTypeEnum::Friend) {
    for (const auto& d : self.diplomacies) {
      if (!d || d->Type() != DiplomacyTypeEnum::War) continue;
      Player* enemy = OtherSide(*d, self);
      if (!enemy || enemy == &withPlayer || enemy->control == PlayerControlEnum::Barbarian) continue;
      if (RelationWith(withPlayer, *enemy) == DiplomacyTypeEnum::Unknown) continue;
      if (!TwoDrawChance()) continue;
      if (!offer) offer = NewOffer(self, withPlayer, relation);
      const Party* party = Global::party.get();
      if (party)
        for (const auto& p : party->players)
          if (p.get() == enemy) offer->toPlayerDeclareWar = p;
      break;
    }
  }

  // A stronger player raises its demand unless it is paying itself. On turn 20 an ally is asked
  // for 5 to 39 more, others for 5 to 59. On turn 1 the product is below 5, hence the max.
  if (diffPower > 0 && offer && offer->fromPlayerGold == 0) {
    const int top = relation == DiplomacyTypeEnum::Ally ? turn * 2 : turn * 3;
    offer->toPlayerGold += Draw(5, std::max(top, 5));
  }
  return offer;
}

void ReceiveDiplomacyProposition(Player& self, DiplomacyProposition& offer) {
  offer.isAccepted = false;
  Player* from = offer.fromPlayer.get();
  if (!from) return;
  const std::shared_ptr<Diplomacy> relation = self.GetDiplomacy(*from);
  const DiplomacyTypeEnum kind = relation ? relation->Type() : DiplomacyTypeEnum::Unknown;
  const float own = static_cast<float>(self.powerScore);
  const float theirs = static_cast<float>(from->powerScore);

  if (kind == DiplomacyTypeEnum::War) {
    if (offer.diplomacy != DiplomacyTypeEnum::None || offer.openBorders || offer.exchangeMaps || offer.toPlayerDeclareWar)
      return;
    if (from->powerScore > self.powerScore) {
      // Zero own power counts as hopelessly outmatched. With 200 gold, self pays up to 100 and may
      // give a technology to a player at least twice as strong; below that it pays up to 50 and
      // gives no technology.
      const float ratio = own > 0 ? theirs / own : INFINITY;
      if (ratio >= 2) {
        offer.isAccepted = !(offer.toPlayerGold > self.gold / 2.0);
      } else {
        offer.isAccepted = !(offer.toPlayerGold > self.gold / 4.0 || offer.toPlayerTech);
      }
      return;
    }
    const float ratio = theirs > 0 ? own / theirs : INFINITY;
    // Self is at least as strong here and wants compensation: half the other's treasury from
    // double strength upwards, a quarter otherwise. Of 200 gold that is 100 or 50.
    const double share = ratio >= 2 ? 2.0 : 4.0;
    if (offer.fromPlayerGold < from->gold / share) return;
    if (offer.fromPlayerTech) {
      offer.isAccepted = true;
      return;
    }
    const bool theyCouldTeach = !Teachable(self, *from).empty();
    int threshold = 0;
    if (ratio >= 2) {
      if (theyCouldTeach) return;
    } else {
      threshold = theyCouldTeach ? 10 : 25;
    }
    // The threshold lifts the lower end of the second draw, so acceptance averages about 25% at 0,
    // 30% at 10 and 37% at 25.
    const int roll = Draw(0, 100);
    offer.isAccepted = roll < Draw(threshold, 50);
    return;
  }

  // A declaration of war needs no consent, so it is accepted before any term is weighed.
  if (offer.diplomacy == DiplomacyTypeEnum::War) {
    offer.isAccepted = true;
    Notify(NotificationTypeEnum::War, from, offer.toPlayer.get());
    return;
  }

  // Access is mutual, so its 50 goes on both sides of the balance. The difference stays the same,
  // but received becomes positive and a loss shrinks in percent: 10 gold given along with open
  // borders counts as 60 against 50.
  int access = 0;
  if (offer.openBorders) {
    if (relation && relation->openBorders) return;
    if (!GrantsAccess(kind)) return;
    access += 50;
  }
  if (offer.exchangeMaps) {
    if (!GrantsAccess(kind)) return;
    access += 50;
  }
  if (const City* asked = offer.toPlayerCity.Get()) {
    if (TurnNumber() < 50) return;
    if (const City* inReturn = offer.fromPlayerCity.Get(); inReturn && inReturn->score < 2 * asked->score) return;
  }
  const long long received = access + static_cast<long long>(offer.fromPlayerGold) + CostOf(offer.fromPlayerTech);
  const long long given = access + static_cast<long long>(offer.toPlayerGold) + CostOf(offer.toPlayerTech);
  const int affinity = relation ? relation->affinity : 0;

  if (received <= 0) {
    if (given > 0) return;
    if (offer.diplomacy == DiplomacyTypeEnum::Ally &&
        Draw(0, 100) < 50 + self.powerScore - 2 * from->powerScore + affinity)
      return;
    if (offer.diplomacy == DiplomacyTypeEnum::Friend &&
        Draw(0, 100) < 50 + self.powerScore - from->powerScore + affinity)
      return;
  } else {
    if (const Player* third = offer.toPlayerDeclareWar.get()) {
      if (TurnNumber() < 50) return;
      const DiplomacyTypeEnum withThird = RelationWith(self, *third);
      if (withThird == DiplomacyTypeEnum::Friend || withThird == DiplomacyTypeEnum::Ally) return;
      const float thirdPower = static_cast<float>(third->powerScore);
      // f follows relative power: 50 against 100 gives 12.5, equal scores give 50, and 100 against
      // 50 gives 100. The limit below is drawn between 0 and f, so even f = 100 passes about half
      // the time.
      float f = 100;
      if (own < thirdPower) {
        f = own > 0 ? 25.0f / (thirdPower / own) : 0.0f;
      } else if (thirdPower > 0) {
        f = own / thirdPower * 50.0f;
      }
      const int roll = Draw(0, 100);
      if (roll > static_cast<int>(DrawFloat(0, std::min(f, 1000.0f)))) return;
    }
    // Loss in percent of what comes in. Giving 120 for 100 sets the bar at 30, so draws of 0 to 30
    // accept; an even trade accepts 0 to 50, and receiving double accepts every draw.
    const double loss = static_cast<double>(given - received) / static_cast<double>(received) * 100.0;
    const double bar = 50.0 - std::trunc(std::clamp(loss, -1e6, 1e6));
    if (Draw(0, 100) > bar) return;
  }

  offer.isAccepted = true;
  if (offer.diplomacy == DiplomacyTypeEnum::Ally) Notify(NotificationTypeEnum::Ally, from, offer.toPlayer.get());
}

bool ReceiveTradeRouteOffer(const Player& self, const TradeRoute& route) {
  const City* theirCity = route.fromCity.city.Get();
  const Player* partner = theirCity ? theirCity->player : nullptr;
  const std::shared_ptr<Diplomacy> relation = partner ? self.GetDiplomacy(*partner) : nullptr;
  const DiplomacyTypeEnum kind = relation ? relation->Type() : DiplomacyTypeEnum::Unknown;

  const auto& mine = route.withCity.resources;
  // Uranium goes to allies only, whatever is paid for it.
  if (kind != DiplomacyTypeEnum::Ally && std::find(mine.begin(), mine.end(), ResourceTypeEnum::Uranium) != mine.end())
    return false;

  // Self's surplus: gold counts 1, food and production 2, a resource 3. Getting 4 gold and one
  // resource for 2 food gives 4 + 3 - 4 = 3.
  const long long balance =
      static_cast<long long>(route.fromCity.gold) - route.withCity.gold +
      3LL * (static_cast<long long>(route.fromCity.resources.size()) - static_cast<long long>(mine.size())) +
      2LL * (static_cast<long long>(route.fromCity.food) + route.fromCity.production - route.withCity.food -
             route.withCity.production);
  long long chance = 0;
  if (balance < 0) {
    chance = std::max(0LL, 50 + 10 * balance);
  } else {
    // A surplus of 3 gives 65, or 68 from a friend and 74 from an ally. In the branch above, a
    // deficit of 2 gives 30 and one of 5 gives 0.
    const int k = kind == DiplomacyTypeEnum::Friend ? 6 : kind == DiplomacyTypeEnum::Ally ? 8 : 5;
    chance = std::min(100LL, 50 + k * std::min(balance, 1000LL));
  }
  const int roll = Draw(0, 100);
  // chance is the upper end of a second draw, not the odds themselves: at 100 about half the
  // routes are accepted.
  return roll < Draw(0, static_cast<int>(chance));
}

}  // namespace Kelvarin::AI
