// Whole-game scenarios on a generated world with the shipped rules: founding, turns,
// movement, records and capture, each run through the scene's own map operations.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "codec/Json.h"
#include "model/cities/NetCity.h"
#include "model/units/NetUnit.h"
#include "model/units/PathSearch.h"
#include "net/VDNClient.h"
#include "tests/support/GameWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// A fixed seed gives the same map on every run. The sites are still searched for by their
// properties, so no test depends on particular coordinates.
constexpr std::uint32_t kSeed = 424242;

// Visibility is stored per cell index. `c` must not be null, and an index outside the list throws.
bool Sees(const Player& p, const HexCell* c) { return p.visibility.at(static_cast<std::size_t>(c->index)); }

// Two players, a city each far apart, a settler and a warrior beside each city.
struct Founded {
  // Owns the world that the pointers below lead into. They are plain pointers and do not notice
  // when a city or unit is destroyed, so tests that destroy one take a handle first or stop using
  // the pointer.
  GameWorld s;
  City* cities[2] = {nullptr, nullptr};
  Unit* settlers[2] = {nullptr, nullptr};
  Unit* warriors[2] = {nullptr, nullptr};
  explicit Founded(PartyModeEnum mode = PartyModeEnum::Standalone) : s(SmallWorld(kSeed), mode) {
    EXPECT_TRUE(s.generated);
    s.AddPlayers(2);
    auto [a, b] = s.FarApart();
    // A constructor cannot use ASSERT, which returns from the function. It leaves the pointers
    // null instead, and each test starts by asserting Ready().
    if (!a || !b) return;
    HexCell* at[2] = {a, b};
    // The order matters: the city comes first so that the units are made in it, and the settler
    // precedes the warrior, which gives them the ids 1 and 2 the first test expects.
    for (std::size_t i = 0; i < 2; ++i) {
      cities[i] = s.Found(s.P(i), *at[i]);
      settlers[i] = s.Place(UnitTypeEnum::Settler, *at[i], s.P(i));
      warriors[i] = s.Place(UnitTypeEnum::Warrior, *at[i], s.P(i));
    }
  }
  bool Ready() const { return cities[0] && cities[1] && warriors[0] && warriors[1] && settlers[0] && settlers[1]; }
};

TEST(EndToEnd, FoundingKeepsEveryListInStep) {
  Founded f;
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  s.ExpectListsInStep();
  for (std::size_t i = 0; i < 2; ++i) {
    Player& p = s.P(i);
    City& city = *f.cities[i];
    SCOPED_TRACE(p.name);
    // Each player has its own block of 100000 ids, so the first city of player 0 is 1 and that of
    // player 1 is 100001. Cities and units count separately, which is why the settler below has
    // the same number as the city.
    EXPECT_EQ(city.id, static_cast<int>(i) * 100000 + 1);
    // The player's counter holds the last id given out, not the next free one.
    EXPECT_EQ(p.cityId, city.id);
    EXPECT_EQ(city.cityName, p.civilization->cities.at(0));
    EXPECT_EQ(p.capitalCity.Get(), &city);
    EXPECT_EQ(city.territory.size(), 7u) << "the centre and its full ring";
    EXPECT_EQ(f.settlers[i]->id, static_cast<int>(i) * 100000 + 1);
    EXPECT_EQ(f.warriors[i]->id, static_cast<int>(i) * 100000 + 2);
    ASSERT_EQ(p.units.size(), 2u);
    EXPECT_EQ(city.units.size(), 2u) << "both were made in the city";
    EXPECT_EQ(f.warriors[i]->cityHome.Get(), &city);
    EXPECT_EQ(city.location->units.size(), 2u);
    for (const auto& t : city.territory) EXPECT_TRUE(Sees(p, t.Get())) << t->index;
    for (HexCell* c : s.Grid().GetVisibleCells(city.location.Get(), f.warriors[i]->visibilityRange))
      EXPECT_TRUE(Sees(p, c)) << c->index;
    EXPECT_FALSE(Sees(s.P(1 - i), city.location.Get())) << "the other side is far away in the fog";
    EXPECT_EQ(p.GetDiplomacy(s.P(1 - i))->Type(), DiplomacyTypeEnum::Unknown);
    EXPECT_GT(city.production, 0);
  }
  // Compares the pointers: both players must share one record, not hold two equal ones.
  EXPECT_EQ(s.P(0).GetDiplomacy(s.P(1)), s.P(1).GetDiplomacy(s.P(0))) << "one record for the pair";
  int income = 0;
  for (const auto& h : s.P(0).cities) income += h->gold;
  EXPECT_EQ(s.P(0).goldPerTurn, income) << "the owner's income is the sum of its cities'";
}

TEST(EndToEnd, TurnsGrowBuildAndResearch) {
  Founded f;
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  Player& p = s.P(0);
  City& city = *f.cities[0];
  // at() throws if there is nothing to research, so the test does not go on with an invalid
  // pointer.
  const TechnologyType* research = p.GetTechnologiesToResearch().at(0);
  p.StartResearch(*research);
  const UnitType& warrior = s.Type(UnitTypeEnum::Warrior);
  const BuildingType* monument = s.rules->GetBuildingType(BuildingTypeEnum::Monument);
  ASSERT_NE(monument, nullptr);
  city.StartConstruction(warrior);

  // Each flag marks an event that must happen at least once. The loop ends when all four have been
  // seen, or after 150 turns.
  bool grew = false, builtUnit = false, builtMonument = false, learned = false;
  for (int turn = 1; turn <= 150 && !(grew && builtUnit && builtMonument && learned); ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    // Everything the turn may change is copied first; the expectations below are worked out from
    // these old values.
    const int size = city.size, food = city.food, storedFood = city.totalFood;
    const int need = city.GetRequiredFoodForGrowth();
    const int storedProduction = city.totalProduction, production = city.production;
    const ConstructTypeEnum building = city.constructionType;
    const std::size_t units = p.units.size();
    const int researchTurns = p.GetTimeToResearch(research->type);
    const int gold = p.gold, goldPerTurn = p.goldPerTurn;
    const int expansions = city.nbCityExpansions;

    s.EndOfTurn(p);
    s.ExpectListsInStep();
    EXPECT_EQ(p.gold, gold + goldPerTurn);

    // The cases are tried in this order because an expansion makes the exact food sums below
    // unusable for that turn.
    if (city.nbCityExpansions != expansions) {
      // The new border cell is worked before the food is stored, so the food changed.
      EXPECT_TRUE(city.size == size || city.size == size + 1);
      // The `||` keeps growth seen in an earlier turn from being cleared by a turn without any.
      grew = grew || city.size == size + 1;
    } else if (storedFood + food >= need) {
      // Reaching the need exactly is enough, and the surplus is carried over. With 18 stored, 4
      // coming in and 20 needed, the city grows by one and keeps 2.
      EXPECT_EQ(city.size, size + 1);
      EXPECT_EQ(city.totalFood, storedFood + food - need);
      grew = true;
    } else {
      EXPECT_EQ(city.size, size);
      EXPECT_EQ(city.totalFood, storedFood + food);
    }

    // Uses the construction as it was before the turn, since a finished one has already been reset
    // to Nothing.
    if (building == ConstructTypeEnum::Unit && storedProduction + production >= warrior.constructionCost) {
      ASSERT_EQ(p.units.size(), units + 1);
      // A new unit is appended, so the last entry is the one just made.
      Unit* made = p.units.back().Get();
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->type, &warrior);
      EXPECT_EQ(made->Location(), city.location.Get());
      EXPECT_EQ(made->cityHome.Get(), &city);
      EXPECT_EQ(made->id, p.unitId);
      EXPECT_EQ(city.constructionType, ConstructTypeEnum::Nothing);
      // Surplus production stays in the city: 35 stored plus 10 made for a cost of 40 would leave
      // 5.
      EXPECT_EQ(city.totalProduction, storedProduction + production - warrior.constructionCost);
      builtUnit = true;
      // The city does not pick its next work here, so the monument is started by hand and can only
      // be finished in a later turn than the warrior.
      city.StartConstruction(*monument);
    } else if (building == ConstructTypeEnum::Building &&
               storedProduction + production >= monument->constructionCost) {
      EXPECT_TRUE(city.HasBuilding(BuildingTypeEnum::Monument));
      EXPECT_EQ(city.constructionType, ConstructTypeEnum::Nothing);
      builtMonument = true;
    } else {
      // Also covers the turns after the monument, when the city builds nothing and no unit may
      // appear.
      EXPECT_EQ(p.units.size(), units);
    }

    // The estimate was taken before the turn, so 1 means that this very turn completes the
    // research. With any other value the technology must still be unknown.
    if (!learned && researchTurns == 1) {
      EXPECT_TRUE(p.KnowsTechnology(research->type)) << "the research said one turn";
      EXPECT_EQ(p.searchPoints, 0);
      learned = true;
    } else if (!learned) {
      EXPECT_FALSE(p.KnowsTechnology(research->type)) << researchTurns << " turns were left";
    }
  }
  EXPECT_TRUE(grew);
  EXPECT_TRUE(builtUnit);
  EXPECT_TRUE(builtMonument);
  EXPECT_TRUE(learned);
}

// A target some steps away on land that a warrior reaches one step a turn.
HexCell* WalkTarget(GameWorld& s, Unit& u) {
  HexCell* from = u.Location();
  for (HexCell* c : s.InlandCells(0)) {
    const int d = s.Grid().Distance(from->coordinates, c->coordinates);
    // Far enough that the walk is expected to need more than one turn, near enough to stay within
    // the test's limit of 20.
    if (d < 4 || d > 6) continue;
    // The search leaves its result in the grid and GetPath reads it from there, so no other search
    // may run between the two calls.
    if (!Hex::FindPathMaxPoints(s.Grid(), from, c, u, false)) continue;
    const std::vector<HexCell*> path = Hex::GetPath(s.Grid(), true);
    bool cheap = true;
    // Starts at 1 because path[0] is the cell the unit already stands on. No single step may cost
    // more than a full turn's points, or the unit could be stuck in front of it.
    for (std::size_t i = 1; i < path.size(); ++i) cheap = cheap && path[i]->cost <= u.MovePoints();
    if (cheap) return c;
  }
  // Null when no cell fits; the caller asserts on it.
  return nullptr;
}

TEST(EndToEnd, AUnitWalksItsPathOverSeveralTurnsSendingOneMoveEach) {
  Founded f(PartyModeEnum::Lan);
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  Net::VDNClient net;
  Unit& u = *f.warriors[0];
  Player& p = s.P(0);
  HexCell* target = WalkTarget(s, u);
  ASSERT_NE(target, nullptr);
  const int distance = s.Grid().Distance(u.Location()->coordinates, target->coordinates);

  // Holds the start as well, which is why the final count is the number of steps plus one.
  std::set<int> walked{u.Location()->index};
  int turns = 0;
  int steps = 0;
  while (u.Location() != target && turns < 20) {
    ++turns;
    SCOPED_TRACE("turn " + std::to_string(turns));
    // Cleared every turn, so the count below covers this turn's order alone.
    net.sent.clear();
    HexCell* from = u.Location();
    // Read before the order, as the walk spends them; the cost of the path is checked against this
    // number.
    const int points = u.CurrentMovePoints();
    ASSERT_TRUE(u.MoveTo(target, false));
    // MoveTo only starts the walk. Position and points are read once the unit has stopped moving.
    ASSERT_TRUE(s.engine.RunUntil([&] { return !u.isMoving; }, 5000));
    ASSERT_NE(u.Location(), from) << "every step of this path fits into one turn";
    EXPECT_LE(u.CurrentMovePoints(), 0) << "a unit short of its target spends every point";
    std::string codes;
    for (const Net::SentCommand& c : net.sent) codes += c.code + " ";
    ASSERT_EQ(net.sent.size(), 1u) << codes;
    EXPECT_EQ(net.sent[0].code, "C20");
    EXPECT_NE(net.sent[0].json.find("'unitId':" + std::to_string(u.id)), std::string::npos);

    // The command's path is the walk of this turn: from the old cell to the new one,
    // and the points it cost fit the points the unit had.
    const std::string json = net.sent[0].json;
    // The marker is 8 characters long, so the list starts at `at` + 8 and runs to the next quote.
    // A text such as 'path':'3;4;4;4' gives the numbers 3, 4, 4, 4, and so the cells (3, 4) and
    // (4, 4).
    const std::size_t at = json.find("'path':'");
    ASSERT_NE(at, std::string::npos) << json;
    std::vector<int> numbers;
    std::stringstream text(json.substr(at + 8, json.find('\'', at + 8) - at - 8));
    for (std::string n; std::getline(text, n, ';');) numbers.push_back(std::stoi(n));
    ASSERT_GE(numbers.size(), 4u) << json;
    // The numbers are read in pairs below, so an odd count would reach past the end.
    ASSERT_EQ(numbers.size() % 2, 0u) << json;
    std::vector<HexCell*> path;
    for (std::size_t i = 0; i < numbers.size(); i += 2) path.push_back(s.Grid().GetCell(numbers[i], numbers[i + 1]));
    EXPECT_EQ(path.front(), from);
    EXPECT_EQ(path.back(), u.Location());
    int cost = 0;
    // The starting cell costs nothing: a path of three cells has two steps and is paid with the
    // costs of the second and third.
    for (std::size_t i = 1; i < path.size(); ++i) {
      ASSERT_NE(path[i], nullptr);
      EXPECT_EQ(s.Grid().Distance(path[i - 1]->coordinates, path[i]->coordinates), 1);
      cost += path[i]->cost;
      walked.insert(path[i]->index);
    }
    EXPECT_LE(cost, points);
    steps += static_cast<int>(path.size()) - 1;

    // Sight has to follow the unit: everything within its range at the new cell must be visible to
    // the owner.
    for (HexCell* c : s.Grid().GetVisibleCells(u.Location(), u.visibilityRange))
      EXPECT_TRUE(Sees(p, c)) << c->index;
    // Ordered again on purpose with the points used up. The refusal must leave both the unit and
    // the list of commands as they were.
    EXPECT_FALSE(u.MoveTo(target, false)) << "no points left";
    EXPECT_EQ(net.sent.size(), 1u) << "a refused order sends nothing";
    s.ExpectListsInStep();
    u.SetCurrentMovePoints(u.MovePoints());  // as the unit's own end of turn restores it
  }
  EXPECT_EQ(u.Location(), target);
  EXPECT_GE(turns, 2);
  // The straight distance is a lower bound, since the path may have to go around obstacles.
  EXPECT_GE(steps, distance);
  // The set holds each cell once. A walk of 5 steps touches 6 different cells, and stepping back
  // onto one of them would leave the set smaller.
  EXPECT_EQ(static_cast<int>(walked.size()), steps + 1) << "no cell walked twice";
  // The object in the scene has to end exactly on the target cell, not just the unit's record.
  EXPECT_EQ(u.MainObject().GetTransform().Position(), target->GetTransform().Position());
}

TEST(EndToEnd, RecordFormsOfTheLivePartyReadBackUnchanged) {
  Founded f(PartyModeEnum::Lan);
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  // A construction under way and a finished turn put real values into the records before they are
  // written.
  f.cities[0]->StartConstruction(s.Type(UnitTypeEnum::Warrior));
  s.EndOfTurn(s.P(0));

  // Texts are compared, not objects: written, read and written again, they must be identical. A
  // value that ToJson does not write is therefore not covered.
  const std::string partyText = s.party->ToJson();
  const std::shared_ptr<Party> party = Party::FromJson(Codec::ParseJson(partyText));
  ASSERT_NE(party, nullptr);
  EXPECT_EQ(party->players.size(), 2u);
  EXPECT_EQ(party->ToJson(), partyText);

  for (const auto& p : s.party->players) {
    const std::string text = p->ToJson(true);
    const std::shared_ptr<Player> back = Player::FromJson(Codec::ParseJson(text));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ToJson(true), text) << p->name;
  }
  for (City* c : f.cities) {
    const std::string text = c->ToJson();
    // The record is merged into the same live city it came from. Reading it needs the grid to find
    // the city's cells again.
    c->UpdateFromNet(NetCity::FromJson(Codec::ParseJson(text), s.Grid()));
    EXPECT_EQ(c->ToJson(), text) << "merging a city's own record changes nothing";
  }
  for (Unit* u : f.warriors) {
    const std::string text = u->ToJson();
    // A unit's record refers to more than cells, so reading it takes the party as well as the
    // grid.
    u->UpdateFromNet(NetUnit::FromJson(Codec::ParseJson(text), s.Grid(), *s.party));
    EXPECT_EQ(u->ToJson(), text) << "merging a unit's own record changes nothing";
  }
  s.ExpectListsInStep();
}

TEST(EndToEnd, TheSameSeedGivesTheSameMapAfterAGameWasPlayed) {
  std::string first;
  {
    // The first world is gone before the second is generated. Its map text is taken before the
    // turns are played, so the turns cannot alter the text, yet anything they leave behind in
    // shared state would show in the next map.
    Founded f;
    ASSERT_TRUE(f.Ready());
    first = f.s.MapText();
    for (int turn = 0; turn < 3; ++turn) f.s.EndOfTurn(f.s.P(0));
  }
  GameWorld again(SmallWorld(kSeed));
  ASSERT_TRUE(again.generated);
  EXPECT_EQ(again.MapText(), first);
  // Guards against a generator that ignores its seed, which would pass the comparison above.
  GameWorld other(SmallWorld(kSeed + 1));
  EXPECT_NE(other.MapText(), first) << "the seed matters";
}

TEST(EndToEnd, AStarvingCityIsRazedByItsOwnersTurn) {
  Founded f;
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  Player& p = s.P(0);
  HexCell* second = nullptr;
  // The second city keeps the player in the game and gives it a place for its next capital. The
  // site must be unowned and at least 4 cells from the first city.
  for (HexCell* c : s.InlandCells(1))
    if (!c->territory && s.Grid().Distance(c->coordinates, f.cities[0]->location->coordinates) >= 4) {
      second = c;
      break;
    }
  ASSERT_NE(second, nullptr);
  City& other = *s.Found(p, *second);
  City& capital = *f.cities[0];
  // The turn destroys this city, so the reference `capital` must not be used afterwards; only the
  // handle can tell that it is gone.
  Engine::Handle<City> gone(&capital);
  // Copied now, because the list disappears with the city.
  const std::vector<City::CellHandle> territory = capital.territory;
  // Far below anything one turn's harvest could fill, so the store is still negative when the turn
  // is worked out.
  capital.totalFood = -1000;

  s.EndOfTurn(p);
  EXPECT_FALSE(gone);
  ASSERT_EQ(p.cities.size(), 1u);
  EXPECT_EQ(p.capitalCity.Get(), &other);
  EXPECT_TRUE(other.isCapital);
  // The razed city must release every cell it held, or they would stay barred to later cities.
  for (const auto& t : territory) {
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->territory) << t->index;
    EXPECT_FALSE(t->city) << t->index;
  }
  EXPECT_FALSE(f.warriors[0]->cityHome) << "the razed city no longer supports its units";
  // Only one city is left, so the player's totals must equal that city's own figures.
  EXPECT_EQ(p.goldPerTurn, other.gold);
  EXPECT_EQ(p.searchPerTurn, other.search);
  EXPECT_EQ(s.party->players.size(), 2u);
  s.ExpectListsInStep();
  // A further turn shows that nothing still refers to the razed city.
  s.EndOfTurn(p);
  s.ExpectListsInStep();
}

TEST(EndToEnd, WalkingIntoSightOfAnotherCivilizationMeetsItOnce) {
  Founded f(PartyModeEnum::Lan);
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  Net::VDNClient net;
  Player& p = s.P(0);
  Player& q = s.P(1);
  // Set down out of sight of the other city, then step to where its border is in sight.
  HexCell* centre = f.cities[1]->location.Get();
  HexCell* seen = nullptr;
  HexCell* start = nullptr;
  // Looks for a free land cell near the city that has a free land neighbour exactly 3 cells from
  // the centre. The warrior steps from that neighbour, `start`, to the cell itself, `seen`.
  for (HexCell* c : s.Grid().GetCellsInRadius(centre, 2, 2)) {
    if (!s.IsLand(c) || c->territory) continue;
    for (HexCell* n : s.Grid().GetCellsInRadius(c, 1))
      if (s.IsLand(n) && !n->territory && s.Grid().Distance(n->coordinates, centre->coordinates) == 3)
        start = n;
    // `start` is null until the first match, so here it is always a neighbour of the current `c`.
    if (start) {
      seen = c;
      break;
    }
  }
  ASSERT_NE(seen, nullptr);
  Unit& u = *s.Place(UnitTypeEnum::Warrior, *start, p);
  // Placing the unit must not bring about the meeting yet, or the step below would prove nothing.
  ASSERT_EQ(p.GetDiplomacy(q)->Type(), DiplomacyTypeEnum::Unknown);
  // Drops whatever was sent while the world was set up, so that the list below holds the step
  // alone.
  net.sent.clear();
  u.Move({start, seen}, false, false);
  ASSERT_TRUE(s.engine.RunUntil([&] { return !u.isMoving; }, 5000));
  EXPECT_EQ(p.GetDiplomacy(q)->Type(), DiplomacyTypeEnum::None);
  EXPECT_EQ(p.GetDiplomacy(q), q.GetDiplomacy(p));
  std::vector<std::string> codes;
  for (const Net::SentCommand& c : net.sent) codes.push_back(c.code);
  // The whole list is compared, order included: the move first, then a single command for the
  // meeting. A meeting reported once from each side would add a third entry.
  EXPECT_EQ(codes, (std::vector<std::string>{"C20", "C39"}));
}

TEST(EndToEnd, CapturingTheLastCityEliminatesItsOwner) {
  Founded f;
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  Player& attacker = s.P(0);
  City& target = *f.cities[1];
  HexCell* centre = target.location.Get();
  // Copied before the capture, to compare with what the city holds afterwards.
  const std::vector<City::CellHandle> territory = target.territory;

  // The defenders are gone (combat's part), then the attacker's unit walks in and takes it.
  s.world->DestroyUnit(*f.warriors[1], false);
  // The city changes hands only later, so losing every unit must not yet remove the player. From
  // here on the two unit pointers in `f` must not be used.
  s.world->DestroyUnit(*f.settlers[1], false);
  s.engine.Frame();
  ASSERT_EQ(s.party->players.size(), 2u) << "the city still stands";
  HexCell* beside = nullptr;
  // Any cell of the city's land other than its centre will do; the last one in the list is taken.
  for (const auto& t : territory)
    if (t.Get() != centre) beside = t.Get();
  ASSERT_NE(beside, nullptr);
  Unit& taker = *s.Place(UnitTypeEnum::Warrior, *beside, attacker);
  // The unit goes in before the owner changes, so the new owner already has a unit in the centre
  // when the city becomes its own.
  taker.Move({beside, centre}, true, false);
  target.SetOwner(attacker, false);
  s.engine.Frame();

  EXPECT_EQ(target.player, &attacker);
  EXPECT_EQ(attacker.cities.size(), 2u);
  EXPECT_EQ(attacker.capitalCity.Get(), f.cities[0]) << "the attacker keeps its own capital";
  EXPECT_TRUE(target.isCapital) << "a captured capital keeps its bonuses";
  // The land moves as a whole: the same cells in the same order, each still pointing to the same
  // city.
  EXPECT_EQ(target.territory, territory);
  for (const auto& t : territory) EXPECT_EQ(t->territory.Get(), &target);
  EXPECT_EQ(centre->city.Get(), &target);
  EXPECT_TRUE(target.units.empty());
  // The beaten player has left the list, so only index 0 may be used from here on.
  ASSERT_EQ(s.party->players.size(), 1u) << "nothing was left to the defender";
  EXPECT_EQ(s.party->players[0].get(), &attacker);
  // The records shared with the removed player must go too, or the survivor would keep one about
  // nobody.
  EXPECT_TRUE(attacker.diplomacies.empty());
  int income = 0;
  for (const auto& h : attacker.cities) income += h->gold;
  EXPECT_EQ(attacker.goldPerTurn, income);
  s.ExpectListsInStep();

  // A full turn with the captured city shows that it works for its new owner.
  s.EndOfTurn(attacker);
  s.ExpectListsInStep();
}

TEST(EndToEnd, CapturingOneOfSeveralCitiesMovesTheCapital) {
  Founded f;
  ASSERT_TRUE(f.Ready());
  GameWorld& s = f.s;
  Player& attacker = s.P(0);
  Player& defender = s.P(1);
  // A second city of the defender, away from the first.
  HexCell* second = nullptr;
  // At least 4 cells from the first city and on unowned land, so that the two territories start
  // out separate.
  for (HexCell* c : s.InlandCells(1))
    if (!c->territory && s.Grid().Distance(c->coordinates, f.cities[1]->location->coordinates) >= 4) {
      second = c;
      break;
    }
  ASSERT_NE(second, nullptr);
  City& other = *s.Found(defender, *second);
  City& capital = *f.cities[1];
  // The owner is changed directly, without a fight or a unit walking in, because only the
  // bookkeeping of the two players is tested here.
  capital.SetOwner(attacker, false);
  s.engine.Frame();
  EXPECT_EQ(defender.capitalCity.Get(), &other);
  EXPECT_TRUE(other.isCapital);
  EXPECT_EQ(s.party->players.size(), 2u);
  EXPECT_TRUE(capital.units.empty()) << "the defender's units lose their home city";
  // The warrior itself survives and still belongs to the defender; it only has no home city any
  // more.
  EXPECT_FALSE(f.warriors[1]->cityHome);
  // Summed again over the cities that remain, so income still counted from the lost capital would
  // show as a difference.
  int income = 0;
  for (const auto& h : defender.cities) income += h->gold;
  EXPECT_EQ(defender.goldPerTurn, income);
  s.ExpectListsInStep();
  // Both sides play a turn, as the change affects the lists of the loser as well as those of the
  // winner.
  s.EndOfTurn(defender);
  s.EndOfTurn(attacker);
  s.ExpectListsInStep();
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
