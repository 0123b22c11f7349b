#include "model/services/ViewRefresh.h"
#include "model/party/Player.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/cities/City.h"
#include "model/party/Diplomacy.h"
#include "model/party/SceneSlots.h"
#include "model/units/Unit.h"
#include "tests/model/party/PartyTestSupport.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Game::testing {
namespace {

// The game scene's resource bar and map as the player's changes reach them: the bar
// listens for its view and counts the batches that found it stale.
struct RecordingScene : ResourceMapSlot {
  int barUpdates = 0;
  int shown = 0;
  // The counter is declared above this member, so it is already initialised when the listener that
  // captures this is registered.
  Engine::Registration bar = ViewRefresh::Listen(View::ResourceBar, [this] { ++barUpdates; });
  Engine::Registration map = ResourceMapSlot::Register(*this);
  void ShowResourceType(const ResourceType&) override { ++shown; }
  // Runs what was already waiting, so that leftovers don't mix with the first batch the test
  // causes.
  RecordingScene() { ViewRefresh::RunPending(); }
};

template <class Rec>
std::vector<int> Types(const std::vector<const Rec*>& list) {
  // Turns record pointers into their type numbers, which keeps the order of the list and gives
  // readable output when a comparison fails.
  std::vector<int> out;
  for (const Rec* r : list) out.push_back(static_cast<int>(r->type));
  return out;
}

class PlayerTest : public PartyTest {
 protected:
  void SetUp() override {
    // The base has to run first, because it installs the catalogue that Rules() reads and creates
    // the party that AddPlayer fills.
    PartyTest::SetUp();
    me = AddPlayer(1, "me");
    me->civilization = Rules().GetCivilization(CivilizationEnum::Greece);
  }
  std::shared_ptr<Player> me;
};

// ---- learning technologies ----

struct BuildingCase {
  const char* name;
  CivilizationEnum civilization;
  std::vector<B> before;         // availableBuildings before learning
  bool wonderBuiltElsewhere;     // another player holds the Pyramids
  T tech;
  std::vector<B> after;
};

TEST_F(PlayerTest, LearningATechnologyUpdatesTheBuildingsOnOffer) {
  // Masonry brings both Pyramids, a wonder replacing Granary, and Temple, Egypt's replacement for
  // Library. Egypt with Granary and Library, and the wonder built elsewhere, therefore loses both
  // and gains only Temple. New buildings go to the end: Library and Granary become Granary and
  // University after Philosophy.
  const BuildingCase cases[] = {
      {"a plain building is added", CivilizationEnum::Greece, {}, false, T::Pottery, {B::Granary}},
      {"a replaced building is removed", CivilizationEnum::Greece, {B::Library, B::Granary}, false, T::Philosophy,
       {B::Granary, B::University}},
      {"a wonder built elsewhere is not added, but what it replaces goes", CivilizationEnum::Greece, {B::Granary},
       true, T::Masonry, {}},
      {"a wonder nobody built is added", CivilizationEnum::Greece, {B::Granary}, false, T::Masonry, {B::Pyramids}},
      {"another civilization's building is skipped and replaces nothing", CivilizationEnum::Greece, {B::Library},
       true, T::Masonry, {B::Library}},
      {"the civilization's own building is added", CivilizationEnum::Egypt, {B::Granary, B::Library}, true,
       T::Masonry, {B::Temple}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the party between cases, since a rival holding the Pyramids from an earlier row
    // would still block the wonder.
    party->players.clear();
    auto p = AddPlayer(1, "me");
    p->civilization = Rules().GetCivilization(c.civilization);
    for (B b : c.before) p->availableBuildings.push_back(Rules().GetBuildingType(b));
    // The rival has to be in the party before the technology is learnt, as that is when the wonder
    // is looked up.
    if (c.wonderBuiltElsewhere) AddPlayer(2, "other")->uniqueBuildings.push_back(Rules().GetBuildingType(B::Pyramids));

    p->AddTechnology(Tech(c.tech));

    std::vector<int> want;
    for (B b : c.after) want.push_back(static_cast<int>(b));
    EXPECT_EQ(Types(p->availableBuildings), want);
  }
}

// Masonry's other building belongs to Egypt, so a Greek player who already holds the Pyramids is
// offered nothing at all.
TEST_F(PlayerTest, OwnWonderBlocksItToo) {
  me->uniqueBuildings.push_back(Rules().GetBuildingType(B::Pyramids));
  me->AddTechnology(Tech(T::Masonry));
  EXPECT_TRUE(me->availableBuildings.empty());
}

TEST_F(PlayerTest, LearningUnlocksUnitsResourcesAndImprovements) {
  me->availableUnits = {Rules().GetUnitType(U::Warrior), Rules().GetUnitType(U::Scout)};
  RecordingScene scene;
  const int& shown = scene.shown;
  // The map is told of a revealed resource only for the user's own player. The next test leaves
  // this out and expects no call.
  party->userPlayer = me;

  me->AddTechnology(Tech(T::Bronze_Working));

  EXPECT_EQ(Types(me->availableUnits),
            (std::vector<int>{ToInt(U::Warrior), ToInt(U::Scout), ToInt(U::Swordsman), ToInt(U::Spy)}));
  // Swordsman makes Warrior obsolete and Spy makes Scout obsolete. Both stay in availableUnits, as
  // obsolete types are listed in addition and not removed.
  EXPECT_EQ(Types(me->obsoleteUnits), (std::vector<int>{ToInt(U::Warrior), ToInt(U::Scout)}));
  EXPECT_EQ(Types(me->availableResources), (std::vector<int>{ToInt(ResourceTypeEnum::Iron)}));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(me->availableImprovements, (std::vector{TerrainImprovementTypeEnum::Mine}));
  EXPECT_EQ(me->availableUrbans, (std::vector{UrbanImprovementTypeEnum::Roads}));
}

// The technology brings Swordsman and Spy. With noSpy set the Spy is left out of the offer, but
// Scout, which upgrades to it, still becomes obsolete.
TEST_F(PlayerTest, WithoutSpiesTheSpyIsNotOfferedButWhatUpgradesToItIsObsolete) {
  party->noSpy = true;
  me->availableUnits = {Rules().GetUnitType(U::Scout)};
  RecordingScene scene;  // not the user's player
  const int& shown = scene.shown;
  me->AddTechnology(Tech(T::Bronze_Working));
  EXPECT_EQ(Types(me->availableUnits), (std::vector<int>{ToInt(U::Scout), ToInt(U::Swordsman)}));
  EXPECT_EQ(Types(me->obsoleteUnits), (std::vector<int>{ToInt(U::Scout)}));
  EXPECT_EQ(shown, 0);
}

TEST_F(PlayerTest, AnyLaterTypeOfTheUpgradeLineMakesATypeObsolete) {
  struct Case {
    const char* name;
    std::vector<U> available, obsolete;  // before learning
    std::vector<U> brought;              // by the technology learned
    std::vector<U> after;                // obsoleteUnits afterwards
  };
  // In the first row Musketeer is already available when Pikeman arrives, so the newcomer is
  // obsolete at once. In the second, Warrior leads to Musketeer through Swordsman, which the
  // player never had, so the whole line must be followed and not just the next step. In the third,
  // Warrior is already listed and must not be added again when Swordsman joins it.
  const Case cases[] = {
      {"a type learned after its upgrade is obsolete at once", {U::Musketeer}, {}, {U::Pikeman}, {U::Pikeman}},
      {"a skipped step does not keep the old type current", {U::Warrior}, {}, {U::Musketeer}, {U::Warrior}},
      {"the old type is listed once as its line moves on", {U::Warrior, U::Swordsman}, {U::Warrior}, {U::Musketeer},
       {U::Warrior, U::Swordsman}},
      {"a type of another line stays current", {U::Scout}, {}, {U::Pikeman}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    me->availableUnits.clear();
    me->obsoleteUnits.clear();
    // Each row learns Gunpowder, and a technology already known changes nothing, so without this
    // only the first row would have an effect.
    me->technologies.clear();
    for (U u : c.available) me->availableUnits.push_back(Rules().GetUnitType(u));
    for (U u : c.obsolete) me->obsoleteUnits.push_back(Rules().GetUnitType(u));
    TechnologyType tech;
    tech.type = T::Gunpowder;
    tech.era = EraEnum::Ancient;
    tech.units = c.brought;

    me->AddTechnology(tech);

    std::vector<int> want;
    for (U u : c.after) want.push_back(ToInt(u));
    EXPECT_EQ(Types(me->obsoleteUnits), want);
  }
}

// Pottery costs 20 and the score counts it once. A second count would give 40.
TEST_F(PlayerTest, LearningTwiceChangesNothing) {
  me->AddTechnology(Tech(T::Pottery));
  me->AddTechnology(Tech(T::Pottery));
  EXPECT_EQ(me->technologies.size(), 1u);
  EXPECT_EQ(me->availableBuildings.size(), 1u);
  EXPECT_EQ(me->researchScore, 20);
}

TEST_F(PlayerTest, LearningEndsTheResearchAndDropsKeptPoints) {
  // Pottery is being researched while Writing has 12 kept points. Learning Writing drops those
  // points but leaves the research alone, and only learning Pottery itself ends it.
  me->StartResearch(Tech(T::Pottery));
  me->techInProgress.Set(T::Writing, 12);
  me->AddTechnology(Tech(T::Writing));
  EXPECT_EQ(me->techInProgress.Find(T::Writing), nullptr);
  EXPECT_EQ(me->currentResearch, &Tech(T::Pottery));
  me->AddTechnology(Tech(T::Pottery));
  EXPECT_EQ(me->currentResearch, nullptr);
}

// Replaces the city's two update methods with counters, so that a test sees when the player calls
// them without any drawing or recalculation.
struct CountingCity : City {
  int refreshed = 0;
  int recomputed = 0;
  void Update3DCity() override { ++refreshed; }
  void UpdateNumbers() override { ++recomputed; }
};

TEST_F(PlayerTest, TheEraOnlyGoesForwardAndRefreshesCities) {
  CountingCity city;
  me->AddCity(city);
  struct Step {
    T tech;
    EraEnum era;
    int refreshed;
  };
  // The refreshed column is a running total, not a count for each step. Philosophy is a Classic
  // technology learnt in the Medieval era, so both the era and the total stay as they were. It is
  // also learnt without Writing: AddTechnology doesn't ask for the requirements.
  const Step steps[] = {
      {T::Pottery, EraEnum::Ancient, 0},      // same era
      {T::Theology, EraEnum::Medieval, 1},    // forward
      {T::Philosophy, EraEnum::Medieval, 1},  // an earlier era keeps Medieval
      {T::Military_Science, EraEnum::Renaissance, 2},
  };
  for (const auto& s : steps) {
    me->AddTechnology(Tech(s.tech));
    EXPECT_EQ(me->era, s.era) << ToInt(s.tech);
    EXPECT_EQ(city.refreshed, s.refreshed) << ToInt(s.tech);
  }
}

// The army size starts at 1 and each of these two technologies adds one. The research score is the
// sum of their costs, 300 + 400 = 700.
TEST_F(PlayerTest, ArmySizeAndResearchScore) {
  me->AddTechnology(Tech(T::Military_Science));
  EXPECT_EQ(me->maxArmySize, 2);
  me->AddTechnology(Tech(T::Telecommunication));
  EXPECT_EQ(me->maxArmySize, 3);
  EXPECT_EQ(me->researchScore, 700);
}

TEST_F(PlayerTest, TechnologiesToResearchNeedEveryRequirement) {
  // Asks afresh at each call, so the same lambda serves before and after learning.
  auto ready = [&] { return Types(me->GetTechnologiesToResearch()); };
  // Before anything is learnt, the six technologies without requirements are ready, in catalogue
  // order. Philosophy and Bronze_Working are missing.
  EXPECT_EQ(ready(), (std::vector<int>{ToInt(T::Pottery), ToInt(T::Writing), ToInt(T::Masonry),
                                       ToInt(T::Theology), ToInt(T::Military_Science), ToInt(T::Telecommunication)}));
  // Writing is all that Philosophy needs, while Bronze_Working needs Pottery as well. Writing
  // itself leaves the list once it is known.
  me->AddTechnology(Tech(T::Writing));
  auto now = ready();
  EXPECT_TRUE(std::count(now.begin(), now.end(), ToInt(T::Philosophy)));
  EXPECT_FALSE(std::count(now.begin(), now.end(), ToInt(T::Bronze_Working)));  // Pottery missing
  EXPECT_FALSE(std::count(now.begin(), now.end(), ToInt(T::Writing)));
}

// ---- research ----

TEST_F(PlayerTest, TimeToResearch) {
  struct Case {
    const char* name;
    int perTurn;
    int kept;           // kept points of Philosophy (cost 100), -1 for none
    bool current;       // Philosophy is the current research
    int searchPoints;
    int turns;
  };
  // The turns are the points still missing divided by the rate, rounded up. With 40 kept and 20 a
  // turn, (100 - 40) / 20 = 3. With 30 a turn and nothing saved, 100 / 30 rounds up to 4. Had the
  // current 90 points won over the kept 40, the third row would need one turn and not three. A
  // rate of zero or less gives -1, which is different from 0 for research whose points are already
  // complete.
  const Case cases[] = {
      {"no research rate", 0, -1, false, 0, -1},
      {"kept points count", 20, 40, false, 0, 3},
      {"kept points win over the current points", 20, 40, true, 90, 3},
      {"current points count", 30, -1, true, 10, 3},
      {"points of another research do not", 30, -1, false, 90, 4},
      {"an exact fit needs no extra turn", 25, -1, false, 0, 4},
      {"nothing left takes no turn", 10, -1, true, 100, 0},
      {"a falling rate never finishes", -5, -1, false, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    p.searchPerTurn = c.perTurn;
    // A kept value of -1 means that no entry is made at all, so the method has to fall back on the
    // current points.
    if (c.kept >= 0) p.techInProgress.Set(T::Philosophy, c.kept);
    if (c.current) p.currentResearch = &Tech(T::Philosophy);
    p.searchPoints = c.searchPoints;
    EXPECT_EQ(p.GetTimeToResearch(T::Philosophy), c.turns);
  }
}

TEST_F(PlayerTest, SwitchingResearchKeepsThePointsOfTheOneLeft) {
  RecordingScene scene;
  const int& barUpdates = scene.barUpdates;
  party->userPlayer = me;

  // One start a frame.
  me->StartResearch(Tech(T::Pottery));
  ViewRefresh::RunPending();
  // Sets points on Pottery directly. Starting Writing stores these 30 with Pottery and begins at
  // 0, as Writing has nothing kept.
  me->searchPoints = 30;
  me->StartResearch(Tech(T::Writing));
  ViewRefresh::RunPending();
  EXPECT_EQ(me->searchPoints, 0);
  me->StartResearch(Tech(T::Pottery));
  ViewRefresh::RunPending();
  // Going back to Pottery restores its 30 points and takes its entry out of the kept list. Only
  // Writing remains there, with the 0 points it had when it was left.
  EXPECT_EQ(me->searchPoints, 30);
  ASSERT_EQ(me->techInProgress.Size(), 1u);
  EXPECT_EQ(*me->techInProgress.Find(T::Writing), 0);
  me->StartResearch(Tech(T::Pottery));  // already current: nothing
  ViewRefresh::RunPending();
  EXPECT_EQ(me->techInProgress.Size(), 1u);
  // Three starts changed something and each was followed by a run of the pending refreshes.
  // Without those runs between them, several starts would fall into one batch and count once.
  EXPECT_EQ(barUpdates, 3);  // the no-op start refreshes nothing
}

TEST_F(PlayerTest, ResearchAlreadyKeptIsOverwrittenNotDuplicated) {
  // A received record can list the current research among the kept points.
  me->currentResearch = &Tech(T::Pottery);
  me->techInProgress.Set(T::Pottery, 5);
  // Differs from the kept 5 so that the result shows which value wins: the current 15 replaces it,
  // in a single entry.
  me->searchPoints = 15;
  me->StartResearch(Tech(T::Writing));
  ASSERT_EQ(me->techInProgress.Size(), 1u);
  EXPECT_EQ(*me->techInProgress.Find(T::Pottery), 15);
}

// Setting a technology again after removing it puts it at the end and not back in its old place,
// so Pottery comes after Masonry.
TEST(TechPoints, KeepInsertionOrder) {
  TechPoints points;
  points.Set(T::Writing, 1);
  points.Set(T::Pottery, 2);
  points.Set(T::Masonry, 3);
  points.Remove(T::Pottery);
  points.Set(T::Pottery, 4);
  std::vector<TechPoints::Entry> want{{T::Writing, 1}, {T::Masonry, 3}, {T::Pottery, 4}};
  EXPECT_EQ(std::vector<TechPoints::Entry>(points.begin(), points.end()), want);
}

// ---- cities, units, names, symbols ----

TEST_F(PlayerTest, CityNamesComeInOrderThenNewCity) {
  // Egypt has exactly two names, so the third call already runs past the end of the list.
  me->civilization = Rules().GetCivilization(CivilizationEnum::Egypt);
  EXPECT_EQ(me->GetNextCityName(), "Thebes");
  EXPECT_EQ(me->GetNextCityName(), "Memphis");
  EXPECT_EQ(me->GetNextCityName(), "New City");
  EXPECT_EQ(me->GetNextCityName(), "New City");
  // The fallback name isn't remembered here: lastCityName still holds the last name taken from the
  // list.
  EXPECT_EQ(me->lastCityName, "Memphis");

  // With no names at all, the first call already has to give the fallback.
  Player empty;
  empty.civilization = Rules().GetCivilization(CivilizationEnum::Greece);
  EXPECT_EQ(empty.GetNextCityName(), "New City");
  EXPECT_EQ(empty.GetNextCityName(), "New City");
}

TEST_F(PlayerTest, TheCapitalPassesToTheFirstRemainingCity) {
  CountingCity a, b, c;
  a.size = 3;
  a.gold = 4;
  a.search = 2;
  // The wider score counts territory cells. Only this city has any, so the score is 7 now and 0
  // once it is gone.
  a.territory.resize(7);
  b.size = 1;
  for (City* city : {static_cast<City*>(&a), static_cast<City*>(&b), static_cast<City*>(&c)}) me->AddCity(*city);
  // The first city added becomes the capital, and later ones leave it in place.
  EXPECT_EQ(me->capitalCity.Get(), &a);
  EXPECT_TRUE(a.isCapital);
  EXPECT_FALSE(b.isCapital);
  EXPECT_EQ(b.player, me.get());
  EXPECT_EQ(me->widerScore, 7);
  // The sum of the city sizes: 3 for a, 1 for b and nothing for c.
  EXPECT_EQ(me->biggerScore, 4);

  // The rates are set by hand, so the expected values show just what removing a city subtracts: 10
  // - 4 gold and 5 - 2 search.
  me->goldPerTurn = 10;
  me->searchPerTurn = 5;
  me->RemoveCity(a);
  EXPECT_EQ(me->capitalCity.Get(), &b);
  EXPECT_TRUE(b.isCapital);
  // The new capital has its numbers worked out again, once, because its standing has changed.
  EXPECT_EQ(b.recomputed, 1);
  EXPECT_EQ(me->cities.size(), 2u);
  EXPECT_EQ(me->goldPerTurn, 6);
  EXPECT_EQ(me->searchPerTurn, 3);
  EXPECT_EQ(me->widerScore, 0);
  EXPECT_EQ(me->biggerScore, 1);

  me->RemoveCity(c);  // not the capital
  EXPECT_EQ(me->capitalCity.Get(), &b);
  me->RemoveCity(b);
  // Removing the last city has to leave the capital handle empty, as there is no city left to take
  // over.
  EXPECT_FALSE(me->capitalCity);
  EXPECT_TRUE(me->cities.empty());
}

TEST_F(PlayerTest, UnitsCountInThePowerScore) {
  Unit a, b;
  a.power = 5;
  b.power = 8;
  me->AddUnit(a);
  me->AddUnit(b);
  EXPECT_EQ(a.player, me.get());
  EXPECT_EQ(me->powerScore, 13);
  me->RemoveUnit(a);
  EXPECT_EQ(me->powerScore, 8);
  ASSERT_EQ(me->units.size(), 1u);
  EXPECT_EQ(me->units[0].Get(), &b);
  // The unit is no longer in the list, so its power must not be subtracted again. That would leave
  // 8 - 5 = 3.
  me->RemoveUnit(a);
  EXPECT_EQ(me->powerScore, 8) << "a unit removed twice counts once";
  EXPECT_EQ(me->units.size(), 1u);
}

TEST_F(PlayerTest, UnitSymbolsAreTintedDarkerExceptFullChannels) {
  // The four channels cover the cases: a full 1 stays, 0.5 is halved to 0.25, 0 remains 0, and the
  // alpha of 0.8 is left as it is.
  me->color = Color{1, 0.5f, 0, 0.8f};
  // Has to come after the colour is set, since the tint is worked out from it.
  me->InitUnitSymbols();
  const auto& m = me->GetUnitSymbolMaterial(UnitSymbolEnum::Infantry);
  EXPECT_EQ(m.material, "Symbols/Infantry");
  EXPECT_EQ(m.color, (Color{1, 0.25f, 0, 0.8f}));
  // The catalogue defines a symbol for Infantry only, so asking for another one throws.
  EXPECT_THROW(me->GetUnitSymbolMaterial(UnitSymbolEnum::Spy), std::out_of_range);
}

TEST_F(PlayerTest, ResetClearsTheGameButKeepsWhoThePlayerIs) {
  // The fields set here fall into two groups. Control, status, abilities and the power score must
  // survive the reset, as must the id and device id from SetUp, while the rest must return to
  // their starting values. Each gets a value other than the default so that a missed field shows
  // up.
  me->control = PlayerControlEnum::AI;
  me->status = PlayerStatusEnum::Ready;
  me->abilities.push_back(std::make_shared<CivilizationAbility>());
  me->powerScore = 9;
  me->gold = 300;
  me->name = "Pericles";
  me->era = EraEnum::Medieval;
  me->color = Color{1, 0, 0, 1};
  me->moonBuildings[3] = Rules().GetBuildingType(B::Granary);
  // Also fills the buildings on offer with Granary, so that the check for an empty list after the
  // reset has something to detect.
  me->AddTechnology(Tech(T::Pottery));
  me->StartResearch(Tech(T::Writing));
  me->diplomacies.push_back(std::make_shared<Diplomacy>());

  me->Reset();

  EXPECT_EQ(me->id, 1);
  EXPECT_EQ(me->deviceId, "me");
  EXPECT_EQ(me->control, PlayerControlEnum::AI);
  EXPECT_EQ(me->status, PlayerStatusEnum::Ready);
  EXPECT_EQ(me->abilities.size(), 1u);
  EXPECT_EQ(me->powerScore, 9);
  // The civilization goes back to the catalogue's None record and not to a null pointer, so the
  // catalogue must contain that record.
  EXPECT_EQ(me->civilization, Rules().GetCivilization(CivilizationEnum::None));
  EXPECT_EQ(me->gold, 0);
  EXPECT_TRUE(me->name.empty());
  EXPECT_EQ(me->era, EraEnum::Ancient);
  EXPECT_EQ(me->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(me->moonBuildings[3], nullptr);
  EXPECT_TRUE(me->technologies.empty());
  EXPECT_TRUE(me->availableBuildings.empty());
  EXPECT_EQ(me->currentResearch, nullptr);
  EXPECT_TRUE(me->diplomacies.empty());
}

TEST_F(PlayerTest, GetDiplomacyFindsEitherSide) {
  auto other = AddPlayer(2, "other");
  auto third = AddPlayer(3, "third");
  auto withOther = std::make_shared<Diplomacy>();
  // The player stands second in this record and first in the next, so the lookup has to check both
  // sides.
  withOther->player1 = other;
  withOther->player2 = me;
  auto withThird = std::make_shared<Diplomacy>();
  withThird->player1 = me;
  withThird->player2 = third;
  me->diplomacies = {withOther, withThird};
  EXPECT_EQ(me->GetDiplomacy(*third), withThird);
  EXPECT_EQ(me->GetDiplomacy(*other), withOther);
  EXPECT_EQ(me->GetDiplomacy(*me), withOther);  // every record names the player itself
  // A player named in no record gives null, so callers have to be ready for a missing diplomacy.
  Player stranger;
  EXPECT_EQ(me->GetDiplomacy(stranger), nullptr);
}

// ---- JSON ----

TEST_F(PlayerTest, ShortFormGoldenTextAndReadBack) {
  me->name = "O'Brien";
  me->control = PlayerControlEnum::AI;
  me->status = PlayerStatusEnum::Playing;
  me->gold = 500;  // not in the short form
  auto ability = std::make_shared<CivilizationAbility>();
  ability->ability = CivilizationAbilityEnum::CityBonus;
  ability->gold = 2;
  me->abilities.push_back(ability);

  const std::string json = me->ToJson(false);
  // Everything before the abilities is compared as exact text, which fixes the order of the keys,
  // the enums written as numbers and the escaped apostrophe in the name. A deliberate change of
  // format has to change this text too.
  EXPECT_EQ(json.substr(0, json.find(",'abilities'")),
            "{'id':1,'deviceId':'me','name':'O\\'Brien','control':1,'status':4,'civilization':11");
  EXPECT_EQ(json.substr(json.find("'abilities':")), "'abilities':[" + ability->ToJson() + "]}");

  auto back = Player::FromJson(Parse(json));
  EXPECT_EQ(back->id, 1);
  EXPECT_EQ(back->deviceId, "me");
  EXPECT_EQ(back->name, "O'Brien");
  EXPECT_EQ(back->control, PlayerControlEnum::AI);
  EXPECT_EQ(back->status, PlayerStatusEnum::Playing);
  EXPECT_EQ(back->civilization, me->civilization);
  // The gold set above is left out of the short form, so the player that is read has the default
  // and not 500.
  EXPECT_EQ(back->gold, 0);
  ASSERT_EQ(back->abilities.size(), 1u);
  // Reading builds a new ability object, so it is compared by content and not by pointer.
  EXPECT_TRUE(back->abilities[0]->IsEqual(*ability));
}

TEST_F(PlayerTest, ShortFormWithoutAbilitiesHasAnEmptyArray) {
  Player p;
  // An untouched player writes all its keys, with an empty array for the abilities and not a
  // missing key.
  EXPECT_EQ(p.ToJson(false), "{'id':0,'deviceId':'','name':'','control':0,'status':0,'civilization':0,'abilities':[]}");
}

TEST_F(PlayerTest, ReaderSkipsUnknownKeysAndRefusesWrongKinds) {
  // The unknown keys stand before and after id and include a nested object, so the reader must
  // skip whole values and still pick up the 7.
  auto p = Player::FromJson(Parse("{'colour':'red','id':7,'extra':{'a':[1,2]}}"));
  EXPECT_EQ(p->id, 7);
  EXPECT_EQ(p->name, "");
  // A key absent from the record leaves the field at its default, and for the army size that is 1
  // and not 0.
  EXPECT_EQ(p->maxArmySize, 1);
  // Unlike unknown keys, a known key with the wrong kind of value is an error: text for a number,
  // text for an array, and an array in place of the whole record.
  EXPECT_THROW(Player::FromJson(Parse("{'id':'seven'}")), Codec::JsonError);
  EXPECT_THROW(Player::FromJson(Parse("{'abilities':'none'}")), Codec::JsonError);
  EXPECT_THROW(Player::FromJson(Parse("[1]")), Codec::JsonError);
}

}  // namespace
}  // namespace Kelvarin::Game::testing
