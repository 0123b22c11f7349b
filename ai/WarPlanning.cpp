/*
 * Works through a computer player's attack groups and then its relations, as routines that can
 * pause while an offer is being answered. CheckTactics runs ReviewTactics first, which tops up
 * tactics with units and city work and launches those that are ready, then ReviewRelations, which
 * opens tactics and makes offers. The player's list owns its tactics while units and cities point
 * back weakly, so a tactic has to be in that list when members join it. The reviewing player is
 * held weakly by the routines and looked up again after a wait, because it may be gone by then.
 */
#include "ai/WarPlanning.h"

#include <algorithm>
#include <vector>

#include "ai/Construction.h"
#include "ai/Offers.h"
#include "ai/ScoredList.h"
#include "ai/StrategySlots.h"
#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/party/Tactic.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::AI {

using namespace Game;
using Hex::HexCell;

namespace {

// Before this turn the computer players make no offers and open no new tactics.
constexpr int kDiplomacyTurn = 50;
// Farther than any enemy city can be: what a player without cities measures from.
constexpr int kFarAway = 200;

// Without an engine the lower bound comes back, so code built on it stays predictable: the offer
// test in ReviewRelations then compares 0 with 0 and makes no offer.
int Draw(int a, int b) {
  Engine::Engine* engine = Engine::Engine::Current();
  return engine ? engine->Random().RangeInt(a, b) : a;
}

bool IsNetworkParty() {
  const Party* party = Global::party.get();
  return party && (party->mode == PartyModeEnum::Lan || party->mode == PartyModeEnum::Online);
}

// Finds the owning pointer for a plain one by searching the party's list. A player no longer in
// the party gives null, so callers have to expect an offer or tactic with an empty side.
std::shared_ptr<Player> SharedOf(const Player* p) {
  const Party* party = Global::party.get();
  if (!party || !p) return nullptr;
  for (const auto& q : party->players)
    if (q.get() == p) return q;
  return nullptr;
}

// The result owns nothing and is null when that side is gone. ReviewRelations passes it straight
// to SharedOf, which answers null with null.
Player* OtherSide(const Diplomacy& d, const Player& self) {
  Player* p1 = d.player1.lock().get();
  Player* p2 = d.player2.lock().get();
  return p1 == &self ? p2 : p1;
}

// A missing cell or grid counts as 200 cells away, so such a pair still gets a score instead of
// failing.
int Distance(const HexCell* a, const HexCell* b) {
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!a || !b || !grid) return kFarAway;
  return grid->Distance(a->coordinates, b->coordinates);
}

bool IsMember(const Tactic& t, const Unit& u) {
  return std::any_of(t.units.begin(), t.units.end(), [&](const Engine::Handle<Unit>& h) { return h.Get() == &u; });
}

// Null for a tactic outside the player's list. Join and ChooseCityConstructionForTactic then
// record the member in the tactic but leave the link back unset.
std::shared_ptr<Tactic> SharedTactic(const Player& self, const Tactic& tactic) {
  for (const auto& t : self.tactics)
    if (t.get() == &tactic) return t;
  return nullptr;
}

void Join(const Player& self, Tactic& tactic, Unit& unit) {
  tactic.AddUnit(unit);
  // The unit plays the tactic it was put in.
  if (auto shared = SharedTactic(self, tactic)) unit.tactic = shared;
}

// Leaves the relation as it was when no game data is loaded, since the war type is looked up
// there.
void MakeWar(Diplomacy& relation) {
  if (relation.Type() == DiplomacyTypeEnum::War) return;
  if (const GameData* data = GameData::instance.get()) relation.diplomacy = data->GetDiplomacyType(DiplomacyTypeEnum::War);
}

// The answer stays unset here; whoever carries the declaration fills it in. Either side may be
// null if it has left the party.
std::shared_ptr<DiplomacyProposition> Declaration(Player& self, Player& enemy) {
  auto war = std::make_shared<DiplomacyProposition>();
  war->fromPlayer = SharedOf(&self);
  war->toPlayer = SharedOf(&enemy);
  war->diplomacy = DiplomacyTypeEnum::War;
  return war;
}

// Waits a frame, then frame by frame while the negotiation window stays open: the user
// takes as long as they like.
Engine::Routine AwaitUser(std::shared_ptr<DiplomacyProposition> offer) {
  // The offer is held by value in the routine, so it outlives the caller's copy while the window
  // is open.
  if (StrategySlot* hooks = StrategySlot::Instance()) hooks->ShowDiplomacy(offer);
  co_await Engine::NextFrame();
  auto closed = [] {
    // Looked up afresh at each check. Missing hooks count as a closed window, so the wait cannot
    // hang once they are gone.
    const StrategySlot* hooks = StrategySlot::Instance();
    return !hooks || !hooks->IsDiplomacyWindowOpen();
  };
  co_await Engine::Until(closed);
}

// An enemy without cities yields no tactic, and nothing is added.
void AddTacticAgainst(Player& self, Player& other) {
  if (auto t = GenerateTacticAgainst(self, other)) self.tactics.push_back(t);
}

// The tactics part; a tactic may wait for a declaration of war to be answered.
Engine::Routine ReviewTactics(std::weak_ptr<Player> who) {
  // The index moves on only past a tactic that is kept. Erasing B at 1 from A, B, C puts C at 1,
  // and the next pass looks at 1 again.
  for (std::size_t i = 0;; ) {
    std::shared_ptr<Player> self = who.lock();
    if (!self || i >= self->tactics.size()) co_return;
    // This copy keeps the tactic alive through the waits below, even if the player's list drops it
    // meanwhile.
    const std::shared_ptr<Tactic> tactic = self->tactics[i];
    if (!tactic || !tactic->targetCity) {
      // Cancelled before it is erased, while the tactic is still in the list.
      if (tactic) self->CancelTactic(*tactic);
      self->tactics.erase(self->tactics.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Advanced before the work, so that each later continue goes on to the next tactic.
    ++i;
    tactic->player = self;
    tactic->RefreshCalculations();
    // Units come first and a city is asked only for the power they leave open, so the comparison
    // is made again after the units have joined.
    if (tactic->currentPower < tactic->targetPower) {
      ChooseUnitForTactic(*self, *tactic);
      if (tactic->currentPower < tactic->targetPower) ChooseCityConstructionForTactic(*self, *tactic);
    }
    // LaunchTactic changes the action to Attack, so a tactic already launched stops here on later
    // turns.
    if (tactic->action != UnitActionEnum::TacticMove || !tactic->IsReady()) continue;

    City* target = tactic->targetCity.Get();
    Player* enemy = target ? target->player : nullptr;
    if (!enemy) continue;
    std::shared_ptr<Diplomacy> relation = self->GetDiplomacy(*enemy);
    if (!relation || relation->Type() != DiplomacyTypeEnum::War) {
      auto war = Declaration(*self, *enemy);
      StrategySlot* hooks = StrategySlot::Instance();
      if (IsNetworkParty()) {
        co_await AwaitNetworkAnswer(war);
      } else if (enemy->control == PlayerControlEnum::Human) {
        co_await AwaitUser(war);
      } else {
        // Between two computer players on one device the declaration is answered and
        // applied at once, as any offer between them is; the relation is war afterwards
        // whatever the world scene did with it.
        ReceiveDiplomacyProposition(*enemy, *war);
        if (hooks) hooks->AcceptDiplomacyProposition(*war);
        if (relation) MakeWar(*relation);
      }
      // The wait may have lasted many frames, so the player and the relation are fetched again.
      // The handle in the tactic is tested before the plain target pointer is used, because the
      // city may have fallen meanwhile.
      self = who.lock();
      if (!self) co_return;
      relation = target && tactic->targetCity && target->player ? self->GetDiplomacy(*target->player) : nullptr;
      // ReviewRelations runs next and skips relations under 10 turns, so a declaration is not
      // followed by an offer to the same player in the same review.
      if (relation) relation->nbTurns = 0;
    }
    // The launch does not depend on how the declaration was answered, only on the target city
    // still being there.
    if (tactic->targetCity) LaunchTactic(*tactic);
  }
}

// Opening a tactic against a player at war happens at any nbTurns; offers need at least 10 turns
// and a lucky draw. The player is looked up at the top of each pass and after each wait.
Engine::Routine ReviewRelations(std::weak_ptr<Player> who) {
  std::shared_ptr<Player> self = who.lock();
  const std::shared_ptr<Party> party = Global::party;
  if (!self || !party || party->turnNumber < kDiplomacyTurn) co_return;
  // A copy of the list, so relations added or removed during a wait do not upset the loop, and the
  // shared pointers keep each relation alive until its pass is over.
  const std::vector<std::shared_ptr<Diplomacy>> relations = self->diplomacies;
  for (const std::shared_ptr<Diplomacy>& d : relations) {
    self = who.lock();
    if (!self) co_return;
    if (!d) continue;
    const std::shared_ptr<Player> other = SharedOf(OtherSide(*d, *self));
    if (!other || d->Type() == DiplomacyTypeEnum::Unknown || other->control == PlayerControlEnum::Barbarian) continue;
    // In a party played by computers alone the user's player is only an observer and gets neither
    // tactics nor offers.
    if (party->onlyAI && other == party->userPlayer) continue;

    if (d->Type() == DiplomacyTypeEnum::War && !AlreadyHasATacticAgainst(*self, *other)) AddTacticAgainst(*self, *other);

    if (d->nbTurns < 10) continue;
    // The chance grows with the turns since the count last restarted. At 10 turns v is drawn from
    // 0 up to about 50, so roughly one review in four goes on to an offer; at 60 turns v reaches
    // about 100 and it is roughly one in two.
    const int v = Draw(0, d->nbTurns + 40);
    if (Draw(0, 100) >= v) continue;
    const std::shared_ptr<DiplomacyProposition> offer =
        GenerateDiplomacyProposition(*self, *other, *d, self->powerScore - other->powerScore);
    if (!offer) continue;

    if (IsNetworkParty()) {
      co_await AwaitNetworkAnswer(offer);
      self = who.lock();
      if (!self) co_return;
      // The refusal has already been charged to the affinity inside AwaitNetworkAnswer, so this
      // branch only reads it.
      if (!AlreadyHasATacticAgainst(*self, *other)) {
        if (d->affinity <= -10) {
          AddTacticAgainst(*self, *other);
        } else if (d->affinity < 0 && Draw(0, 100) < 20 - 10 * d->affinity) {
          AddTacticAgainst(*self, *other);
        }
      }
    } else {
      if (other->control == PlayerControlEnum::Human) {
        co_await AwaitUser(offer);
        self = who.lock();
        if (!self) co_return;
        // The answer has three states. Only an explicit no costs affinity here; a window closed
        // without an answer leaves it unset and costs nothing. Between two computer players
        // anything but a yes costs a point.
        if (offer->isAccepted == false) d->affinity -= 1;
      } else {
        ReceiveDiplomacyProposition(*other, *offer);
        if (offer->isAccepted == true) {
          if (StrategySlot* hooks = StrategySlot::Instance()) hooks->AcceptDiplomacyProposition(*offer);
        } else {
          d->affinity -= 1;
        }
      }
      if (d->affinity <= -10 && !AlreadyHasATacticAgainst(*self, *other)) AddTacticAgainst(*self, *other);
    }
    // Reached only when an offer was made, whatever the answer. Relations that were passed over
    // keep their count, so their chance goes on growing.
    d->nbTurns = 0;
  }
}

}  // namespace

// Tactics go first: one cancelled there for want of a target no longer counts in
// AlreadyHasATacticAgainst, so ReviewRelations can open its replacement in the same turn.
Engine::Routine CheckTactics(std::weak_ptr<Player> player) {
  {
    // The lock is confined to this block, so the routine does not itself keep a removed player
    // alive during the waits.
    const std::shared_ptr<Player> self = player.lock();
    if (!self || self->control != PlayerControlEnum::AI) co_return;
  }
  co_await ReviewTactics(player);
  co_await ReviewRelations(player);
  // Takes one frame even when neither review had anything to wait for.
  co_await Engine::NextFrame();
}

// Without a connection nothing is sent and the offer goes straight to the refusal at the end: the
// answer becomes false and the sender's relation loses one point.
Engine::Routine AwaitNetworkAnswer(std::shared_ptr<DiplomacyProposition> offer) {
  StrategySlot* hooks = StrategySlot::Instance();
  if (!offer) co_return;
  if (hooks && hooks->IsConnected()) {
    hooks->SendDiplomacyOffer(*offer);
    Engine::Engine* engine = Engine::Engine::Current();
    // Unscaled time is used so that the limit does not stretch or shrink with the speed of the
    // game.
    const double start = engine ? engine->Time().unscaledTime : 0.0;
    // Empty when either side is missing, which makes the first check below end the wait at once.
    const std::weak_ptr<Player> answerer = offer->fromPlayer && offer->toPlayer ? offer->toPlayer : nullptr;
    auto cannotWait = [start, answerer] {
      const StrategySlot* h = StrategySlot::Instance();
      if (!h || !h->IsConnected() || h->IsDiplomacyEnded()) return true;
      const std::shared_ptr<Player> other = answerer.lock();
      const Party* party = Global::party.get();
      // Being alive is not enough: a player taken out of the party may still be held elsewhere, so
      // the list is searched too.
      if (!other || !party ||
          std::find(party->players.begin(), party->players.end(), other) == party->players.end())
        return true;
      const Engine::Engine* e = Engine::Engine::Current();
      return !e || e->Time().unscaledTime - start >= kAnswerTimeoutSeconds;
    };
    co_await Engine::Until(cannotWait);
  }
  const StrategySlot* after = StrategySlot::Instance();
  // An exchange that ended over a live connection leaves the offer as it is, with no refusal
  // charged here.
  if (after && after->IsConnected() && after->IsDiplomacyEnded()) co_return;
  // An answer that came without the exchange's end stands; none at all is a refusal,
  // counted as a refusal received would be.
  if (offer->isAccepted) co_return;
  offer->isAccepted = false;
  if (offer->fromPlayer && offer->toPlayer)
    if (auto d = offer->fromPlayer->GetDiplomacy(*offer->toPlayer)) d->affinity -= 1;
}

// The returned pointer is the tactic's only owner until the caller lists it. Dropping it would let
// the weak links set on units and cities expire.
std::shared_ptr<Tactic> GenerateTacticAgainst(Player& self, Player& enemy) {
  std::vector<City*> cities;
  for (const auto& h : enemy.cities)
    if (City* c = h.Get()) cities.push_back(c);
  if (cities.empty()) return nullptr;

  auto tactic = std::make_shared<Tactic>();
  tactic->action = UnitActionEnum::TacticMove;
  tactic->player = SharedOf(&self);
  // Taken after the check for cities, so an attempt that yields no tactic uses up no id.
  tactic->id = ++self.tacticId;

  City* target = cities.front();
  if (cities.size() > 1) {
    Utils::ScoredList<City*> byDistance;
    for (City* c : cities) {
      // With no city of its own the player measures 200 to every enemy city, and they all score
      // alike.
      int nearest = kFarAway;
      for (const auto& h : self.cities)
        if (const City* own = h.Get()) nearest = std::min(nearest, Distance(own->location.Get(), c->location.Get()));
      byDistance.Add(c, static_cast<float>(nearest));
    }
    const std::vector<City*> sorted = byDistance.GetSortedList();
    target = sorted[0]->defense == sorted[1]->defense ? sorted[1] : sorted[0];
  }
  tactic->SetTarget(target);
  // Follows SetTarget, because the power comparisons further down rely on figures that belong to
  // the chosen city.
  tactic->RefreshCalculations();
  // Members and cities link back to the tactic only once it is in the owner's list; the
  // caller adds it, so the links are made here through a list that holds it meanwhile.
  self.tactics.push_back(tactic);
  ChooseUnitForTactic(self, *tactic);
  if (tactic->currentPower < tactic->targetPower) ChooseCityConstructionForTactic(self, *tactic);
  // Removes the tactic pushed above, which must still be the last entry: nothing in between may
  // add to the player's list.
  self.tactics.pop_back();
  return tactic;
}

// The first suitable cell wins, so the result depends on the order in which GetPath hands out the
// route.
HexCell* GetPassPoint(const Player& self, const Unit& unit, const City& target) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  HexCell* from = unit.Location();
  HexCell* to = target.location.Get();
  if (!grid || !from || !to) return nullptr;
  // GetPath receives only the grid, so it reads the route this search left there. No other search
  // may run between the two.
  if (!Hex::Search(*grid, from, to, self)) return nullptr;
  const Player* targetOwner = target.player;
  for (HexCell* c : Hex::GetPath(*grid, false)) {
    const City* territory = c->territory.Get();
    const Player* owner = territory ? territory->player : nullptr;
    // Skipped before the relation is looked at; otherwise, in wartime, a cell of the target's own
    // land would pass the test below.
    if (owner && owner == targetOwner) continue;
    if (!owner || owner == &self) return c;
    const std::shared_ptr<Diplomacy> d = self.GetDiplomacy(*owner);
    // Land of an owner with whom there is no relation counts as closed.
    if (!d) continue;
    const DiplomacyTypeEnum kind = d->Type();
    if (kind == DiplomacyTypeEnum::War || kind == DiplomacyTypeEnum::Ally || d->openBorders) return c;
  }
  return nullptr;
}

// Two passes over the sorted candidates: first one unit each for land, sea and air, then more
// until the power is enough. Members are left out of both, so repeated calls do not add a unit
// twice.
void ChooseUnitForTactic(Player& self, Tactic& tactic) {
  const City* target = tactic.targetCity.Get();
  if (!target) return;
  Utils::ScoredList<Unit*> candidates;
  for (const auto& h : self.units) {
    Unit* u = h.Get();
    if (!u || !u->type || u->type->category == UnitCategoryEnum::Civilian || u->tactic.expired()) continue;
    bool fits = false;
    switch (u->type->dimension) {
      case UnitDimensionEnum::Naval:
        // A ship has to reach the city from the water: with the city 2 cells inland a range of 1
        // is out, while 2 goes on to the same route test as land units.
        if (u->attackRange < target->distanceToWater) break;
        [[fallthrough]];
      case UnitDimensionEnum::Land: {
        const HexCell* pass = GetPassPoint(self, *u, *target);
        fits = pass && u->IsValidDestination(pass);
        break;
      }
      case UnitDimensionEnum::Air:
        // Aircraft need no route, only the plain distance to the city within their range.
        fits = Distance(u->Location(), target->location.Get()) <= u->attackRange;
        break;
      default:
        break;
    }
    if (fits) candidates.Add(u, static_cast<float>(Distance(u->Location(), target->location.Get())));
  }
  const std::vector<Unit*> sorted = candidates.GetSortedList();
  for (UnitDimensionEnum dim : {UnitDimensionEnum::Land, UnitDimensionEnum::Naval, UnitDimensionEnum::Air}) {
    // Done whatever the power already gathered, so the group is mixed where the player has the
    // units for it. If the first of a kind is already a member, none is added for that kind.
    auto nearest = std::find_if(sorted.begin(), sorted.end(), [&](const Unit* u) { return u->type->dimension == dim; });
    if (nearest != sorted.end() && !IsMember(tactic, **nearest)) Join(self, tactic, **nearest);
  }
  for (Unit* u : sorted) {
    // Checked before each unit, so the last one to join may carry the power past the target.
    if (tactic.currentPower >= tactic.targetPower) break;
    if (!IsMember(tactic, *u)) Join(self, tactic, *u);
  }
}

// Starts at most one construction per call: the first city in the sorted list that can begin
// something takes the job. Further cities come in on later turns if power is still short.
void ChooseCityConstructionForTactic(Player& self, Tactic& tactic) {
  const City* target = tactic.targetCity.Get();
  if (!target) return;
  const std::shared_ptr<Tactic> shared = SharedTactic(self, tactic);
  Utils::ScoredList<City*> byDistance;
  for (const auto& h : self.cities)
    if (City* c = h.Get()) byDistance.Add(c, static_cast<float>(Distance(c->location.Get(), target->location.Get())));
  // Callers come here only while power is short, so this is positive: a target of 120 with 70
  // gathered asks for 50.
  const int asked = tactic.targetPower - tactic.currentPower;
  const bool hasMelee = std::any_of(tactic.units.begin(), tactic.units.end(), [](const Engine::Handle<Unit>& h) {
    const Unit* u = h.Get();
    return u && u->type && u->type->dimension == UnitDimensionEnum::Land &&
           u->type->combatType == UnitCombatTypeEnum::Melee;
  });
  for (City* c : byDistance.GetSortedList()) {
    // A city tied to a living tactic is left alone; the weak link frees it by itself once that
    // tactic is gone.
    if (!c->tactic.expired()) continue;
    bool started = false;
    if (!hasMelee) started = ChooseBestConstruction(*c, UnitDimensionEnum::Land, UnitCombatTypeEnum::Melee, asked, 0);
    // Ships need a city within 1 cell of water and a target within 2. For a target at exactly 2
    // the melee ship is passed over and only a ranged one is tried.
    if (!started && c->distanceToWater <= 1 && target->distanceToWater <= 2) {
      if (target->distanceToWater <= 1)
        started = ChooseBestConstruction(*c, UnitDimensionEnum::Naval, UnitCombatTypeEnum::Melee, asked, 0);
      if (!started) started = ChooseBestConstruction(*c, UnitDimensionEnum::Naval, UnitCombatTypeEnum::Ranged, asked, 2);
    }
    if (!started)
      started = ChooseBestConstruction(*c, UnitDimensionEnum::Air, UnitCombatTypeEnum::Ranged, asked,
                                       Distance(c->location.Get(), target->location.Get()));
    if (!started) started = ChooseBestConstruction(*c, UnitDimensionEnum::Land, UnitCombatTypeEnum::None, asked, 0);
    if (!started) continue;
    // This link is what makes the next call, for this tactic or another, pass the city over.
    if (shared) c->tactic = shared;
    tactic.constructions.emplace_back(c);
    return;
  }
}

// Goes by the present owner of the target city, so a tactic whose city changed hands counts
// against the new owner. Tactics without a living target count against nobody.
bool AlreadyHasATacticAgainst(const Player& self, const Player& other) {
  return std::any_of(self.tactics.begin(), self.tactics.end(), [&](const std::shared_ptr<Tactic>& t) {
    const City* c = t ? t->targetCity.Get() : nullptr;
    return c && c->player == &other;
  });
}

void LaunchTactic(Tactic& tactic) {
  const City* target = tactic.targetCity.Get();
  if (!target) return;
  for (const auto& h : tactic.units) {
    if (Unit* u = h.Get()) {
      u->SetCurrentAction(UnitActionEnum::Attack);
      u->targetCell = target->location;
    }
  }
  // Marks the tactic as launched, which keeps ReviewTactics from declaring war and launching it
  // again.
  tactic.action = UnitActionEnum::Attack;
}

}  // namespace Kelvarin::AI
