#pragma once
// The tests' one headless world of the model: a map of `columns` by `rows` cells of one
// ground in a scene of its own, a hand-made rules catalogue (so no shipped number
// matters), a party, and stand-ins for the scene and the protocol client that record what
// units, cities and fights ask of them. The options say which of those a test needs and
// why; the presets below are the usual sets. It reaches nothing above the model: the
// generated and drawn worlds build on it in GameWorld.h and DrawnWorld.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "model/cities/City.h"
#include "model/cities/CitySlots.h"
#include "model/cities/TradeRoute.h"
#include "model/combat/CombatSlots.h"
#include "model/combat/CombatInfo.h"
#include "model/combat/CombatResolution.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/NetUnit.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/units/UnitSlots.h"
#include "tests/model/hex/HexTestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {

using B = BuildingTypeEnum;
using R = ResourceTypeEnum;
using I = TerrainImprovementTypeEnum;
using U = UnitTypeEnum;
using Hex::HexBiomeEnum;
using Hex::HexCell;

// ---------------------------------------------------------------------------------------
// The rules catalogues.

// Biome move costs of the movement catalogue.
inline int TestMoveCost(HexBiomeEnum b) {
  switch (b) {
    case HexBiomeEnum::Forest:
    case HexBiomeEnum::Jungle:
    case HexBiomeEnum::Marsh:
      return 20;
    case HexBiomeEnum::Mountain:
      return 30;
    default:
      return 10;
  }
}

// For what units walk, board and fly: move costs by biome, roads, transports and
// aircraft, the relations a move looks at.
inline std::shared_ptr<GameData> MovementRules() {
  auto data = std::make_shared<GameData>();
  data->unitTypes.reserve(16);
  for (int b = 0; b <= 12; ++b) {
    TerrainResources r;
    r.biome = static_cast<HexBiomeEnum>(b);
    r.moveCost = TestMoveCost(r.biome);
    data->terrainResources.push_back(r);
  }
  for (auto d : {DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::None, DiplomacyTypeEnum::Friend,
                 DiplomacyTypeEnum::Ally, DiplomacyTypeEnum::War}) {
    DiplomacyType t;
    t.type = d;
    data->diplomacyTypes.push_back(t);
  }
  for (auto [key, reduce] : {std::pair{UrbanImprovementTypeEnum::Roads, 2},
                             {UrbanImprovementTypeEnum::Railroads, 3},
                             {UrbanImprovementTypeEnum::MagneticRoads, 0}}) {
    UrbanImprovementType u;
    u.type = key;
    u.moveCostReduce = reduce;
    data->urbanImprovementTypes.push_back(u);
  }
  for (auto tech : {TechnologyTypeEnum::Optics, TechnologyTypeEnum::Astronomy}) {
    TechnologyType t;
    t.type = tech;
    data->technologies.push_back(t);
  }
  TerrainImprovementType farm;
  farm.type = TerrainImprovementTypeEnum::Farm;
  data->terrainImprovementTypes.push_back(farm);

  auto type = [&](UnitTypeEnum key, UnitDimensionEnum dim, int power, int movePoints) -> UnitType& {
    UnitType t;
    t.type = key;
    t.dimension = dim;
    t.power = power;
    t.defense = 1;
    t.movePoints = movePoints;
    t.hitPoints = 10;
    t.visibilityRange = 1;
    t.moveSpeed = 2.0f;
    data->unitTypes.push_back(std::move(t));
    return data->unitTypes.back();
  };
  type(U::Warrior, UnitDimensionEnum::Land, 2, 20).category = UnitCategoryEnum::Infantry;
  type(U::Worker, UnitDimensionEnum::Land, 0, 20).category = UnitCategoryEnum::Civilian;
  type(U::DroneWorker, UnitDimensionEnum::Land, 0, 20);
  UnitType& trireme = type(U::Trireme, UnitDimensionEnum::Naval, 1, 30);
  trireme.transportCapacity = 2;
  trireme.transportUnitDimensions = {UnitDimensionEnum::Land};
  UnitType& carrier = type(U::Carrier, UnitDimensionEnum::Naval, 1, 30);
  carrier.transportCapacity = 8;
  carrier.transportUnitDimensions = {UnitDimensionEnum::Air};
  type(U::Fighter, UnitDimensionEnum::Air, 4, 60).attackRange = 6;
  type(U::GuidedMissile, UnitDimensionEnum::Air, 8, 60).attackRange = 6;
  return data;
}

// For what cities grow, make and build: eras and their city sizes, buildings with their
// requirements, the units a city makes, improvements and resources with their yields.
inline std::shared_ptr<GameData> CityRules() {
  auto data = std::make_shared<GameData>();
  Era ancient;
  ancient.era = EraEnum::Ancient;
  ancient.citySizes = {{0, "", "CitySmall"}, {4, "", "CityMedium"}, {8, "", "CityLarge"}};
  data->eras.push_back(ancient);

  auto building = [&](B type, int cost = 40) -> BuildingType& {
    BuildingType b;
    b.type = type;
    b.constructionCost = cost;
    data->buildingTypes.push_back(b);
    return data->buildingTypes.back();
  };
  data->buildingTypes.reserve(64);
  building(B::Granary);
  building(B::Library).search = 1;
  building(B::Market).gold = 1;
  building(B::Aqueduct);
  building(B::Hammam);
  building(B::MedicalLab);
  building(B::Harbor);
  building(B::Workshop);
  building(B::Ironworks);
  building(B::GlobeTheatre);
  building(B::Forge);
  building(B::Lighthouse);
  building(B::Observatory);
  building(B::Wealth, 0);
  building(B::Science, 0);
  building(B::Temple).happy = 1;
  building(B::Walls).defense = 8;
  building(B::Barracks).maintenanceCost = 2;
  BuildingType& colosseum = building(B::Colosseum);
  colosseum.happy = 50;
  colosseum.happyIsPercent = true;
  BuildingType& university = building(B::University);
  university.buildingRequired = B::Library;
  BuildingType& pyramids = building(B::Pyramids, 100);
  pyramids.isUniqueInWorld = true;
  BuildingType& epic = building(B::NationalEpic, 60);
  epic.isUniqueInCivilization = true;
  BuildingType& stable = building(B::Stable);
  stable.resourceRequired = {R::Horse, R::Meat};
  BuildingType& mint = building(B::Mint);
  mint.improvementRequired = I::Mine;
  BuildingType& shield = building(B::CityShield);
  shield.constructionCost = 80;
  BuildingType& lab = building(B::LunarLab);
  lab.onlyOnMoon = true;
  lab.energyRequired = 5;
  BuildingType& habitat = building(B::LunarHabitat);
  habitat.onlyOnMoon = true;
  BuildingType& module = building(B::EnergyModule);
  module.onlyOnMoon = true;
  module.energy = 4;
  module.energyRequired = 1;
  BuildingType& kremlin = building(B::Kremlin);
  kremlin.isUniqueInWorld = true;
  BuildingType& castle = building(B::Castle);
  castle.replaceBuilding = B::Walls;
  castle.defense = 12;
  BuildingType& arsenal = building(B::Armory);
  arsenal.buildingRequired = B::Walls;

  auto unit = [&](U type, UnitDimensionEnum dim, int cost = 30) -> UnitType& {
    UnitType u;
    u.type = type;
    u.dimension = dim;
    u.constructionCost = cost;
    u.category = UnitCategoryEnum::Infantry;
    data->unitTypes.push_back(u);
    return data->unitTypes.back();
  };
  data->unitTypes.reserve(16);
  unit(U::Warrior, UnitDimensionEnum::Land).combatType = UnitCombatTypeEnum::Melee;
  unit(U::Archer, UnitDimensionEnum::Land).combatType = UnitCombatTypeEnum::Ranged;
  unit(U::Spy, UnitDimensionEnum::Land).category = UnitCategoryEnum::Civilian;
  unit(U::Galley, UnitDimensionEnum::Naval);
  UnitType& riverBoat = unit(U::Trireme, UnitDimensionEnum::Naval);
  riverBoat.abilities.push_back(std::make_shared<UnitAbility>());
  riverBoat.abilities.back()->type = UnitAbilityTypeEnum::CanMoveOnRiver;
  unit(U::Barbarian, UnitDimensionEnum::Land);
  unit(U::Spearman, UnitDimensionEnum::Land);
  unit(U::Pikeman, UnitDimensionEnum::Land);
  unit(U::NuclearMissile, UnitDimensionEnum::Air);
  unit(U::Swordsman, UnitDimensionEnum::Land).resourceRequired = R::Iron;
  unit(U::Knight, UnitDimensionEnum::Land).buildingRequired = B::Pyramids;

  auto improvement = [&](I type, int food, int prod, int gold) {
    TerrainImprovementType t;
    t.type = type;
    t.food = food;
    t.production = prod;
    t.gold = gold;
    data->terrainImprovementTypes.push_back(t);
  };
  improvement(I::Farm, 1, 0, 0);
  improvement(I::Mine, 0, 2, 0);
  improvement(I::Pasture, 0, 1, 0);
  improvement(I::TradingPost, 0, 0, 1);
  improvement(I::OffshorePlatform, 0, 2, 0);
  improvement(I::FishingBoat, 1, 0, 0);
  improvement(I::OilWell, 0, 2, 0);

  auto resource = [&](R type, std::vector<TerrainImprovementType> imps) {
    ResourceType r;
    r.type = type;
    r.improvements = std::move(imps);
    data->resourceTypes.push_back(r);
  };
  TerrainImprovementType mineBonus;
  mineBonus.type = I::Mine;
  mineBonus.production = 1;
  mineBonus.gold = 2;
  TerrainImprovementType boatBonus;
  boatBonus.type = I::FishingBoat;
  boatBonus.food = 2;
  TerrainImprovementType pastureBonus;
  pastureBonus.type = I::Pasture;
  resource(R::Iron, {mineBonus});
  resource(R::Fish, {boatBonus});
  resource(R::Horse, {pastureBonus});
  resource(R::Wheat, {});
  resource(R::Oil, {});

  auto terrain = [&](HexBiomeEnum biome, std::vector<I> imps) {
    TerrainResources t;
    t.biome = biome;
    t.improvementTypes = std::move(imps);
    data->terrainResources.push_back(t);
  };
  terrain(HexBiomeEnum::Grassland, {I::Farm, I::TradingPost});
  terrain(HexBiomeEnum::Plain, {I::Farm, I::Mine});
  terrain(HexBiomeEnum::Ocean, {I::OffshorePlatform, I::OilWell});
  terrain(HexBiomeEnum::Mountain, {I::Mine});

  for (DiplomacyTypeEnum d : {DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::None,
                              DiplomacyTypeEnum::War, DiplomacyTypeEnum::Ally}) {
    DiplomacyType t;
    t.type = d;
    data->diplomacyTypes.push_back(t);
  }
  return data;
}

inline std::shared_ptr<CivilizationAbility> Ability(CivilizationAbilityEnum kind) {
  auto a = std::make_shared<CivilizationAbility>();
  a->ability = kind;
  return a;
}

// ---------------------------------------------------------------------------------------
// The stand-ins that record.

// What units ask of the scene: cells revealed (and set in the player's visibility), boat
// changes, army badges, list rows.
class UnitRecorder : public Engine::Component, public UnitWorldSlot {
 public:
  std::vector<std::vector<HexCell*>> revealed;  // one entry per SetVisibility call
  std::vector<std::string> calls;               // boat changes, army badges, list rows

  void SetVisibility(const std::vector<HexCell*>& cells, Player& player, bool visible) override {
    revealed.push_back(cells);
    for (HexCell* c : cells)
      if (static_cast<std::size_t>(c->index) < player.visibility.size())
        player.visibility[static_cast<std::size_t>(c->index)] = visible;
  }
  void TransformLandUnitInBoat(Unit& u) override { calls.push_back("boat " + std::to_string(u.id)); }
  void RevertLandUnitFromBoat(Unit& u) override { calls.push_back("land " + std::to_string(u.id)); }
  void UpdateArmySymbol(Unit& u) override { calls.push_back("army " + std::to_string(u.id)); }
  void AddPlayerToList(Player& p) override { calls.push_back("list " + std::to_string(p.id)); }
  void ClearTargetCells() override { calls.push_back("clear targets"); }

 protected:
  void OnCreate() override { UnitWorldSlot::SetInstance(*this); }
  void OnDestroy() override { UnitWorldSlot::ClearInstance(this); }
};

// What cities ask of the scene, and the protocol commands they send (with the city
// records sent with them). It answers the scene's generating question too.
class CityRecorder : public Engine::Component,
                     public Hex::HexWorldSlot,
                     public CityWorldSlot,
                     public CityProtocolSlot {
 public:
  bool generating = false;
  std::vector<std::string> calls;
  std::vector<std::pair<const UnitType*, Player*>> placedUnits;
  std::vector<City*> placedSpies;
  std::vector<std::shared_ptr<TradeRoute>> removedRoutes;
  std::vector<Unit*> destroyedUnits;
  std::vector<NotificationTypeEnum> notifications;
  std::vector<Player*> eliminationChecks;
  std::vector<Player*> listedPlayers;
  std::vector<std::string> sent;        // protocol commands
  std::vector<std::string> sentCities;  // the city records sent with them

  bool IsGenerating() const override { return generating; }

  Unit* PlaceUnit(const UnitType& type, int, int, Player& owner, std::optional<int>, bool) override {
    placedUnits.emplace_back(&type, &owner);
    return nullptr;
  }
  Spy* PlaceSpy(City& city, Player&, std::optional<int>, bool) override {
    placedSpies.push_back(&city);
    return nullptr;
  }
  void DestroyUnit(Unit& unit, bool) override { destroyedUnits.push_back(&unit); }
  void AddTradeRoute(const std::shared_ptr<TradeRoute>& route) override {
    calls.push_back("AddTradeRoute");
    for (TradeCity* side : {&route->fromCity, &route->withCity})
      if (City* c = side->city.Get()) c->tradeRoutes.push_back(route);
  }
  void RemoveTradeRoute(const std::shared_ptr<TradeRoute>& route) override {
    removedRoutes.push_back(route);
    for (TradeCity* side : {&route->fromCity, &route->withCity})
      if (City* c = side->city.Get()) std::erase(c->tradeRoutes, route);
  }
  void CheckIfPlayerIsEliminated(Player& p) override { eliminationChecks.push_back(&p); }
  void SetVisibility(const std::vector<HexCell*>& cells, Player& p, bool visible) override {
    for (HexCell* c : cells)
      if (static_cast<std::size_t>(c->index) < p.visibility.size()) p.visibility[c->index] = visible;
  }
  void SendNotification(NotificationTypeEnum type, HexCell*, Player*, Player*, BuildingTypeEnum,
                        TechnologyTypeEnum, UnitTypeEnum) override {
    notifications.push_back(type);
  }
  void PlaceCityShield(City&) override { calls.push_back("PlaceCityShield"); }
  void DestroyCityShield(City&) override { calls.push_back("DestroyCityShield"); }
  void PlaceCityJet(City&, const BuildingType&) override { calls.push_back("PlaceCityJet"); }
  void SetUnitShown(Unit&, bool shown) override { calls.push_back(shown ? "ShowUnit" : "HideUnit"); }
  void EmergencyDefence(City&) override { calls.push_back("EmergencyDefence"); }
  void CancelTacticsAimedAt(City&) override { calls.push_back("CancelTactics"); }
  void UpdateTerritory(City&) override { calls.push_back("UpdateTerritory"); }
  void AddCityToList(City&) override { calls.push_back("AddCityToList"); }
  void RemoveCityFromList(City&) override { calls.push_back("RemoveCityFromList"); }
  void AddPlayerToList(Player& p) override { listedPlayers.push_back(&p); }
  void AddMoonBuilding(const BuildingType&, int slot) override {
    calls.push_back("AddMoonBuilding " + std::to_string(slot));
  }

  void CreateCity(const City& c) override { Send("C21", c); }
  void UpdateCity(const City& c) override { Send("C26", c); }
  void DeleteCity(const City& c) override { Send("C22city", c); }
  void SetCityOwner(const City& c, const Player&) override { Send("C30", c); }
  void MoveCity(const City& c, const HexCell&) override { Send("C38", c); }
  void MeetCivilization(const Player&, const Player&) override { sent.push_back("C39"); }

  int Count(const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
  }
  int Sent(const std::string& code) const {
    return static_cast<int>(std::count(sent.begin(), sent.end(), code));
  }

 protected:
  void OnCreate() override {
    Hex::HexWorldSlot::SetInstance(*this);
    CityWorldSlot::SetInstance(*this);
    CityProtocolSlot::SetInstance(this);
  }
  void OnDestroy() override {
    Hex::HexWorldSlot::ClearInstance(this);
    CityWorldSlot::ClearInstance(this);
    CityProtocolSlot::ClearInstance(this);
  }

 private:
  void Send(const std::string& code, const City& c) {
    sent.push_back(code);
    sentCities.push_back(c.ToJson());
  }
};

// What a fight asks of the map: destroyed units and cities (destroyed for real, so the
// fight sees them go), notifications, villages taken.
class FightRecorder : public Engine::Component, public CombatWorldSlot {
 public:
  std::vector<std::string> calls;

  void DestroyUnit(Unit& u, bool fromNet) override {
    calls.push_back("destroy unit " + std::to_string(u.id) + (fromNet ? " net" : ""));
    u.SetCurrentHitPoints(0);
    u.Destroy();
  }
  void DestroyCity(City& c, bool fromNet) override {
    calls.push_back("destroy city " + std::to_string(c.id) + (fromNet ? " net" : ""));
    if (HexCell* cell = c.location.Get()) cell->SetCity(nullptr);
    c.GetObject().Destroy();
  }
  void SendNotification(NotificationTypeEnum type, HexCell* cell, Player* p1, Player* p2,
                        BuildingTypeEnum, TechnologyTypeEnum, UnitTypeEnum) override {
    calls.push_back("notify " + std::to_string(static_cast<int>(type)) + " at " +
                    std::to_string(cell ? cell->index : -1) + " from " +
                    std::to_string(p1 ? p1->id : 0) + " to " + std::to_string(p2 ? p2->id : 0));
  }
  void TakeVillage(City& village, Unit& unit) override {
    calls.push_back("village " + std::to_string(village.id) + " by " + std::to_string(unit.id));
  }

 protected:
  void OnCreate() override { CombatWorldSlot::SetInstance(*this); }
  void OnDestroy() override { CombatWorldSlot::ClearInstance(this); }
};

// The protocol client as units see it; made by the tests that look at what is sent.
class RecordingProtocol : public UnitProtocolSlot {
 public:
  struct Move {
    int unitId;
    std::vector<HexCell*> path;
  };
  std::vector<Move> moves;
  std::vector<std::string> other;

  RecordingProtocol() { UnitProtocolSlot::SetInstance(this); }
  ~RecordingProtocol() override { UnitProtocolSlot::ClearInstance(this); }
  void MoveUnit(const Unit& unit, const std::vector<HexCell*>& path) override {
    moves.push_back({unit.id, path});
  }
  void CreateUnit(const Unit& u) override { other.push_back("create " + std::to_string(u.id)); }
  void UpdateUnit(const Unit& u) override { other.push_back("update " + std::to_string(u.id)); }
  void DestroyUnit(const Unit& u) override { other.push_back("delete " + std::to_string(u.id)); }
  void UpgradeUnit(const Unit& u) override { other.push_back("upgrade " + std::to_string(u.id)); }
  void EliminateCivilization(const Player*, const Player& p) override {
    other.push_back("eliminate " + std::to_string(p.id));
  }
  void MeetCivilization(const Player& a, const Player& b) override {
    other.push_back("meet " + std::to_string(a.id) + " " + std::to_string(b.id));
  }
};

// The protocol client as fights see it; made by the tests that look at what is sent.
class RecordingCombatProtocol : public CombatProtocolSlot {
 public:
  std::vector<std::string> sent;
  RecordingCombatProtocol() { CombatProtocolSlot::SetInstance(this); }
  ~RecordingCombatProtocol() override { CombatProtocolSlot::ClearInstance(this); }
  void Combat(const Unit& attacker, const Unit* targetUnit, const City* targetCity,
              const CombatInfo& info) override {
    sent.push_back("C29 " + std::to_string(attacker.id) + " " +
                   (targetUnit ? "unit " + std::to_string(targetUnit->id)
                               : "city " + std::to_string(targetCity ? targetCity->id : 0)) +
                   " " + info.ToJson());
  }
  void SpaceCombat(const SpaceCombatInfo& info) override { sent.push_back("C46 " + info.ToJson()); }
};

// Floats and integers come back in the scripted order, floats kept inside the asked
// range; an empty script gives the lower end. Every draw is logged as "f a b" or "i a b".
class ScriptedRandom : public Engine::RandomGenerator {
 public:
  std::deque<float> floats;
  std::deque<int> ints;
  std::vector<std::string> draws;

  void Seed(std::int32_t) override {}
  Engine::RandomState State() const override { return {}; }
  void SetState(const Engine::RandomState&) override {}
  float RangeFloat(float a, float b) override {
    draws.push_back("f " + Text(a) + " " + Text(b));
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    if (floats.empty()) return lo;
    // Kept inside the asked range, as the engine's generator would.
    const float v = floats.front() < lo ? lo : (floats.front() > hi ? hi : floats.front());
    floats.pop_front();
    return v;
  }
  int RangeInt(int a, int b) override {
    draws.push_back("i " + std::to_string(a) + " " + std::to_string(b));
    if (ints.empty()) return a;
    const int v = ints.front();
    ints.pop_front();
    return v;
  }

 private:
  static std::string Text(float f) {
    std::string s = std::to_string(f);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
};

// A city that counts how often its numbers were recomputed.
class CountingCity : public City {
 public:
  int numbersUpdated = 0;
  void UpdateNumbers() override { ++numbersUpdated; }
};

// ---------------------------------------------------------------------------------------
// The world.

enum class Catalogue {
  Movement,  // MovementRules()
  Cities,    // CityRules()
};

struct WorldOptions {
  int columns = 16;
  int rows = 16;
  Catalogue rules = Catalogue::Movement;
  // Every cell's ground, land at elevation 1.
  HexBiomeEnum ground = HexBiomeEnum::Plain;
  // Cities have neighbours from the start: the user (id 1), a computer player (-1) and
  // the barbarians (-50).
  bool userRivalAndBarbarians = false;
  // A player added meets each one before it as unknown, one record held by both, as a
  // new game's party starts; otherwise the test relates the players it needs itself.
  bool playersStartUnknownToEachOther = false;
  // What units ask of the scene is recorded (and revealed cells set in the player's
  // visibility). Off, units meet an absent scene as they do on a server.
  bool recordUnitCalls = true;
  // What cities ask of the scene and send is recorded; off, the scene only answers
  // whether the map is still being generated.
  bool recordCityCalls = false;
  // A fight draws from a script the test writes (ScriptedRandom) and what it asks of the
  // map is recorded, so a fight's rolls and outcome are the test's choice.
  bool scriptedFights = false;

  // Units walking, boarding, flying over a map of plains.
  static WorldOptions Units(int columns = 16, int rows = 16) {
    WorldOptions o;
    o.columns = columns;
    o.rows = rows;
    return o;
  }
  // Fights between units whose types each test makes.
  static WorldOptions Fights(int columns = 16, int rows = 16) {
    WorldOptions o = Units(columns, rows);
    o.scriptedFights = true;
    return o;
  }
  // Cities growing and building on grassland among three players.
  static WorldOptions Cities(int columns = 16, int rows = 16) {
    WorldOptions o;
    o.columns = columns;
    o.rows = rows;
    o.rules = Catalogue::Cities;
    o.ground = HexBiomeEnum::Grassland;
    o.userRivalAndBarbarians = true;
    o.playersStartUnknownToEachOther = true;
    o.recordUnitCalls = false;
    o.recordCityCalls = true;
    return o;
  }
};

class TestWorld {
 public:
  explicit TestWorld(WorldOptions o = WorldOptions::Units())
      : options(o), hex(o.recordCityCalls ? Hex::Testing::Scene::None : Hex::Testing::Scene::World) {
    rules = o.rules == Catalogue::Cities ? CityRules() : MovementRules();
    previousRules_ = GameData::instance;
    GameData::Install(rules);
    previousParty_ = Global::party;
    party = std::make_shared<Party>();
    Global::party = party;
    routines_ = &engine().CreateObject("Routines").AddComponent<RoutineHolder>();
    if (o.recordUnitCalls) units = &engine().CreateObject("UnitCalls").AddComponent<UnitRecorder>();
    if (o.recordCityCalls) cities = &engine().CreateObject("CityCalls").AddComponent<CityRecorder>();
    hex.CreateMap(o.columns, o.rows);
    for (HexCell* c : grid().cells) SetLand(*c, o.ground);
    // After the map, so that the script holds the fight's draws alone.
    if (o.scriptedFights) {
      auto r = std::make_unique<ScriptedRandom>();
      random = r.get();
      engine().SetRandom(std::move(r));
      fights = &engine().CreateObject("FightCalls").AddComponent<FightRecorder>();
    }
    if (o.userRivalAndBarbarians) {
      human = &AddPlayer(1, "human", PlayerControlEnum::Human);
      ai = &AddPlayer(-1, "ai", PlayerControlEnum::AI);
      barbarians = &AddPlayer(-50, "barbarians", PlayerControlEnum::Barbarian);
    }
  }
  ~TestWorld() {
    GameData::instance = previousRules_;
    Global::party = previousParty_;
  }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  Engine::Engine& engine() { return hex.engine(); }
  Hex::HexGrid& grid() { return *hex.grid; }
  HexCell& Cell(int x, int z) { return hex.Cell(x, z); }

  void SetLand(HexCell& c, HexBiomeEnum biome = HexBiomeEnum::Plain, int elevation = 1) {
    c.SetBiome(biome);
    c.SetWaterLevel(0);
    c.SetElevation(elevation);
  }
  void SetWater(HexCell& c, HexBiomeEnum biome = HexBiomeEnum::Ocean, bool coast = false) {
    c.SetBiome(biome);
    c.SetElevation(0);
    c.SetWaterLevel(1);
    c.SetCoast(coast);
  }

  // The first player added is the one played on this device. The control is left as a
  // new player has it unless named.
  Player& AddPlayer(int id, std::string device = {}, std::optional<PlayerControlEnum> control = {}) {
    auto p = std::make_shared<Player>();
    p->id = id;
    p->deviceId = device.empty() ? "device" + std::to_string(id) : device;
    if (control) p->control = *control;
    p->visibility.assign(grid().cells.size(), false);
    if (options.playersStartUnknownToEachOther)
      for (const auto& other : party->players) {
        auto d = std::make_shared<Diplomacy>();
        d->player1 = other;
        d->player2 = p;
        d->diplomacy = rules->GetDiplomacyType(DiplomacyTypeEnum::Unknown);
        other->diplomacies.push_back(d);
        p->diplomacies.push_back(d);
      }
    party->players.push_back(p);
    if (party->players.size() == 1) party->userPlayer = p;
    return *p;
  }

  std::shared_ptr<Player> Shared(const Player& p) {
    for (const auto& q : party->players)
      if (q.get() == &p) return q;
    return nullptr;
  }

  // One record shared by both players.
  Diplomacy& Relate(Player& a, Player& b, DiplomacyTypeEnum type, bool openBorders = false) {
    auto d = std::make_shared<Diplomacy>();
    d->player1 = Shared(a);
    d->player2 = Shared(b);
    d->diplomacy = rules->GetDiplomacyType(type);
    d->openBorders = openBorders;
    a.diplomacies.push_back(d);
    b.diplomacies.push_back(d);
    return *d;
  }

  // Two players at war, the first one the user's.
  void TwoSides() {
    attackerOwner = &AddPlayer(1);
    defenderOwner = &AddPlayer(2);
    Relate(*attackerOwner, *defenderOwner, DiplomacyTypeEnum::War);
  }

  void Learn(Player& p, TechnologyTypeEnum tech) { p.technologies.push_back(rules->GetTechnology(tech)); }
  void Reveal(Player& p, R type) { p.availableResources.push_back(Resource(type)); }

  const BuildingType& Building(B type) const { return *rules->GetBuildingType(type); }
  const UnitType& UnitKind(U type) const { return *rules->GetUnitType(type); }
  const ResourceType* Resource(R type) const { return rules->GetResourceType(type); }
  const TerrainImprovementType* Improvement(I type) const { return rules->GetTerrainImprovementType(type); }

  // A unit type of this test alone, melee land by default, outside the catalogue.
  UnitType& Type(int power, int defense, UnitCombatTypeEnum combat = UnitCombatTypeEnum::Melee,
                 UnitDimensionEnum dimension = UnitDimensionEnum::Land,
                 UnitCategoryEnum category = UnitCategoryEnum::Infantry, UnitTypeEnum key = UnitTypeEnum::Warrior) {
    types.emplace_back();
    UnitType& t = types.back();
    t.type = key;
    t.power = power;
    t.defense = defense;
    t.combatType = combat;
    t.dimension = dimension;
    t.category = category;
    t.hitPoints = 10;
    t.movePoints = 20;
    return t;
  }

  // Placed as the world scene places a unit: numbers from the type, on the cell.
  Unit& AddUnit(const UnitType& type, Player& owner, int x, int z) {
    Unit& u = engine().CreateObject("Unit").AddComponent<Unit>();
    u.type = &type;
    u.id = ++owner.unitId;
    u.SetPower(type.power);
    u.defense = type.defense;
    u.SetMovePoints(type.movePoints);
    u.SetCurrentMovePoints(type.movePoints);
    u.SetHitPoints(type.hitPoints);
    u.SetCurrentHitPoints(type.hitPoints);
    u.visibilityRange = type.visibilityRange;
    u.attackRange = type.attackRange;
    u.transportCapacity = type.transportCapacity;
    u.abilities.assign(type.abilities.begin(), type.abilities.end());
    owner.AddUnit(u);
    u.SetLocation(&Cell(x, z));
    return u;
  }
  Unit& AddUnit(UnitTypeEnum type, Player& owner, int x, int z) { return AddUnit(UnitKind(type), owner, x, z); }

  void Carry(Unit& transport, Unit& passenger) {
    transport.unitTransported.emplace_back(&passenger);
    passenger.transportedInUnit = &transport;
  }

  std::shared_ptr<UnitAbility> Ability(UnitAbilityTypeEnum type) {
    auto a = std::make_shared<UnitAbility>();
    a->type = type;
    return a;
  }
  std::shared_ptr<UnitAbility> Bonus(UnitAbilityTypeEnum kind, int power, int defense, bool percent = false) {
    auto a = Ability(kind);
    a->power = power;
    a->defense = defense;
    a->powerIsPercent = a->defenseIsPercent = percent;
    return a;
  }
  void SetTerrainBonus(HexBiomeEnum biome, int percent) {
    for (TerrainResources& r : rules->terrainResources)
      if (r.biome == biome) r.bonusDefense = percent;
  }

  // A stand-in city owning the given cells, standing on the first: it counts its number
  // updates instead of making them, for the tests of what units do around cities.
  CountingCity& AddCity(Player& owner, std::vector<HexCell*> territory, int id = 1) {
    CountingCity& c = engine().CreateObject("City").AddComponent<CountingCity>();
    c.id = id;
    c.player = &owner;
    c.location = territory.front();
    territory.front()->SetCity(&c);
    for (HexCell* t : territory) t->SetTerritory(&c);
    owner.cities.emplace_back(&c);
    return c;
  }

  // A city founded as the world scene founds one: the centre and the free cells within
  // `radius`, then the owner, then the worked cells and the numbers.
  City& Found(Player& owner, int x, int z, int size = 1, int radius = 1,
              CityManageEnum manage = CityManageEnum::Balanced) {
    HexCell& centre = Cell(x, z);
    std::vector<HexCell*> territory;
    for (HexCell* c : grid().GetCellsInRadius(&centre, radius))
      if (!c->territory) territory.push_back(c);
    City& city = engine().CreateObject("City").AddComponent<City>();
    const int id = ++owner.cityId;
    city.Init(id, "City" + std::to_string(id), owner, size, centre, territory, &centre.GetObject());
    owner.AddCity(city);
    city.SetManage(manage);
    city.UpdateNumbers();
    return city;
  }

  void RunFrames(int n) { engine().RunFrames(static_cast<std::uint64_t>(n)); }
  // Runs a routine to its end (or a frame limit), then the frame of deferred destructions.
  void Run(Engine::Routine routine, int maxFrames = 1000) {
    Engine::Component& holder = fights ? static_cast<Engine::Component&>(*fights) : *routines_;
    Engine::RoutineHandle h = holder.StartRoutine(std::move(routine));
    for (int i = 0; i < maxFrames && h.IsRunning(); ++i) engine().Frame();
    ASSERT_FALSE(h.IsRunning());
    engine().Frame();
  }

  const WorldOptions options;
  Hex::Testing::HexTestWorld hex;
  std::shared_ptr<GameData> rules;
  std::shared_ptr<Party> party;
  UnitRecorder* units = nullptr;    // with recordUnitCalls
  CityRecorder* cities = nullptr;   // with recordCityCalls
  FightRecorder* fights = nullptr;  // with scriptedFights
  ScriptedRandom* random = nullptr;  // with scriptedFights
  // With userRivalAndBarbarians.
  Player* human = nullptr;
  Player* ai = nullptr;
  Player* barbarians = nullptr;
  // After TwoSides.
  Player* attackerOwner = nullptr;
  Player* defenderOwner = nullptr;
  std::deque<UnitType> types;  // made by Type()

 private:
  std::shared_ptr<GameData> previousRules_;
  std::shared_ptr<Party> previousParty_;
  struct RoutineHolder : Engine::Component {};
  RoutineHolder* routines_ = nullptr;
};

inline std::vector<int> Indices(const std::vector<HexCell*>& cells) {
  std::vector<int> out;
  for (const HexCell* c : cells) out.push_back(c->index);
  return out;
}

}  // namespace Kelvarin::Game::Testing
