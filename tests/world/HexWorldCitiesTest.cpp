/*
 * Founds and destroys cities on a small test world and checks what cells, players, neighbouring
 * cities, trade routes and the network hear of it. The city code under test is the HexWorldCities
 * base of TestController, whose overrides mostly just record what that code asks of the rest of
 * the scene. Scene replaces the test world's own city component with this controller, which puts
 * itself into the slots through which cities and the world find each other. Removed objects leave
 * only when the engine runs a frame, so tests call Frame before they look for leftovers.
 */
#include <gtest/gtest.h>

#include "engine/Mesh.h"
#include "engine/Renderers.h"
#include "model/cities/Spy.h"
#include "model/units/Unit.h"
#include "tests/support/TestWorld.h"
#include "model/hex/HexMetrics.h"
#include "world/HexWorldCities.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// The city side of the world controller, with the rest of the scene recorded.
class TestController : public Engine::Component,
                       public HexWorldCities,
                       public Hex::HexWorldSlot,
                       public CityProtocolSlot {
 public:
  // While this is set, a newly placed city is not announced, even in a network party.
  bool generating = false;
  // Scene requests go into calls and network messages into sent, so a test can clear or count one
  // without touching the other.
  std::vector<std::string> calls;
  std::vector<std::string> sent;
  std::vector<Unit*> destroyedUnits;
  std::vector<std::pair<Spy*, City*>> movedSpies;
  std::vector<Spy*> destroyedSpies;

  bool IsGenerating() const override { return generating; }
  // Does real work instead of recording, because the tests read the player's visibility by cell
  // index after a city is placed.
  void SetVisibility(const std::vector<Hex::HexCell*>& cells, Player& p, bool visible) override {
    for (Hex::HexCell* c : cells) p.visibility[static_cast<std::size_t>(c->index)] = visible;
  }
  void DestroyUnit(Unit& u, bool) override { destroyedUnits.push_back(&u); }
  void UpdateTerritory(City&) override { calls.push_back("UpdateTerritory"); }
  void AddCityToList(City&) override { calls.push_back("AddCityToList"); }
  void RemoveCityFromList(City&) override { calls.push_back("RemoveCityFromList"); }
  void CancelTacticsAimedAt(City&) override { calls.push_back("CancelTactics"); }
  void CheckIfPlayerIsEliminated(Player&) override { calls.push_back("CheckEliminated"); }

  // The protocol overrides keep a tag per message and drop the arguments; tests check which
  // messages went out and how often.
  void CreateCity(const City&) override { sent.push_back("C21"); }
  void UpdateCity(const City&) override { sent.push_back("C26"); }
  void DeleteCity(const City&) override { sent.push_back("delete"); }
  void SetCityOwner(const City&, const Player&) override { sent.push_back("C30"); }
  void MoveCity(const City&, const Hex::HexCell&) override { sent.push_back("C38"); }
  void MeetCivilization(const Player&, const Player&) override { sent.push_back("C39"); }

  int Count(const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
  }

 protected:
  // Spies are only noted here, neither removed nor moved, so a test sees the decision made for
  // each spy and not its effects.
  void DestroySpy(Spy& spy, bool) override { destroyedSpies.push_back(&spy); }
  void SendSpyToCity(Spy& spy, City& to) override { movedSpies.emplace_back(&spy, &to); }
  void RemoveTerritoryOutline(City&) override { calls.push_back("RemoveOutline"); }
  void ParkCarrier(Unit&) override { calls.push_back("ParkCarrier"); }
  void ReturnCarrier(Unit&) override { calls.push_back("ReturnCarrier"); }
  // Runs as the component is added, so the controller can be reached through all three slots
  // before a test places its first city.
  void OnCreate() override {
    Hex::HexWorldSlot::SetInstance(*this);
    CityWorldSlot::SetInstance(*this);
    CityProtocolSlot::SetInstance(this);
  }
  // Empties the slots again, so that the next test's world does not find a controller that is
  // gone.
  void OnDestroy() override {
    Hex::HexWorldSlot::ClearInstance(this);
    CityWorldSlot::ClearInstance(this);
    CityProtocolSlot::ClearInstance(this);
  }
};

struct Scene {
  TestWorld w{WorldOptions::Cities()};
  TestController* world = nullptr;
  Scene() {
    // The old city component must be gone before the new one registers. Destroy alone leaves it
    // until the frame ends, and its clean-up would then come after the controller had taken the
    // slots.
    w.cities->GetObject().Destroy();
    w.engine().Frame();
    world = &w.engine().CreateObject("HexWorld").AddComponent<TestController>();
  }
};

TEST(PlaceCity, TakesTheCentreAndItsFreeNeighbours) {
  Scene s;
  // Founded first, so that its ring already holds (4, 3), which is also a neighbour of the city
  // placed next at (3, 3).
  City* other = s.world->PlaceCity(*s.w.ai, 1, "Other", 5, 3);
  ASSERT_NE(other, nullptr);
  Engine::Object& resource = s.w.engine().CreateObject("Wheat");
  s.w.Cell(3, 3).resourceObj = Engine::ObjectHandle(resource);
  City* city = s.world->PlaceCity(*s.w.human, 1, "Mine", 3, 3);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->id, 1);
  // Ids are counted per player: the ai's city was founded earlier, yet the human's counter goes
  // from 0 to 1.
  EXPECT_EQ(s.w.human->cityId, 1);
  // Centre and six neighbours make 7 cells; (4, 3) is taken, which leaves 6.
  EXPECT_EQ(city->territory.size(), 6u) << "the neighbour held by the other city stays with it";
  EXPECT_EQ(s.w.Cell(4, 3).territory.Get(), other);
  EXPECT_EQ(s.w.Cell(3, 3).city.Get(), city);
  EXPECT_TRUE(s.w.human->visibility[static_cast<std::size_t>(s.w.Cell(2, 3).index)]);
  EXPECT_EQ(s.w.human->cities.size(), 1u);
  EXPECT_TRUE(city->isCapital);
  EXPECT_EQ(city->workingTerritory.size(), 2u);
  EXPECT_EQ(s.world->Count("AddCityToList"), 1) << "only the user's cities are listed";
  // The resource object is only marked for removal when the city is placed; its handle turns empty
  // after the frame.
  s.w.engine().Frame();
  EXPECT_FALSE(s.w.Cell(3, 3).resourceObj) << "the resource model makes room for the city";
  EXPECT_EQ(s.world->PlaceCity(*s.w.human, 1, "Nowhere", 40, 3), nullptr);
  EXPECT_EQ(s.world->PlaceCity(*s.w.human, 1, "Given", 10, 10, 77)->id, 77);
  EXPECT_EQ(s.w.human->cityId, 1) << "a given id leaves the counter";
}

TEST(PlaceCity, ACentreInsideAnotherCityIsGivenUp) {
  Scene s;
  City* other = s.world->PlaceCity(*s.w.ai, 3, "Other", 5, 3);
  ASSERT_EQ(s.w.Cell(4, 3).territory.Get(), other);
  City* city = s.world->PlaceCity(*s.w.human, 1, "Mine", 4, 3);
  EXPECT_EQ(s.w.Cell(4, 3).territory.Get(), city);
  // The older city had 7 cells and loses just the new centre. Unlike a contested neighbour, a
  // contested centre changes hands.
  EXPECT_EQ(other->territory.size(), 6u);
  // The lost cell must leave the worked list as well, or the old city would go on drawing yields
  // from land it does not hold.
  for (const auto& h : other->workingTerritory) EXPECT_NE(h.Get(), &s.w.Cell(4, 3));
  // One update over two placements: founding a local city does not ask for one, losing a cell
  // does.
  EXPECT_EQ(s.world->Count("UpdateTerritory"), 1);
}

TEST(PlaceCity, BarbariansFreeBuildingsAndGivenCells) {
  Scene s;
  City* camp = s.world->PlaceCity(*s.w.barbarians, 1, "Camp", 3, 3);
  // Barbarians take the centre alone, without the six neighbours.
  EXPECT_EQ(camp->territory.size(), 1u);

  auto free = Ability(CivilizationAbilityEnum::FreeBuilding);
  free->buildingType = B::Barracks;
  s.w.ai->abilities = {free};
  std::vector<Hex::HexCell*> territory = {&s.w.Cell(10, 10), &s.w.Cell(11, 10), &s.w.Cell(10, 11)};
  std::vector<Hex::HexCell*> worked = {&s.w.Cell(10, 10), &s.w.Cell(10, 11)};
  // Given lists replace the computed ones. The territory has three cells and not seven, and (11,
  // 10) is held but not worked, so the two lists must be kept apart and in the given order.
  City* city = s.world->PlaceCity(*s.w.ai, 2, "Gift", 10, 10, std::nullopt, &territory, &worked,
                                  CityManageEnum::Custom);
  EXPECT_TRUE(city->HasBuilding(B::Barracks));
  EXPECT_EQ(city->freeBuildings.size(), 1u);
  // The building comes from the ability, so it adds no upkeep.
  EXPECT_EQ(city->goldMaintenance, 0);
  EXPECT_EQ(city->territory.size(), 3u);
  ASSERT_EQ(city->workingTerritory.size(), 2u);
  EXPECT_EQ(city->workingTerritory[1].Get(), &s.w.Cell(10, 11));
}

TEST(PlaceCity, NetworkPartiesHearOfNewCities) {
  Scene s;
  s.w.party->mode = PartyModeEnum::Lan;
  s.world->PlaceCity(*s.w.human, 1, "A", 3, 3);
  EXPECT_EQ(std::count(s.world->sent.begin(), s.world->sent.end(), "C21"), 1);
  s.world->calls.clear();
  // The last argument marks the city as received from the network. It is not sent back, which
  // would echo it between the players, so the count of sent cities stays at 1.
  s.world->PlaceCity(*s.w.ai, 1, "B", 10, 10, 5, nullptr, nullptr, CityManageEnum::Balanced, true);
  EXPECT_EQ(std::count(s.world->sent.begin(), s.world->sent.end(), "C21"), 1);
  EXPECT_EQ(s.world->Count("UpdateTerritory"), 1) << "a received city draws its outline";
  s.world->generating = true;
  s.world->sent.clear();
  s.world->PlaceCity(*s.w.ai, 1, "C", 12, 3);
  EXPECT_TRUE(s.world->sent.empty());
}

TEST(PlaceFloatingCity, OwnCellOnlyWorkingTheSea) {
  Scene s;
  for (Hex::HexCell* c : s.w.grid().cells) s.w.SetWater(*c, HexBiomeEnum::DeepOcean);
  City* city = s.world->PlaceFloatingCity(*s.w.human, 4, "Ark", 6, 6);
  ASSERT_NE(city, nullptr);
  EXPECT_TRUE(city->isFloating);
  EXPECT_EQ(city->distanceToWater, 1);
  EXPECT_EQ(city->territory.size(), 1u);
  // A floating city works its own cell and the six around it, 7 in all, though its territory is
  // the one cell it stands on.
  EXPECT_EQ(city->workingTerritory.size(), 7u);
  EXPECT_EQ(city->manage, CityManageEnum::Balanced);
  EXPECT_TRUE(s.w.human->visibility[static_cast<std::size_t>(s.w.Cell(7, 6).index)]);
  EXPECT_GE(city->GetTransform().Position().y, 5.0f);
}

// As on land: no cell is held by two cities.
TEST(PlaceFloatingCity, ACellInsideAnotherCityIsGivenUp) {
  Scene s;
  for (Hex::HexCell* c : s.w.grid().cells) s.w.SetWater(*c, HexBiomeEnum::DeepOcean);
  // PlaceCity accepts deep ocean too, which gives the ark a ring to land in.
  City* other = s.world->PlaceCity(*s.w.ai, 3, "Other", 5, 3);
  Hex::HexCell& cell = s.w.Cell(4, 3);
  ASSERT_EQ(cell.territory.Get(), other);
  City* ark = s.world->PlaceFloatingCity(*s.w.human, 4, "Ark", 4, 3);
  ASSERT_NE(ark, nullptr);
  EXPECT_EQ(cell.territory.Get(), ark);
  EXPECT_EQ(other->territory.size(), 6u);
  for (const auto& h : other->territory) EXPECT_NE(h.Get(), &cell);
  for (const auto& h : other->workingTerritory) EXPECT_NE(h.Get(), &cell);
  EXPECT_EQ(s.world->Count("UpdateTerritory"), 1);
}

// The floating island is not the city's model: growing into a new stage, or the owner's
// new era, replaces the city model on it and leaves the island.
TEST(PlaceFloatingCity, TheIslandStaysWhileTheCityModelChanges) {
  Scene s;
  for (Hex::HexCell* c : s.w.grid().cells) s.w.SetWater(*c, HexBiomeEnum::DeepOcean);
  s.w.rules->floatingCityModel = "Island";
  // Empty templates are enough: the test looks only at the names and identity of the objects made
  // from them.
  for (const char* name : {"Island", "CitySmall", "CityMedium"})
    s.w.engine().RegisterTemplate(name, [](Engine::Object&) {});
  City* city = s.world->PlaceFloatingCity(*s.w.human, 3, "Ark", 6, 6);
  ASSERT_NE(city, nullptr);
  const Engine::Object* island = city->GetObject().FindChild("Island");
  ASSERT_NE(island, nullptr);
  ASSERT_TRUE(city->city3dObject);
  EXPECT_EQ(city->city3dObject->Name(), "CitySmall");
  EXPECT_EQ(city->city3dObject->Parent(), &city->GetObject());

  // Far more food than one step needs, yet a single turn adds only one citizen. Size 3 becomes 4,
  // which is where the small model gives way to the medium one.
  city->totalFood = 1000;
  city->DoEndOfTurn();
  ASSERT_EQ(city->size, 4);
  s.w.engine().Frame();
  // Compared by pointer: an island rebuilt under the same name would fail.
  EXPECT_EQ(city->GetObject().FindChild("Island"), island);
  ASSERT_TRUE(city->city3dObject);
  EXPECT_EQ(city->city3dObject->Name(), "CityMedium");
  EXPECT_EQ(city->GetObject().ChildCount(), 2u) << "the small model is gone";
}

TEST(DestroyCity, EveryListForgetsTheCity) {
  Scene s;
  s.w.party->mode = PartyModeEnum::Online;
  City* city = s.world->PlaceCity(*s.w.ai, 1, "Doomed", 3, 3);
  City* refuge = s.world->PlaceCity(*s.w.human, 1, "Refuge", 10, 10);
  // Farther from (3, 3) than the refuge at (10, 10), so the spy's move shows that distance decides
  // and not just ownership.
  City* far = s.world->PlaceCity(*s.w.human, 1, "Far", 14, 14);
  Unit& carrier = s.w.engine().CreateObject("Caravan").AddComponent<Unit>();
  carrier.player = s.w.ai;
  auto route = std::make_shared<TradeRoute>();
  route->unit = Engine::Handle<Unit>(carrier);
  route->fromCity.city = Engine::Handle<City>(*city);
  route->withCity.city = Engine::Handle<City>(*refuge);
  s.world->AddTradeRoute(route);
  auto homeless = std::make_shared<Spy>();
  // The barbarians own no city, so this spy has nowhere to go and is destroyed; the human's spy
  // has two cities to choose from.
  homeless->player = s.w.barbarians;
  auto traveller = std::make_shared<Spy>();
  traveller->player = s.w.human;
  city->spies = {homeless, traveller};
  // Drops the messages of the three foundings, so the later check sees only what the destruction
  // sends.
  s.world->sent.clear();

  s.world->DestroyCity(*city, false);
  EXPECT_TRUE(s.w.ai->cities.empty());
  EXPECT_FALSE(s.w.Cell(4, 3).territory);
  EXPECT_FALSE(s.w.Cell(3, 3).city);
  EXPECT_TRUE(refuge->tradeRoutes.empty());
  EXPECT_EQ(refuge->foodComm, 0);
  // The route ends with the city at its start, and its carrier is destroyed rather than sent back.
  EXPECT_EQ(s.world->destroyedUnits, std::vector<Unit*>{&carrier});
  EXPECT_EQ(s.world->destroyedSpies, std::vector<Spy*>{homeless.get()});
  ASSERT_EQ(s.world->movedSpies.size(), 1u);
  EXPECT_EQ(s.world->movedSpies[0].second, refuge) << "the nearest of the owner's cities";
  (void)far;
  EXPECT_EQ(s.world->sent, std::vector<std::string>{"delete"});
  EXPECT_EQ(s.world->Count("CancelTactics"), 1);
  EXPECT_EQ(s.world->Count("CheckEliminated"), 1);
  EXPECT_EQ(s.world->Count("RemoveOutline"), 1);
  s.w.engine().Frame();
  EXPECT_TRUE(s.w.engine().FindComponents<City>().size() == 2u);
}

TEST(TradeRoutes, AttachingAppliesTheBalancesAndDetachingTakesThemBack) {
  Scene s;
  City* a = s.world->PlaceCity(*s.w.human, 1, "A", 3, 3, std::nullopt, nullptr, nullptr, CityManageEnum::Custom);
  City* b = s.world->PlaceCity(*s.w.ai, 1, "B", 10, 10, std::nullopt, nullptr, nullptr, CityManageEnum::Custom);
  const int foodA = a->food, foodB = b->food;
  Unit& carrier = s.w.engine().CreateObject("Caravan").AddComponent<Unit>();
  carrier.player = s.w.human;
  auto route = std::make_shared<TradeRoute>();
  route->unit = Engine::Handle<Unit>(carrier);
  // Each side lists what it gives. A city's balance is what the partner gives minus what it gives
  // itself: for a, food 1 - 3 = -2, production 2 - 0 = 2 and gold 0 - 1 = -1, and for b the same
  // with opposite signs.
  route->fromCity.city = Engine::Handle<City>(*a);
  route->fromCity.food = 3;
  route->fromCity.gold = 1;
  route->fromCity.resources = {R::Wheat};
  route->withCity.city = Engine::Handle<City>(*b);
  route->withCity.food = 1;
  route->withCity.production = 2;
  route->withCity.resources = {R::Iron};

  s.world->AddTradeRoute(route);
  EXPECT_EQ(a->foodComm, -2);
  EXPECT_EQ(a->prodComm, 2);
  EXPECT_EQ(a->goldComm, -1);
  EXPECT_EQ(b->foodComm, 2);
  EXPECT_EQ(b->prodComm, -2);
  // The balance also goes into the city's running yield, so detaching must subtract exactly what
  // attaching added.
  EXPECT_EQ(a->food, foodA - 2);
  EXPECT_EQ(b->food, foodB + 2);
  // Resources cross over: each city gains what the other one lists.
  EXPECT_EQ(a->resourcesAvailable, std::vector<R>{R::Iron});
  EXPECT_EQ(b->resourcesAvailable, std::vector<R>{R::Wheat});
  EXPECT_EQ(carrier.currentAction, UnitActionEnum::Trade);
  EXPECT_EQ(s.world->Count("ParkCarrier"), 1);

  s.world->RemoveTradeRoute(route);
  s.world->RemoveTradeRoute(route);  // a second time changes nothing
  for (City* c : {a, b}) {
    EXPECT_TRUE(c->tradeRoutes.empty());
    EXPECT_EQ(c->foodComm, 0);
    EXPECT_EQ(c->prodComm, 0);
    EXPECT_EQ(c->goldComm, 0);
    EXPECT_TRUE(c->resourcesAvailable.empty());
  }
  EXPECT_EQ(a->food, foodA);
  EXPECT_EQ(carrier.currentAction, UnitActionEnum::None);

  auto orphan = std::make_shared<TradeRoute>();
  // Only one end is set. Attaching half a route would leave a city with a balance that has no
  // counterpart.
  orphan->fromCity.city = Engine::Handle<City>(*a);
  s.world->AddTradeRoute(orphan);
  EXPECT_TRUE(a->tradeRoutes.empty()) << "a route without its partner attaches nowhere";
}

// A template whose object draws a box of the given size at its origin, under its own scale.
void RegisterBox(Engine::Engine& engine, const std::string& name, Engine::Vec3 size, float scale = 1.0f) {
  engine.RegisterTemplate(name, [name, size, scale](Engine::Object& root) {
    root.GetTransform().SetLocalScale({scale, scale, scale});
    auto mesh = std::make_shared<Engine::Mesh>(name);
    mesh->SetBounds({{0, 0, 0}, size * 0.5f});
    root.AddComponent<Engine::MeshFilter>().SetSharedMesh(mesh);
    root.AddComponent<Engine::MeshRenderer>();
  });
}

TEST(CityShield, EnclosesTheModelAndReachesTwiceItsHeight) {
  struct Case {
    const char* what;
    // Empty means that no city template is registered, so the city has no model object to measure.
    std::optional<Engine::Vec3> model;
    Engine::Vec3 shield;
    float templateScale;
    float scale;
  };
  const float standIn = Hex::HexMetrics::innerRadius;  // a cell's inner circle over a 2-wide shield
  // The scale is the largest of model width / shield width, model depth / shield depth and twice
  // the model height / shield height. The wide model gives 10/2 = 5, 6/2 = 3 and 8/2 = 4, so 5;
  // the tall one gives 20/2 = 10; the deep one gives 12/4 = 3. With a template scale of 2 the
  // shield is drawn 2 wide and must grow five times, so its local scale becomes 10.
  const Case cases[] = {
      {"wide model", Engine::Vec3{10, 4, 6}, {2, 2, 2}, 1, 5.0f},
      {"tall model", Engine::Vec3{4, 10, 4}, {2, 2, 2}, 1, 10.0f},
      {"deep model, flat shield", Engine::Vec3{4, 1, 12}, {4, 1, 4}, 1, 3.0f},
      {"a shield template with a scale of its own", Engine::Vec3{10, 4, 6}, {1, 1, 1}, 2, 10.0f},
      {"no drawn model yet", std::nullopt, {2, 2, 2}, 1, standIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case, so the same template names can be registered again with other
    // sizes.
    Scene s;
    s.w.rules->cityShield = "Shield";
    RegisterBox(s.w.engine(), "Shield", c.shield, c.templateScale);
    if (c.model) RegisterBox(s.w.engine(), "CitySmall", *c.model);
    s.w.party->mode = PartyModeEnum::Lan;
    City* city = s.world->PlaceCity(*s.w.human, 1, "Walled", 3, 3);
    ASSERT_EQ(static_cast<bool>(city->city3dObject), c.model.has_value());
    s.world->sent.clear();
    s.world->PlaceCityShield(*city);
    ASSERT_TRUE(city->cityShield);
    EXPECT_EQ(city->cityShield->GetTransform().Parent(), &city->GetTransform());
    EXPECT_NEAR(city->cityShield->GetTransform().LocalScale().x, c.scale, 1e-4f);
    // The scale is the same on each axis, so the shield keeps its shape even when one side alone
    // decides.
    EXPECT_NEAR(city->cityShield->GetTransform().LocalScale().y, c.scale, 1e-4f);
    const Engine::Vec3 drawn = city->cityShield->GetComponent<Engine::MeshRenderer>()->WorldBounds().Size();
    // Without a model the shield has to cover the cell's inner circle, and there is no height to
    // reach.
    const Engine::Vec3 model = c.model.value_or(Engine::Vec3{2 * standIn, 0, 2 * standIn});
    EXPECT_GE(drawn.x + 1e-3f, model.x);
    EXPECT_GE(drawn.z + 1e-3f, model.z);
    EXPECT_GE(drawn.y + 1e-3f, 2 * model.y);
    EXPECT_TRUE(s.world->sent.empty()) << "the shield travels with the city's buildings";
  }
}

TEST(CityShield, AFloatingCityStandsFourHigherHoweverOftenTheShieldComesAndGoes) {
  Scene s;
  for (Hex::HexCell* c : s.w.grid().cells) s.w.SetWater(*c, HexBiomeEnum::DeepOcean);
  // No shield template is registered: a headless game's shield must protect all the same.
  City* city = s.world->PlaceFloatingCity(*s.w.human, 4, "Ark", 6, 6);
  // Taken before the first shield, so each round is measured against the same height and a small
  // drift would add up over the three rounds.
  const float bare = city->GetTransform().Position().y;
  const std::size_t children = city->GetObject().ChildCount();
  const BuildingType& shield = s.w.Building(B::CityShield);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Adding the building places the shield by itself. The extra call after it must not lift the
    // city again, to 8 above its bare height.
    city->AddBuilding(shield, false);
    ASSERT_TRUE(city->cityShield) << "fights read the shield's object";
    s.world->PlaceCityShield(*city);  // a second call leaves the one shield
    EXPECT_NEAR(city->GetTransform().Position().y, bare + 4.0f, 1e-4f);
    city->RemoveBuilding(shield, false);
    EXPECT_FALSE(city->cityShield);
    // The shield is already gone here, so the city must stay at its bare height and not sink by
    // another 4.
    s.world->DestroyCityShield(*city);
    EXPECT_NEAR(city->GetTransform().Position().y, bare, 1e-4f);
  }
  s.w.engine().Frame();
  EXPECT_EQ(city->GetObject().ChildCount(), children) << "every shield placed is gone";
}

TEST(CityJet, PlacedOnceAndTakenAwayByItsCounterpart) {
  Scene s;
  s.w.party->mode = PartyModeEnum::Lan;
  RegisterBox(s.w.engine(), "Jet", {1, 1, 1});
  BuildingType jet;
  jet.type = B::CityJet;
  jet.modelFile = "Jet";
  City* city = s.world->PlaceCity(*s.w.human, 1, "Port", 3, 3);
  const std::size_t children = city->GetObject().ChildCount();
  s.world->sent.clear();
  s.world->PlaceCityJet(*city, jet);
  ASSERT_TRUE(city->cityJet);
  // A copy of the handle, since the city's own is cleared on removal; this one still tells whether
  // the object itself is gone after the frame.
  const Engine::ObjectHandle first = city->cityJet;
  s.world->PlaceCityJet(*city, jet);
  EXPECT_EQ(city->cityJet, first) << "one jet per city";
  s.world->DestroyCityJet(*city);
  EXPECT_FALSE(city->cityJet);
  s.world->DestroyCityJet(*city);  // without a jet nothing happens
  s.w.engine().Frame();
  EXPECT_FALSE(first) << "the model went with it";
  // The count equals the one taken before the first call, so the second placement left no extra
  // model behind either.
  EXPECT_EQ(city->GetObject().ChildCount(), children);
  EXPECT_TRUE(s.world->sent.empty());
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
