// A computer player's own end-of-turn choices (research, settler, idle cities, spies),
// the construction choices of its cities, its offers and answers, and its war planning,
// on the units' small test map.
#include <gtest/gtest.h>

#include <map>

#include "ai/ComputerPlayer.h"
#include "ai/Construction.h"
#include "ai/Offers.h"
#include "ai/StrategySlots.h"
#include "ai/WarPlanning.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/party/Diplomacy.h"
#include "tests/ai/AutomationTestWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI::Testing {
namespace {

// Each test gets its own fixture and so a fresh world; players, cities and rules changed by one
// test do not reach the next.
class StrategyTest : public ::testing::Test {
 protected:
  AutomationWorld w;

  // The returned reference points into the rules' vector, so a later push_back that outgrows its
  // capacity leaves it dangling. Tests that add several technologies reserve room first for this
  // reason.
  TechnologyType& AddTech(TechnologyTypeEnum type, int cost) {
    TechnologyType t;
    t.type = type;
    t.cost = cost;
    w.rules->technologies.push_back(t);
    return w.rules->technologies.back();
  }
  // Founds a city on the single cell (x, z). The id is chosen by the caller and should differ
  // between the cities of one test.
  CountingCity& City(Player& owner, int x, int z, int id, int size = 1) {
    CountingCity& c = w.AddCity(owner, {&w.Cell(x, z)}, id);
    c.size = size;
    return c;
  }
  // Gives write access to the rules' own entry, so a change is seen wherever the type is looked up
  // again. The key must exist, because the pointer is dereferenced unchecked.
  UnitType& Type(UnitTypeEnum key) { return const_cast<UnitType&>(*w.rules->GetUnitType(key)); }
};

// ---- research, settler and idle cities ----

TEST_F(StrategyTest, ResearchComesFromTheCheaperHalf) {
  w.rules->technologies.clear();
  // Room for all four keeps pointers such as currentResearch valid while technologies are added.
  w.rules->technologies.reserve(4);
  AddTech(TechnologyTypeEnum::Writing, 30);
  AddTech(TechnologyTypeEnum::Pottery, 10);
  AddTech(TechnologyTypeEnum::Masonry, 40);
  AddTech(TechnologyTypeEnum::Optics, 20);
  Player& ai = w.AddComputer(-1);
  std::map<int, int> picked;
  for (int i = 0; i < 400; ++i) {
    // A research under way is kept, so without this reset the first pick would be counted 400
    // times.
    ai.currentResearch = nullptr;
    ChooseResearch(ai);
    ASSERT_NE(ai.currentResearch, nullptr);
    ++picked[ai.currentResearch->cost];
  }
  // Of the costs 10, 20, 30 and 40 only 10 and 20 may turn up. An even draw gives about 200 each,
  // and 150 leaves wide room for chance.
  EXPECT_EQ(picked.size(), 2u);
  EXPECT_GT(picked[10], 150);
  EXPECT_GT(picked[20], 150);

  // A research under way is left alone.
  const TechnologyType* current = ai.currentResearch;
  ChooseResearch(ai);
  EXPECT_EQ(ai.currentResearch, current);
}

TEST_F(StrategyTest, SettlerChanceFollowsTheAverageCitySize) {
  struct Case {
    int averageSize;
    int lowPercent, highPercent;
  };
  // Draws in [6, 12) below the average: 6 of 6 at 12, 5 of 6 at 11, none at 6.
  const Case cases[] = {{12, 100, 100}, {11, 75, 91}, {6, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.averageSize);
    // A new player for each case, owning one city, makes that city's size the average. The ids and
    // the column are derived from the size, so two cases must not share one.
    Player& ai = w.AddComputer(-10 - c.averageSize);
    CountingCity& city = City(ai, 2 + c.averageSize, 2, 900 + c.averageSize, c.averageSize);
    int started = 0;
    for (int i = 0; i < 300; ++i) {
      // Only an idle city can take the settler, so the city is emptied before each draw.
      city.constructionType = ConstructTypeEnum::Nothing;
      ChooseSettler(ai);
      started += city.constructionType == ConstructTypeEnum::Unit;
    }
    // Both sides are scaled by 100 to stay in whole numbers. For size 11 the expected count is 5/6
    // of 300 = 250, and the bounds accept 225 to 273.
    EXPECT_GE(started * 100, c.lowPercent * 300);
    EXPECT_LE(started * 100, c.highPercent * 300);
  }
}

TEST_F(StrategyTest, SettlerGoesToTheMostProductiveIdleCityUnlessOneIsBuildingIt) {
  Player& ai = w.AddComputer(-1);
  // Sizes 20 and 14 average 17, above every possible draw, so the settler is certain and only the
  // choice of city is tested. Production 9 beats 3 although that city is the smaller one.
  CountingCity& big = City(ai, 2, 2, 1, 20);
  CountingCity& productive = City(ai, 6, 2, 2, 14);
  big.production = 3;
  productive.production = 9;
  ChooseSettler(ai);
  EXPECT_EQ(productive.unitInConstruction, w.rules->GetUnitType(UnitTypeEnum::Settler));
  EXPECT_EQ(big.constructionType, ConstructTypeEnum::Nothing);

  // The first city already builds one: the later idle city is not asked.
  Player& other = w.AddComputer(-2);
  CountingCity& first = City(other, 2, 8, 3, 20);
  CountingCity& idle = City(other, 6, 8, 4, 20);
  // The average is 20, so chance cannot explain the idle city staying idle; only the settler
  // already in construction can.
  first.StartConstruction(*w.rules->GetUnitType(UnitTypeEnum::Settler));
  ChooseSettler(other);
  EXPECT_EQ(idle.constructionType, ConstructTypeEnum::Nothing);

  // A settler on the map is enough.
  w.AddUnit(UnitTypeEnum::Settler, ai, 10, 10);
  // The city is made idle again, so that the settler on the map is the only thing left to hold
  // back a second one.
  productive.constructionType = ConstructTypeEnum::Nothing;
  ChooseSettler(ai);
  EXPECT_EQ(productive.constructionType, ConstructTypeEnum::Nothing);
}

TEST_F(StrategyTest, BarbariansAndHumansTakeNoComputerTurn) {
  // Gives the players something to research, so a null currentResearch does not merely come from
  // an empty list.
  AddTech(TechnologyTypeEnum::Writing, 30);
  Player& barbarians = w.AddComputer(Player::kBarbarianId);
  barbarians.control = PlayerControlEnum::Barbarian;
  DoEndOfTurn(barbarians);
  DoEndOfTurn(*w.user);
  EXPECT_EQ(barbarians.currentResearch, nullptr);
  EXPECT_EQ(w.user->currentResearch, nullptr);
}

// ---- spies ----

TEST_F(StrategyTest, SpyOrders) {
  Player& ai = w.AddComputer(-1);
  Player& ally = w.AddComputer(-2);
  Player& rival = w.AddComputer(-3);
  w.Relate(ai, ally, DiplomacyTypeEnum::Ally);
  w.Relate(ai, rival, DiplomacyTypeEnum::None);
  CountingCity& capital = City(ai, 2, 2, 1, 3);
  capital.isCapital = true;
  City(ally, 8, 2, 2, 1);
  CountingCity& rivalBig = City(rival, 8, 8, 3, 6);
  CountingCity& rivalSmall = City(rival, 12, 8, 4, 2);

  auto spy = std::make_shared<Spy>();
  spy->player = &ai;
  spy->city = Engine::Handle<Game::City>(&capital);
  spy->currentAction = SpyActionEnum::Nothing;
  ai.spies.push_back(spy);
  // The spy is listed both with its player and with the city it stands in, and the two lists have
  // to agree.
  capital.spies.push_back(spy);

  // An undefended capital is defended first.
  auto order = ChooseNextActionForSpy(ai, *spy);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->action, SpyActionEnum::DefendCity);

  // Defended, with nothing of the rival seen: the order is kept.
  spy->currentAction = SpyActionEnum::DefendCity;
  // The copy takes over the DefendCity order as well, so it is set back to Nothing to become a
  // second, unemployed spy in the same capital.
  auto second = std::make_shared<Spy>(*spy);
  second->currentAction = SpyActionEnum::Nothing;
  ai.spies.push_back(second);
  // An empty result means no new order: the capital has its defender and no foreign city is known
  // yet.
  EXPECT_FALSE(ChooseNextActionForSpy(ai, *second));

  // Seen everywhere: the rival's smallest city, never the ally's.
  w.SeeAll(ai);
  order = ChooseNextActionForSpy(ai, *second);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->action, SpyActionEnum::MoveToCity);
  // The ally's city has size 1 and is smaller than this one of size 2, so it must have been left
  // out because of the relation, not the size.
  EXPECT_EQ(order->city, &rivalSmall);
  (void)rivalBig;

  // In an enemy city a beginner only watches; a trained spy gets one of the five missions.
  second->city = Engine::Handle<Game::City>(&rivalSmall);
  second->level = 0;
  for (int i = 0; i < 20; ++i) {
    order = ChooseNextActionForSpy(ai, *second);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->action, SpyActionEnum::Surveillance);
  }
  second->currentAction = SpyActionEnum::Surveillance;
  // Surveillance is all that level 0 gets, and it is already under way, so no order comes back.
  EXPECT_FALSE(ChooseNextActionForSpy(ai, *second));
  second->level = 2;
  for (int i = 0; i < 50; ++i) {
    order = ChooseNextActionForSpy(ai, *second);
    // No order is a valid outcome here too, so the range is checked only for the orders that do
    // come.
    if (!order) continue;
    EXPECT_GE(ToInt(order->action), 3);
    EXPECT_LE(ToInt(order->action), 6);
  }
}

// ---- construction ----

TEST_F(StrategyTest, GroupChoiceTakesTheFirstStrongEnoughElseTheStrongest) {
  struct Case {
    std::vector<int> powers;
    int expected;
  };
  // The wanted power is 10. In the first case 8 is too weak and 12 is the first to reach it, so
  // the stronger 14 is not taken. In the second nothing reaches 10 and the strongest, 8, is used.
  // With no types nothing starts, marked by -1.
  const Case cases[] = {{{8, 12, 14}, 12}, {{6, 8}, 8}, {{}, -1}};
  const UnitTypeEnum keys[] = {UnitTypeEnum::Warrior, UnitTypeEnum::Fighter, UnitTypeEnum::GuidedMissile};
  for (const Case& c : cases) {
    // Player id, city column and city id come from the number of powers, so each case needs a
    // different number of them to avoid sharing a player or a cell.
    Player& ai = w.AddComputer(-1 - static_cast<int>(c.powers.size()));
    CountingCity& city = City(ai, 2 + static_cast<int>(c.powers.size()), 12, 50 + static_cast<int>(c.powers.size()));
    std::vector<UnitType> types;
    types.reserve(3);
    for (std::size_t i = 0; i < c.powers.size(); ++i) {
      UnitType t = *w.rules->GetUnitType(keys[i]);
      // Dimension and category are made equal for all, so that neither of them sorts out a type
      // before its power is compared.
      t.dimension = UnitDimensionEnum::Land;
      t.category = UnitCategoryEnum::Infantry;
      t.power = c.powers[i];
      types.push_back(t);
    }
    // The addresses are taken only once the vector is complete, so no growth can move the types
    // afterwards.
    for (const UnitType& t : types) ai.availableUnits.push_back(&t);
    const bool started = ChooseBestConstruction(city, UnitDimensionEnum::Land, UnitCombatTypeEnum::None, 10, 0);
    EXPECT_EQ(started, c.expected >= 0);
    if (c.expected >= 0) {
      ASSERT_NE(city.unitInConstruction, nullptr);
      EXPECT_EQ(city.unitInConstruction->power, c.expected);
    }
    // The player and the city outlive this round but the local types do not; the pointers are
    // dropped before they dangle.
    ai.availableUnits.clear();
    city.unitInConstruction = nullptr;
  }
}

TEST_F(StrategyTest, EmergencyDefenceBuildsWhatItCannotBuy) {
  Player& ai = w.AddComputer(-1);
  CountingCity& city = City(ai, 4, 4, 1, 2);
  city.isAttacked = true;
  city.production = 5;
  UnitType& warrior = Type(UnitTypeEnum::Warrior);
  warrior.constructionCost = 10;  // price 40
  ai.availableUnits = {&warrior};
  const BuildingType* nothing = nullptr;
  city.buildingInConstruction = nothing;

  // Gold equal to the price is not enough to buy, so the warrior goes into construction and the
  // gold stays untouched.
  ai.gold = 40;
  EmergencyDefence(city);
  EXPECT_EQ(city.unitInConstruction, &warrior);
  EXPECT_EQ(ai.gold, 40);

  // With more gold than the price it is bought and the old construction stays.
  city.constructionType = ConstructTypeEnum::Nothing;
  city.unitInConstruction = nullptr;
  ai.gold = 41;
  EmergencyDefence(city);
  // 41 - 40 = 1: the whole price is paid at once, and the city's construction is not used for it.
  EXPECT_EQ(ai.gold, 1);
  EXPECT_EQ(city.constructionType, ConstructTypeEnum::Nothing);

  // A defender on the cell: nothing happens.
  w.AddUnit(UnitTypeEnum::Warrior, ai, 4, 4);
  // There is gold enough for two more warriors, so an unchanged sum shows that the defender
  // stopped the purchase.
  ai.gold = 100;
  EmergencyDefence(city);
  EXPECT_EQ(ai.gold, 100);
  EXPECT_FALSE(IsWithoutDefender(city));
}

TEST_F(StrategyTest, OutdatedTypesAreChosenOnlyWhenNothingCurrentFits) {
  Player& ai = w.AddComputer(-1);
  CountingCity& city = City(ai, 4, 4, 1, 2);
  city.production = 5;
  // The outdated type is stronger and quick to build; the current one takes 20 turns.
  UnitType outdated = Type(UnitTypeEnum::Warrior);
  outdated.dimension = UnitDimensionEnum::Land;
  outdated.category = UnitCategoryEnum::Infantry;
  outdated.combatType = UnitCombatTypeEnum::Melee;
  outdated.power = 30;
  outdated.defense = 9;
  // At production 5 this takes 2 turns, against 20 for the current type. Power, defence and cost
  // all favour the outdated type, so only its being outdated can make it lose.
  outdated.constructionCost = 10;
  UnitType current = outdated;
  current.power = 20;
  current.defense = 5;
  current.constructionCost = 100;
  UnitType oldShip = outdated;
  oldShip.dimension = UnitDimensionEnum::Naval;
  ai.availableUnits = {&outdated, &current, &oldShip};
  // Outdated types remain in availableUnits as well; being listed here is what marks them.
  ai.obsoleteUnits = {&outdated, &oldShip};
  // Empties the city between checks, so that each one sees its own choice and not the one before.
  auto reset = [&] {
    city.constructionType = ConstructTypeEnum::Nothing;
    city.unitInConstruction = nullptr;
  };

  // No type reaches a power of 100, so the strongest is wanted; it has to be the current 20, not
  // the outdated 30.
  EXPECT_TRUE(ChooseBestConstruction(city, UnitDimensionEnum::Land, UnitCombatTypeEnum::Melee, 100, 0));
  EXPECT_EQ(city.unitInConstruction, &current);
  reset();
  // Only outdated ships fit: the group asks for another kind instead.
  EXPECT_FALSE(ChooseBestConstruction(city, UnitDimensionEnum::Naval, UnitCombatTypeEnum::Melee, 0, 0));

  city.isAttacked = true;
  // Without gold nothing can be bought, and the choice shows up in unitInConstruction.
  ai.gold = 0;
  EmergencyDefence(city);
  EXPECT_EQ(city.unitInConstruction, &current);
  reset();
  // This overload chooses without being given a dimension or power, and has to pass over outdated
  // types as well.
  ChooseBestConstruction(city, true);
  EXPECT_EQ(city.unitInConstruction, &current);

  // With nothing current left, the outdated defender is still better than none.
  reset();
  ai.availableUnits = {&outdated, &current};
  // Now both types are outdated and compete on equal terms, so the one with defence 9 wins over
  // the one with 5.
  ai.obsoleteUnits = {&outdated, &current};
  EmergencyDefence(city);
  EXPECT_EQ(city.unitInConstruction, &outdated);
}

// ---- offers and answers ----

class OfferTest : public StrategyTest {
 protected:
  void SetUp() override {
    // Turn 60 lies beyond turn 50, before which cities are not given away, and it also sets the
    // smallest peace payment expected below.
    w.party->turnNumber = 60;
    w.rules->technologies.clear();
    w.rules->technologies.reserve(4);
    AddTech(TechnologyTypeEnum::Writing, 30);
    AddTech(TechnologyTypeEnum::Pottery, 10);
    a = &w.AddComputer(-1);
    b = &w.AddComputer(-2);
  }
  // Here b proposes and a answers, the reverse of the generating test, where a is the proposer. In
  // these offers fromPlayer fields are what b gives and toPlayer fields what a would give.
  std::shared_ptr<DiplomacyProposition> Offer(DiplomacyTypeEnum proposed) {
    auto o = std::make_shared<DiplomacyProposition>();
    o->fromPlayer = w.Shared(*b);
    o->toPlayer = w.Shared(*a);
    o->diplomacy = proposed;
    return o;
  }
  // Answers may depend on chance, so the same offer is put many times and the acceptances are
  // counted: 0 stands for a firm refusal and the full number of runs for a firm yes.
  int Accepted(DiplomacyProposition& o, int runs = 200) {
    int n = 0;
    for (int i = 0; i < runs; ++i) {
      // The last answer is wiped, so a call that leaves the offer unanswered is noticed.
      o.isAccepted.reset();
      ReceiveDiplomacyProposition(*a, o);
      EXPECT_TRUE(o.isAccepted.has_value());
      n += o.isAccepted.value_or(false);
    }
    return n;
  }
  Player* a = nullptr;
  Player* b = nullptr;
};

TEST_F(OfferTest, OffersFollowTheRelation) {
  Diplomacy& d = w.Relate(*a, *b, DiplomacyTypeEnum::Unknown);
  EXPECT_EQ(GenerateDiplomacyProposition(*a, *b, d, 10), nullptr);

  d.diplomacy = w.rules->GetDiplomacyType(DiplomacyTypeEnum::War);
  EXPECT_EQ(GenerateDiplomacyProposition(*a, *b, d, 0), nullptr);
  b->gold = 1000;
  for (int i = 0; i < 30; ++i) {
    auto peace = GenerateDiplomacyProposition(*a, *b, d, 5);
    ASSERT_NE(peace, nullptr);
    EXPECT_EQ(peace->diplomacy, DiplomacyTypeEnum::None);
    // The losing side's payment is at least 4 for each of the 60 turns, 240 in all, and stays
    // below the 1000 that b holds.
    EXPECT_GE(peace->toPlayerGold, 4 * 60);
    EXPECT_LT(peace->toPlayerGold, 1000);
  }

  // A purchase never offers more gold than the buyer holds.
  d.diplomacy = w.rules->GetDiplomacyType(DiplomacyTypeEnum::None);
  // b knows Writing and a does not, which gives a something to buy. It costs 30, but a holds only
  // 7, so the bid has to be cut to 1 to 7.
  w.Learn(*b, TechnologyTypeEnum::Writing);
  a->gold = 7;
  for (int i = 0; i < 30; ++i) {
    auto buy = GenerateDiplomacyProposition(*a, *b, d, 0);
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->toPlayerTech->type, TechnologyTypeEnum::Writing);
    EXPECT_GE(buy->fromPlayerGold, 1);
    EXPECT_LE(buy->fromPlayerGold, 7);
    EXPECT_FALSE(buy->toPlayerCity);
    EXPECT_FALSE(buy->toPlayerStopCommercial);
  }

  // A sale only to a buyer who can pay, and never for more than it holds.
  b->technologies.clear();
  w.Learn(*a, TechnologyTypeEnum::Writing);
  // The price starts at the technology's cost of 30, so 20 gets no offer at all, while 45 allows
  // any price from 30 to 45.
  b->gold = 20;
  EXPECT_EQ(GenerateDiplomacyProposition(*a, *b, d, 0), nullptr);
  b->gold = 45;
  for (int i = 0; i < 30; ++i) {
    auto sale = GenerateDiplomacyProposition(*a, *b, d, 0);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->fromPlayerTech->type, TechnologyTypeEnum::Writing);
    EXPECT_GE(sale->toPlayerGold, 30);
    EXPECT_LE(sale->toPlayerGold, 45);
  }
}

TEST_F(OfferTest, AnswersAtWar) {
  Diplomacy& d = w.Relate(*a, *b, DiplomacyTypeEnum::War);
  auto o = Offer(DiplomacyTypeEnum::None);
  o->openBorders = true;
  EXPECT_EQ(Accepted(*o), 0) << "peace with open borders";

  // Twice as strong: less than half the proposer's gold is refused whatever is taught.
  a->powerScore = 20;
  b->powerScore = 10;
  b->gold = 100;
  o = Offer(DiplomacyTypeEnum::None);
  o->fromPlayerGold = 49;
  o->fromPlayerTech = w.rules->GetTechnology(TechnologyTypeEnum::Writing);
  EXPECT_EQ(Accepted(*o), 0);
  o->fromPlayerGold = 50;
  EXPECT_EQ(Accepted(*o), 200);
  (void)d;
}

TEST_F(OfferTest, AnswersInPeace) {
  Diplomacy& d = w.Relate(*a, *b, DiplomacyTypeEnum::None);
  auto war = Offer(DiplomacyTypeEnum::War);
  // A declaration of war is accepted in every run; the other side cannot decline it.
  EXPECT_EQ(Accepted(*war), 200);

  // Something for nothing is taken; nothing for something is not.
  auto gift = Offer(DiplomacyTypeEnum::Unknown);
  gift->fromPlayerGold = 50;
  // A gift is likely to be taken but not certain, so only more than half of the 200 runs is
  // required.
  EXPECT_GT(Accepted(*gift), 100);
  auto ask = Offer(DiplomacyTypeEnum::Unknown);
  ask->toPlayerGold = 50;
  EXPECT_EQ(Accepted(*ask), 0);

  // Open borders already open are refused.
  d.openBorders = true;
  auto borders = Offer(DiplomacyTypeEnum::Unknown);
  borders->openBorders = true;
  // The generous 500 gold rules out a refusal over price; the borders being open already is what
  // decides.
  borders->fromPlayerGold = 500;
  EXPECT_EQ(Accepted(*borders), 0);

  // No city before turn 50.
  w.party->turnNumber = 10;
  CountingCity& asked = City(*a, 3, 3, 7);
  auto city = Offer(DiplomacyTypeEnum::Unknown);
  city->toPlayerCity = Engine::Handle<Game::City>(&asked);
  city->fromPlayerGold = 5000;
  EXPECT_EQ(Accepted(*city), 0);
}

TEST_F(OfferTest, TradeRouteAnswers) {
  CountingCity& theirs = City(*b, 2, 2, 1);
  // fromCity is b's side and theirGold what it brings; withCity is a's side, with myGold and
  // perhaps uranium. The balance for a is theirGold - myGold.
  auto route = [&](int theirGold, int myGold, bool uranium) {
    TradeRoute r;
    r.fromCity.city = Engine::Handle<Game::City>(&theirs);
    r.fromCity.gold = theirGold;
    r.withCity.gold = myGold;
    if (uranium) r.withCity.resources = {ResourceTypeEnum::Uranium};
    return r;
  };
  auto count = [&](const TradeRoute& r) {
    int n = 0;
    for (int i = 0; i < 300; ++i) n += ReceiveTradeRouteOffer(*a, r);
    return n;
  };
  Diplomacy& d = w.Relate(*a, *b, DiplomacyTypeEnum::Friend);
  // The same route is refused to a friend and sometimes accepted from an ally, so the relation
  // alone makes the difference.
  EXPECT_EQ(count(route(50, 0, true)), 0) << "uranium to a friend";
  d.diplomacy = w.rules->GetDiplomacyType(DiplomacyTypeEnum::Ally);
  EXPECT_GT(count(route(50, 0, true)), 60) << "uranium to an ally is weighed";
  d.diplomacy = w.rules->GetDiplomacyType(DiplomacyTypeEnum::None);
  EXPECT_EQ(count(route(0, 5, false)), 0) << "balance -5";
  const int full = count(route(10, 0, false));  // c = 100: the two-draw chance
  // The bounds lie evenly around 150, half of the 300 tries.
  EXPECT_GT(full, 110);
  EXPECT_LT(full, 190);
}

// ---- war planning ----

class Diplomat : public StrategySlot {
 public:
  Diplomat() { SetInstance(this); }
  ~Diplomat() override { ClearInstance(this); }
  void AcceptDiplomacyProposition(const DiplomacyProposition&) override { ++accepted; }
  void ShowDiplomacy(const std::shared_ptr<DiplomacyProposition>&) override { ++shown; }
  bool IsDiplomacyWindowOpen() const override { return windowOpen; }
  // A new offer opens a new exchange, so the end of an earlier one must not count for it. A test
  // therefore sets ended only after the offer is out.
  void SendDiplomacyOffer(const DiplomacyProposition&) override {
    ++sent;
    ended = false;
  }
  bool IsDiplomacyEnded() const override { return ended; }
  bool IsConnected() const override { return connected; }
  int accepted = 0, shown = 0, sent = 0;
  bool windowOpen = false, ended = false, connected = true;
};

class WarTest : public StrategyTest {
 protected:
  // Steps the tactics routine one frame at a time until it finishes or the frames are used up.
  // Afterwards running is true only if it was cut off, which a test can check to tell a finished
  // review from a stuck one.
  void Run(Player& p, int frames = 100000) {
    Engine::RoutineHandle h = w.hooks->StartRoutine(CheckTactics(w.Shared(p)));
    for (int i = 0; i < frames && h.IsRunning(); ++i) w.RunFrames(1);
    running = h.IsRunning();
  }
  bool running = false;
};

TEST_F(WarTest, TacticTargetsTheNearerCityUnlessBothDefendAlike) {
  Player& ai = w.AddComputer(-1);
  Player& enemy = w.AddComputer(-2);
  EXPECT_EQ(GenerateTacticAgainst(ai, enemy), nullptr) << "an enemy without a city";
  City(ai, 2, 2, 1);
  CountingCity& near = City(enemy, 5, 2, 2);
  CountingCity& far = City(enemy, 7, 2, 3);
  // With equal defences of 4 the farther city, 5 columns away instead of 3, is the target. Raising
  // the nearer one's defence to 6 makes the two differ, and the nearer one is chosen.
  near.defense = far.defense = 4;
  auto t = GenerateTacticAgainst(ai, enemy);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->targetCity.Get(), &far);
  EXPECT_EQ(t->action, UnitActionEnum::TacticMove);
  EXPECT_EQ(t->id, 1);
  near.defense = 6;
  EXPECT_EQ(GenerateTacticAgainst(ai, enemy)->targetCity.Get(), &near);
}

TEST_F(WarTest, AUnitJoinsATacticOnce) {
  Player& ai = w.AddComputer(-1);
  Player& enemy = w.AddComputer(-2);
  w.Relate(ai, enemy, DiplomacyTypeEnum::War);
  CountingCity& target = City(enemy, 8, 2, 2);
  target.maxHP = 100;
  auto t = w.NewTactic(ai, 1);
  t->SetTarget(&target);
  Unit& warrior = w.AddUnit(UnitTypeEnum::Warrior, ai, 2, 2);
  // The unit names the tactic, but the tactic does not list the unit yet. The first call has to
  // add it, and the second has to find it there instead of adding it and its power again.
  warrior.tactic = t;
  ChooseUnitForTactic(ai, *t);
  ChooseUnitForTactic(ai, *t);
  EXPECT_EQ(t->units.size(), 1u);
  EXPECT_EQ(t->currentPower, warrior.power);
}

TEST_F(WarTest, OffersComeFromTurnFiftyAtAboutHalfTheChanceAfterSixtyTurns) {
  Diplomat diplomat;
  w.rules->technologies.clear();
  AddTech(TechnologyTypeEnum::Writing, 30);
  Player& ai = w.AddComputer(-1);
  Player& other = w.AddComputer(-2);
  // Gives the computer player a technology to buy, so that an offer is possible at all.
  w.Learn(other, TechnologyTypeEnum::Writing);
  Diplomacy& d = w.Relate(ai, other, DiplomacyTypeEnum::None);

  w.party->turnNumber = 49;
  d.nbTurns = 60;
  Run(ai);
  EXPECT_EQ(d.nbTurns, 60) << "no offer before turn 50";

  w.party->turnNumber = 50;
  int offers = 0;
  for (int i = 0; i < 300; ++i) {
    // An offer sets nbTurns back to 0, which is how the test recognises one. Both values are
    // restored before each run, because an exchange can change the affinity too and so shift the
    // next chance.
    d.nbTurns = 60;
    d.affinity = 0;
    Run(ai);
    offers += d.nbTurns == 0;
  }
  // Half of 300 runs is 150, with 40 allowed either way.
  EXPECT_GT(offers, 110);
  EXPECT_LT(offers, 190);

  d.nbTurns = 9;
  Run(ai);
  EXPECT_EQ(d.nbTurns, 9) << "too soon after the last exchange";
}

TEST_F(WarTest, ANetworkAnswerThatCannotComeIsARefusal) {
  Diplomat diplomat;
  w.party->mode = PartyModeEnum::Online;
  Player& ai = w.AddComputer(-1);
  Player& other = w.AddComputer(-2);
  Diplomacy& d = w.Relate(ai, other, DiplomacyTypeEnum::None);
  struct Case {
    const char* name;
    std::function<void()> breakIt;
  };
  // Each case breaks the exchange after the routine has begun to wait. The first does nothing and
  // leaves the wait to its time limit; the last relies on the other player being the last one
  // added.
  const Case cases[] = {
      {"the clock runs out", [] {}},
      {"the connection drops", [&] { diplomat.connected = false; }},
      {"the player leaves", [&] { w.party->players.pop_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto offer = std::make_shared<DiplomacyProposition>();
    offer->fromPlayer = w.Shared(ai);
    offer->toPlayer = w.Shared(other);
    const int before = d.affinity;
    // Keeps the player alive when the party drops it; otherwise the reference to it would dangle,
    // and it could not be put back for what follows.
    const std::shared_ptr<Player> keep = w.Shared(other);
    Engine::RoutineHandle h = w.hooks->StartRoutine(AwaitNetworkAnswer(offer));
    w.RunFrames(3);
    ASSERT_TRUE(h.IsRunning()) << "waits for the answer";
    c.breakIt();
    // The bound has to be longer than the routine's own time limit, or the first case would still
    // be waiting.
    for (int i = 0; i < 20000 && h.IsRunning(); ++i) w.RunFrames(1);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(offer->isAccepted, std::optional<bool>(false));
    // A refusal costs one point of affinity. It is compared with the value before this case, since
    // the losses add up over the cases.
    EXPECT_EQ(d.affinity, before - 1);
    diplomat.connected = true;
    if (!w.Shared(other)) w.party->players.push_back(keep);
  }

  // An answer that came is left as it came, even when the exchange's end is lost.
  {
    auto answered = std::make_shared<DiplomacyProposition>();
    answered->fromPlayer = w.Shared(ai);
    answered->toPlayer = w.Shared(other);
    const int before = d.affinity;
    Engine::RoutineHandle late = w.hooks->StartRoutine(AwaitNetworkAnswer(answered));
    w.RunFrames(2);
    // The answer and the lost connection arrive between the same two frames, so the routine sees
    // both at once and has to let the answer count, with no loss of affinity.
    answered->isAccepted = true;
    diplomat.connected = false;
    w.RunFrames(2);
    EXPECT_FALSE(late.IsRunning());
    EXPECT_EQ(answered->isAccepted, std::optional<bool>(true));
    EXPECT_EQ(d.affinity, before);
    diplomat.connected = true;
  }
  auto offer = std::make_shared<DiplomacyProposition>();
  offer->fromPlayer = w.Shared(ai);
  offer->toPlayer = w.Shared(other);
  Engine::RoutineHandle h = w.hooks->StartRoutine(AwaitNetworkAnswer(offer));
  w.RunFrames(2);
  offer->isAccepted = true;
  // The ordinary course: the answer is in and the exchange has ended, so the routine finishes with
  // the connection still up.
  diplomat.ended = true;
  w.RunFrames(2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(offer->isAccepted, std::optional<bool>(true));
}

TEST_F(WarTest, AReadyTacticDeclaresWarOnAComputerAndAttacks) {
  Diplomat diplomat;
  Player& ai = w.AddComputer(-1);
  Player& enemy = w.AddComputer(-2);
  Diplomacy& d = w.Relate(ai, enemy, DiplomacyTypeEnum::None);
  d.nbTurns = 5;
  CountingCity& target = City(enemy, 8, 2, 2);
  auto t = w.NewTactic(ai, 1);
  t->SetTarget(&target);
  Unit& warrior = w.AddUnit(UnitTypeEnum::Warrior, ai, 6, 2);
  // The link is set on both sides, in the unit and in the tactic's list, and the only unit is
  // ready, so the tactic can strike in this review.
  warrior.tactic = t;
  t->AddUnit(warrior);
  warrior.currentAction = UnitActionEnum::TacticReady;
  Run(ai);
  EXPECT_FALSE(running);
  EXPECT_EQ(d.Type(), DiplomacyTypeEnum::War);
  // The change of relation starts its turn count anew, from 5 to 0.
  EXPECT_EQ(d.nbTurns, 0);
  EXPECT_EQ(t->action, UnitActionEnum::Attack);
  EXPECT_EQ(warrior.currentAction, UnitActionEnum::Attack);
  EXPECT_EQ(warrior.targetCell.Get(), &w.Cell(8, 2));
  EXPECT_EQ(diplomat.accepted, 1);

  // A tactic whose target is gone is dropped at the next review.
  t->targetCity.Reset();
  Run(ai);
  EXPECT_TRUE(ai.tactics.empty());
  // The local t still holds the tactic, so the link can only be empty because the unit's own
  // reference was cleared, not because the tactic was destroyed.
  EXPECT_TRUE(warrior.tactic.expired());
}

}  // namespace
}  // namespace Kelvarin::AI::Testing
