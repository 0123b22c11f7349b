/*
 * Builds its world in a fixed order: rules, party, recorder of scene calls, then the map, whose
 * cells are all made land. Players have to be added before their units and cities, which register
 * with an owner. Units reach the scene and the network through global slots; one recorder enters
 * its slot through its component life cycle, the other for as long as it is in scope. Party and
 * rules are global as well and the destructor resets both, so the lifetimes of two worlds must not
 * overlap.
 */
#pragma once
// A headless game-scene map with a small rules catalogue, a party of players and units
// placed the way the world scene places them, plus stand-ins for the scene controller
// and the protocol client that record what units ask of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "model/rules/GameData.h"
#include "model/units/NetUnit.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/party/Party.h"
#include "tests/model/hex/HexTestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Game::Testing {

using Hex::HexBiomeEnum;
using Hex::HexCell;

// Calls of different kinds share one list, so their order can be checked as well as their number.
class RecordingWorld : public Engine::Component, public UnitWorldSlot {
 public:
  std::vector<std::vector<HexCell*>> revealed;  // one entry per SetVisibility call
  std::vector<std::string> calls;               // boat changes, army badges, list rows

  void SetVisibility(const std::vector<HexCell*>& cells, Player& player, bool visible) override {
    revealed.push_back(cells);
    // The flags are really written, so code that reads the player's visibility later sees the
    // effect. The cast makes a negative index huge, so the single comparison skips indexes beyond
    // either end.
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

// A city that counts how often its numbers were recomputed.
class CountingCity : public City {
 public:
  int numbersUpdated = 0;
  // Replaces the calculation, so an update leaves the city's other numbers as they were.
  void UpdateNumbers() override { ++numbersUpdated; }
};

// Must exist before the call whose messages are to be caught, because the constructor is what puts
// it into the slot.
class RecordingProtocol : public UnitProtocolSlot {
 public:
  // Holds the id and a copy of the route, so the record stays readable after the unit is gone or
  // its own path has been cleared.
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
  // The first player is ignored; the entry names just the second.
  void EliminateCivilization(const Player*, const Player& p) override {
    other.push_back("eliminate " + std::to_string(p.id));
  }
  void MeetCivilization(const Player& a, const Player& b) override {
    other.push_back("meet " + std::to_string(a.id) + " " + std::to_string(b.id));
  }
};

// Biome move costs of the test rules.
inline int TestMoveCost(HexBiomeEnum b) {
  // Biomes without a case of their own, the sea included, cost 10. A mountain has a price here
  // even though a land unit may be refused entry.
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

class UnitTestWorld {
 public:
  // A map of `x` by `z` cells, all plain land at elevation 1, in the game scene (so the
  // map wraps east to west).
  explicit UnitTestWorld(int x = 16, int z = 16) : hex(Hex::Testing::Scene::World) {
    BuildRules();
    party = std::make_shared<Party>();
    // The global and the member share one Party object, so players added later through the member
    // are visible to the code under test.
    Global::party = party;
    world = &hex.engine().CreateObject("WorldHooks").AddComponent<RecordingWorld>();
    hex.CreateMap(x, z);
    for (HexCell* c : grid().cells) SetLand(*c);
  }
  ~UnitTestWorld() {
    // An empty party instead of null, so code reading Global::party after this world is gone still
    // finds an object.
    Global::party = std::make_shared<Party>();
    GameData::instance.reset();
  }

  Hex::HexGrid& grid() { return *hex.grid; }
  HexCell& Cell(int x, int z) { return hex.Cell(x, z); }

  void SetLand(HexCell& c, HexBiomeEnum biome = HexBiomeEnum::Plain, int elevation = 1) {
    c.SetBiome(biome);
    c.SetWaterLevel(0);
    c.SetElevation(elevation);
  }
  void SetWater(HexCell& c, HexBiomeEnum biome = HexBiomeEnum::Ocean, bool coast = false) {
    // Here the elevation of 0 lies below the water level of 1; SetLand puts the ground at 1 and
    // the water at 0.
    c.SetBiome(biome);
    c.SetElevation(0);
    c.SetWaterLevel(1);
    c.SetCoast(coast);
  }

  Player& AddPlayer(int id, std::string device = {}) {
    auto p = std::make_shared<Player>();
    p->id = id;
    p->deviceId = device.empty() ? "device" + std::to_string(id) : device;
    // One flag per cell, all unseen. The map must already exist, since cell indexes address this
    // vector directly.
    p->visibility.assign(grid().cells.size(), false);
    party->players.push_back(p);
    // The first player added is the one played on this device.
    if (party->players.size() == 1) party->userPlayer = p;
    return *p;
  }

  // Finds the owning pointer of a player given by reference, comparing addresses. Making a new
  // shared_ptr from that address would delete the player twice. A player outside this party yields
  // null.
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
    d->diplomacy = data->GetDiplomacyType(type);
    d->openBorders = openBorders;
    // Both lists hold the same record, so a change made from one side shows on the other. Nothing
    // is replaced: relating a pair twice leaves two records.
    a.diplomacies.push_back(d);
    b.diplomacies.push_back(d);
    return *d;
  }

  void Learn(Player& p, Game::TechnologyTypeEnum tech) { p.technologies.push_back(data->GetTechnology(tech)); }

  // Placed as the world scene places a unit: numbers from the type, on the cell.
  Unit& AddUnit(UnitTypeEnum typeKey, Player& owner, int x, int z) {
    const UnitType* type = data->GetUnitType(typeKey);
    Engine::Object& o = hex.engine().CreateObject("Unit");
    Unit& u = o.AddComponent<Unit>();
    u.type = type;
    // Ids count up per owner, so units of two players can have the same id.
    u.id = ++owner.unitId;
    u.SetPower(type->power);
    u.defense = type->defense;
    u.SetMovePoints(type->movePoints);
    u.SetCurrentMovePoints(type->movePoints);
    u.SetHitPoints(type->hitPoints);
    u.SetCurrentHitPoints(type->hitPoints);
    u.visibilityRange = type->visibilityRange;
    u.attackRange = type->attackRange;
    u.transportCapacity = type->transportCapacity;
    // The unit gets a list of its own, so an ability pushed onto it later is not added to the
    // type's list.
    u.abilities.assign(type->abilities.begin(), type->abilities.end());
    // The owner receives a unit whose numbers are already set, and the cell comes last.
    owner.AddUnit(u);
    u.SetLocation(&Cell(x, z));
    return u;
  }

  // Links both directions, so the pair can be followed from either unit. Capacity, dimension and
  // position are not checked, and the passenger is not moved: the test has to place it on the
  // transport's cell.
  void Carry(Unit& transport, Unit& passenger) {
    transport.unitTransported.emplace_back(&passenger);
    passenger.transportedInUnit = &transport;
  }

  // A city owning the given cells, standing on the first.
  CountingCity& AddCity(Player& owner, std::vector<HexCell*> territory, int id = 1) {
    CountingCity& c = hex.engine().CreateObject("City").AddComponent<CountingCity>();
    c.id = id;
    c.player = &owner;
    // The territory must not be empty, since front() would then be undefined. The first cell gets
    // the city here and its territory in the loop below.
    c.location = territory.front();
    territory.front()->SetCity(&c);
    for (HexCell* t : territory) t->SetTerritory(&c);
    owner.cities.emplace_back(&c);
    return c;
  }

  // Each call makes a separate ability with just the type set; amounts are up to the caller.
  std::shared_ptr<UnitAbility> Ability(UnitAbilityTypeEnum type) {
    auto a = std::make_shared<UnitAbility>();
    a->type = type;
    return a;
  }

  void RunFrames(int n) { hex.engine().RunFrames(static_cast<std::uint64_t>(n)); }

  Hex::Testing::HexTestWorld hex;
  std::shared_ptr<GameData> data;
  std::shared_ptr<Party> party;
  RecordingWorld* world = nullptr;

 private:
  UnitType& AddType(UnitTypeEnum key, UnitDimensionEnum dim, int power, int movePoints) {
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
  }

  void BuildRules() {
    data = std::make_shared<GameData>();
    // Units and callers of AddType hold addresses into this vector, so it must not outgrow the
    // reserved room. The seven types below fit; a seventeenth could move them all.
    data->unitTypes.reserve(16);
    // Covers the biome values 0 to 12; a higher value would find no terrain record in these rules.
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
    // The first entry is spelled out as std::pair so that the type of the list can be deduced.
    // MagneticRoads get 0, so code that divides by this number has to handle zero.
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

    AddType(UnitTypeEnum::Warrior, UnitDimensionEnum::Land, 2, 20).category = UnitCategoryEnum::Infantry;
    AddType(UnitTypeEnum::Worker, UnitDimensionEnum::Land, 0, 20).category = UnitCategoryEnum::Civilian;
    AddType(UnitTypeEnum::DroneWorker, UnitDimensionEnum::Land, 0, 20);
    UnitType& trireme = AddType(UnitTypeEnum::Trireme, UnitDimensionEnum::Naval, 1, 30);
    trireme.transportCapacity = 2;
    trireme.transportUnitDimensions = {UnitDimensionEnum::Land};
    UnitType& carrier = AddType(UnitTypeEnum::Carrier, UnitDimensionEnum::Naval, 1, 30);
    carrier.transportCapacity = 8;
    carrier.transportUnitDimensions = {UnitDimensionEnum::Air};
    AddType(UnitTypeEnum::Fighter, UnitDimensionEnum::Air, 4, 60).attackRange = 6;
    AddType(UnitTypeEnum::GuidedMissile, UnitDimensionEnum::Air, 8, 60).attackRange = 6;
    // Installed last, so that no lookup can meet a half filled catalogue.
    GameData::Install(data);
  }
};

// Keeps order and duplicates, and lets a failed comparison print numbers instead of addresses.
// Entries must not be null.
inline std::vector<int> Indices(const std::vector<HexCell*>& cells) {
  std::vector<int> out;
  for (const HexCell* c : cells) out.push_back(c->index);
  return out;
}

}  // namespace Kelvarin::Game::Testing
