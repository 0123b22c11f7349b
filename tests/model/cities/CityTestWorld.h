/*
 * Sets up a small playable game state in memory and swaps it in for the process-wide rules and
 * party while one CityWorld lives. The constructor installs the catalogue from MakeRules, adds the
 * recorder and the grid, runs map creation to its end and only then adds players, whose visibility
 * is sized from the cells. City code reaches the scene through three slots that RecordingWorld
 * fills; its methods log each request, and the trade route and visibility ones also apply the
 * effect. Tests found cities with Found, act on them, then read the logs. Worlds that overlap must
 * be destroyed in reverse order of creation, because each puts back the globals it met.
 */
#pragma once
// A headless map of grassland with a small rules catalogue, a current party of three
// players (the user, a computer player, the barbarians) and a scene controller that
// records what cities ask of it. Cities are founded as the world scene founds them.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "model/cities/City.h"
#include "model/cities/CitySlots.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::CityTesting {

using B = BuildingTypeEnum;
using R = ResourceTypeEnum;
using I = TerrainImprovementTypeEnum;
using U = UnitTypeEnum;
using Hex::HexBiomeEnum;
using Hex::HexCell;

// Every call returns a new catalogue, so a test may edit its world's rules without touching
// another's. A type has to be listed here before Building or UnitKind can be asked for it, as both
// dereference the lookup result unchecked.
inline std::shared_ptr<GameData> MakeRules() {
  auto data = std::make_shared<GameData>();
  Era ancient;
  ancient.era = EraEnum::Ancient;
  // Stages begin at sizes 0, 4 and 8, so growth from 3 to 4 crosses from CitySmall to CityMedium.
  ancient.citySizes = {{0, "", "CitySmall"}, {4, "", "CityMedium"}, {8, "", "CityLarge"}};
  data->eras.push_back(ancient);

  // Returns a reference to the stored copy, not to the local one, so fields set on the result land
  // in the catalogue. The cost is 40 unless given.
  auto building = [&](B type, int cost = 40) -> BuildingType& {
    BuildingType b;
    b.type = type;
    b.constructionCost = cost;
    data->buildingTypes.push_back(b);
    return data->buildingTypes.back();
  };
  // Room is taken up front so that references handed out by the lambda stay valid while later
  // entries are added; past 64 entries the vector would reallocate and leave them dangling.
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
  // The explicit 0 replaces the default 40. Code that merely compared stored production with cost
  // would find these two finished at once, since 0 >= 0.
  building(B::Wealth, 0);
  building(B::Science, 0);
  building(B::Temple).happy = 1;
  building(B::Walls).defense = 8;
  building(B::Barracks).maintenanceCost = 2;
  BuildingType& colosseum = building(B::Colosseum);
  colosseum.happy = 50;
  // With this flag the 50 is a percentage, unlike the flat 1 of the Temple.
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
  // A module supplies 4 energy and needs 1 itself, which leaves 3, short of the 5 the lab needs;
  // two modules leave 6 and cover it.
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
  // Defense is 12 against the 8 of the Walls it replaces, a gain of 4 if the swap is made and 20
  // in total if both were wrongly counted. The Armory below requires those same Walls, so
  // replacement and prerequisite meet in one city.
  BuildingType& castle = building(B::Castle);
  castle.replaceBuilding = B::Walls;
  castle.defense = 12;
  BuildingType& arsenal = building(B::Armory);
  arsenal.buildingRequired = B::Walls;

  // Units start as Infantry at cost 30, and callers refine the stored entry through the returned
  // reference, as the Spy does to become Civilian. The same reallocation rule holds as for
  // buildings, here with room for 16.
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
  // The ability is added after the entry is stored, so the catalogue owns it. The Galley is naval
  // without it, which gives tests one ship of each kind.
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

  // The improvements passed in are full records whose yields belong to the resource, apart from
  // the base yields above. For a Mine the base record gives 2 production, while the one under Iron
  // holds 1 production and 2 gold.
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
  // Only the type is set: the Pasture is tied to Horse, but its yields stay at the defaults of the
  // struct.
  TerrainImprovementType pastureBonus;
  pastureBonus.type = I::Pasture;
  resource(R::Iron, {mineBonus});
  resource(R::Fish, {boatBonus});
  resource(R::Horse, {pastureBonus});
  resource(R::Wheat, {});
  resource(R::Oil, {});

  // Lists what each biome allows by itself. Pasture and FishingBoat are in none of these lists and
  // appear only through the Horse and Fish resources.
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

  // AddPlayer looks up the Unknown entry for each new pair of players, so that one must stay in
  // the list.
  for (DiplomacyTypeEnum d : {DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::None,
                              DiplomacyTypeEnum::War, DiplomacyTypeEnum::Ally}) {
    DiplomacyType t;
    t.type = d;
    data->diplomacyTypes.push_back(t);
  }
  return data;
}

// Records what the city code asks of the scene.
class RecordingWorld : public Engine::Component,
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
  std::vector<std::string> sent;  // protocol commands
  // Not index-aligned with `sent`: MeetCivilization logs a code but has no city record, so the two
  // lists drift apart after the first C39.
  std::vector<std::string> sentCities;  // the city records sent with them

  bool IsGenerating() const override { return generating; }

  // Logs the request and creates nothing. The caller gets null, so a test checks the type and
  // owner in the log instead of looking for a unit on the map.
  Unit* PlaceUnit(const UnitType& type, int, int, Player& owner, std::optional<int>, bool) override {
    placedUnits.emplace_back(&type, &owner);
    return nullptr;
  }
  Spy* PlaceSpy(City& city, Player&, std::optional<int>, bool) override {
    placedSpies.push_back(&city);
    return nullptr;
  }
  void DestroyUnit(Unit& unit, bool) override { destroyedUnits.push_back(&unit); }
  // Does the scene's share of the work too, attaching the route to both cities so later city code
  // finds it. An end whose handle no longer resolves is skipped, and adding one route twice stores
  // it twice.
  void AddTradeRoute(const std::shared_ptr<TradeRoute>& route) override {
    calls.push_back("AddTradeRoute");
    for (TradeCity* side : {&route->fromCity, &route->withCity})
      if (City* c = side->city.Get()) c->tradeRoutes.push_back(route);
  }
  // Erases every copy of the route from both ends, so it also undoes a repeated add.
  void RemoveTradeRoute(const std::shared_ptr<TradeRoute>& route) override {
    removedRoutes.push_back(route);
    for (TradeCity* side : {&route->fromCity, &route->withCity})
      if (City* c = side->city.Get()) std::erase(c->tradeRoutes, route);
  }
  void CheckIfPlayerIsEliminated(Player& p) override { eliminationChecks.push_back(&p); }
  // Cells outside the player's visibility vector are skipped. The cast to an unsigned type makes a
  // negative index huge, so the one comparison covers both ends of the range.
  void SetVisibility(const std::vector<Hex::HexCell*>& cells, Player& p, bool visible) override {
    for (Hex::HexCell* c : cells)
      if (static_cast<std::size_t>(c->index) < p.visibility.size()) p.visibility[c->index] = visible;
  }
  void SendNotification(NotificationTypeEnum type, Hex::HexCell*, Player*, Player*, BuildingTypeEnum,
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
  // The slot becomes part of the logged text, so Count must be given the whole string, such as
  // "AddMoonBuilding 1".
  void AddMoonBuilding(const BuildingType&, int slot) override {
    calls.push_back("AddMoonBuilding " + std::to_string(slot));
  }

  // City messages are logged under their protocol code. Sent compares whole strings, so a deletion
  // is found as "C22city" and not as "C22".
  void CreateCity(const City& c) override { Send("C21", c); }
  void UpdateCity(const City& c) override { Send("C26", c); }
  void DeleteCity(const City& c) override { Send("C22city", c); }
  void SetCityOwner(const City& c, const Player&) override { Send("C30", c); }
  void MoveCity(const City& c, const Hex::HexCell&) override { Send("C38", c); }
  void MeetCivilization(const Player&, const Player&) override { sent.push_back("C39"); }

  int Count(const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
  }
  int Sent(const std::string& code) const {
    return static_cast<int>(std::count(sent.begin(), sent.end(), code));
  }

 protected:
  // The calls are qualified because SetInstance exists in all three bases and the bare name would
  // be ambiguous.
  void OnCreate() override {
    Hex::HexWorldSlot::SetInstance(*this);
    CityWorldSlot::SetInstance(*this);
    CityProtocolSlot::SetInstance(this);
  }
  // Mirrors OnCreate slot for slot; one left out would keep pointing at a destroyed component.
  void OnDestroy() override {
    Hex::HexWorldSlot::ClearInstance(this);
    CityWorldSlot::ClearInstance(this);
    CityProtocolSlot::ClearInstance(this);
  }

 private:
  // The record is serialised at once, so it shows the city as it was when sent, even if the city
  // changes or is destroyed later.
  void Send(const std::string& code, const City& c) {
    sent.push_back(code);
    sentCities.push_back(c.ToJson());
  }
};

class CityWorld {
 public:
  explicit CityWorld(int columns = 16, int rows = 16) : engine_(Config()) {
    rules = MakeRules();
    previousRules_ = GameData::instance;
    GameData::Install(rules);
    previousParty_ = Global::party;
    party = std::make_shared<Party>();
    Global::party = party;

    world = &engine_.CreateObject("World").AddComponent<RecordingWorld>();
    grid = &engine_.CreateObject("Grid").AddComponent<Hex::HexGrid>();
    // Map creation is a routine that advances only with engine frames, so frames are run until it
    // ends. The cap of 10000 keeps a routine that never finishes from hanging the test run.
    Engine::RoutineHandle h = grid->StartRoutine(grid->CreateMap(columns, rows));
    for (int i = 0; i < 10000 && h.IsRunning(); ++i) engine_.Frame();
    // Overwrites the generated terrain so that every cell starts alike: elevation 1 above water
    // level 0 is dry land, the reverse of what SetWater sets.
    for (HexCell* c : grid->cells) {
      c->SetBiome(HexBiomeEnum::Grassland);
      c->SetElevation(1);
      c->SetWaterLevel(0);
    }

    // The human must be added first, because the user player is taken from the front of the list.
    human = AddPlayer(1, "human", PlayerControlEnum::Human);
    ai = AddPlayer(-1, "ai", PlayerControlEnum::AI);
    barbarians = AddPlayer(-50, "barbarians", PlayerControlEnum::Barbarian);
    party->userPlayer = party->players.front();
  }

  // The body runs before the members are destroyed, so the earlier globals are already back while
  // engine_ tears down its objects.
  ~CityWorld() {
    GameData::instance = previousRules_;
    Global::party = previousParty_;
  }

  Engine::Engine& engine() { return engine_; }

  // Needs the finished grid for the size of `visibility`. The new player is paired with those
  // already present before joining the list, so nobody is paired with themselves; three players
  // give 0 + 1 + 2 = 3 pairs. Both sides share one Diplomacy object, so a change is seen from
  // either. The party owns the player and the returned pointer only borrows it.
  Player* AddPlayer(int id, const std::string& device, PlayerControlEnum control) {
    auto p = std::make_shared<Player>();
    p->id = id;
    p->deviceId = device;
    p->control = control;
    p->visibility.assign(grid->cells.size(), false);
    for (const auto& other : party->players) {
      auto d = std::make_shared<Diplomacy>();
      d->player1 = other;
      d->player2 = p;
      d->diplomacy = rules->GetDiplomacyType(DiplomacyTypeEnum::Unknown);
      other->diplomacies.push_back(d);
      p->diplomacies.push_back(d);
    }
    party->players.push_back(p);
    return p.get();
  }

  // Throws on coordinates off the map, so a mistyped position fails by name instead of through a
  // null pointer.
  HexCell& Cell(int x, int z) {
    HexCell* c = grid->GetCell(x, z);
    if (!c) throw std::out_of_range("no cell");
    return *c;
  }
  void SetWater(HexCell& c, HexBiomeEnum biome = HexBiomeEnum::Ocean) {
    c.SetBiome(biome);
    c.SetElevation(0);
    c.SetWaterLevel(1);
  }
  const BuildingType& Building(B type) const { return *rules->GetBuildingType(type); }
  const UnitType& UnitKind(U type) const { return *rules->GetUnitType(type); }
  const ResourceType* Resource(R type) const { return rules->GetResourceType(type); }
  const TerrainImprovementType* Improvement(I type) const {
    return rules->GetTerrainImprovementType(type);
  }
  void Reveal(Player& p, R type) { p.availableResources.push_back(Resource(type)); }

  // A city founded as the world scene founds one: the centre and the free cells within
  // `radius`, then the owner, then the worked cells and the numbers.
  City& Found(Player& owner, int x, int z, int size = 1, int radius = 1,
              CityManageEnum manage = CityManageEnum::Balanced) {
    HexCell& centre = Cell(x, z);
    std::vector<HexCell*> territory;
    // Cells that already belong to a city are passed over, so of two neighbours the one founded
    // first keeps the shared ground and the second starts smaller.
    for (HexCell* c : grid->GetCellsInRadius(&centre, radius))
      if (!c->territory) territory.push_back(c);
    Engine::Object& object = engine_.CreateObject("City");
    City& city = object.AddComponent<City>();
    // Counted per owner, so cities of different players can share an id and a name.
    const int id = ++owner.cityId;
    city.Init(id, "City" + std::to_string(id), owner, size, centre, territory, &centre.GetObject());
    owner.AddCity(city);
    city.SetManage(manage);
    city.UpdateNumbers();
    return city;
  }

  // Rules and party are declared before engine_ and therefore destroyed after it, which keeps the
  // building types that cities point to alive through the teardown.
  std::shared_ptr<GameData> rules;
  std::shared_ptr<Party> party;
  RecordingWorld* world = nullptr;
  Hex::HexGrid* grid = nullptr;
  Player* human = nullptr;
  Player* ai = nullptr;
  Player* barbarians = nullptr;

 private:
  // Static because it runs in the initialiser list, before the members declared ahead of engine_
  // are filled. The log it hands over is static too and outlives each engine.
  static Engine::EngineConfig Config() {
    Engine::EngineConfig config;
    config.log = &log_;
    return config;
  }

  static inline Engine::Log log_{Engine::Log::Silent{}};
  Engine::Engine engine_;
  std::shared_ptr<GameData> previousRules_;
  std::shared_ptr<Party> previousParty_;
};

inline std::shared_ptr<CivilizationAbility> Ability(CivilizationAbilityEnum kind) {
  auto a = std::make_shared<CivilizationAbility>();
  a->ability = kind;
  return a;
}

}  // namespace Kelvarin::Game::CityTesting
