#pragma once
// A small map with unit types made by each test (so no shipped number matters), a
// generator that plays back scripted draws and records every draw asked of it, and
// stand-ins for the map operations and the protocol client that record what a fight
// asks of them.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "model/combat/CombatSlots.h"
#include "model/combat/CombatInfo.h"
#include "model/combat/CombatResolution.h"
#include "tests/model/units/UnitTestWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {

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

class RecordingCombatWorld : public Engine::Component, public CombatWorldSlot {
 public:
  std::vector<std::string> calls;

  void DestroyUnit(Unit& u, bool fromNet) override {
    calls.push_back("destroy unit " + std::to_string(u.id) + (fromNet ? " net" : ""));
    u.SetCurrentHitPoints(0);
    u.Destroy();
  }
  void DestroyCity(City& c, bool fromNet) override {
    calls.push_back("destroy city " + std::to_string(c.id) + (fromNet ? " net" : ""));
    if (Hex::HexCell* cell = c.location.Get()) cell->SetCity(nullptr);
    c.GetObject().Destroy();
  }
  void SendNotification(NotificationTypeEnum type, Hex::HexCell* cell, Player* p1, Player* p2,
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

class CombatTestWorld : public UnitTestWorld {
 public:
  explicit CombatTestWorld(int x = 16, int z = 16) : UnitTestWorld(x, z) {
    auto r = std::make_unique<ScriptedRandom>();
    random = r.get();
    hex.engine().SetRandom(std::move(r));
    combat = &hex.engine().CreateObject("CombatHooks").AddComponent<RecordingCombatWorld>();
  }

  // A unit type of this test alone, melee land by default.
  UnitType& Type(int power, int defense, UnitCombatTypeEnum combat = UnitCombatTypeEnum::Melee,
                 UnitDimensionEnum dimension = UnitDimensionEnum::Land,
                 UnitCategoryEnum category = UnitCategoryEnum::Infantry,
                 UnitTypeEnum key = UnitTypeEnum::Warrior) {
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

  Unit& Place(const UnitType& type, Player& owner, int x, int z) {
    Unit& u = hex.engine().CreateObject("Unit").AddComponent<Unit>();
    u.type = &type;
    u.id = ++owner.unitId;
    u.SetPower(type.power);
    u.defense = type.defense;
    u.SetMovePoints(type.movePoints);
    u.SetCurrentMovePoints(type.movePoints);
    u.SetHitPoints(type.hitPoints);
    u.SetCurrentHitPoints(type.hitPoints);
    u.abilities.assign(type.abilities.begin(), type.abilities.end());
    owner.AddUnit(u);
    u.SetLocation(&Cell(x, z));
    return u;
  }

  std::shared_ptr<UnitAbility> Bonus(UnitAbilityTypeEnum kind, int power, int defense, bool percent = false) {
    auto a = Ability(kind);
    a->power = power;
    a->defense = defense;
    a->powerIsPercent = a->defenseIsPercent = percent;
    return a;
  }

  void SetTerrainBonus(HexBiomeEnum biome, int percent) {
    for (TerrainResources& r : data->terrainResources)
      if (r.biome == biome) r.bonusDefense = percent;
  }

  // Two players at war, the first one the user's.
  void TwoSides() {
    attackerOwner = &AddPlayer(1);
    defenderOwner = &AddPlayer(2);
    Relate(*attackerOwner, *defenderOwner, DiplomacyTypeEnum::War);
  }

  // Runs a routine on a holder object to its end (or a frame limit).
  void Run(Engine::Routine routine, int maxFrames = 1000) {
    Engine::RoutineHandle h = combat->StartRoutine(std::move(routine));
    for (int i = 0; i < maxFrames && h.IsRunning(); ++i) hex.engine().Frame();
    ASSERT_FALSE(h.IsRunning());
    hex.engine().Frame();  // deferred destructions
  }

  std::deque<UnitType> types;
  ScriptedRandom* random = nullptr;
  RecordingCombatWorld* combat = nullptr;
  Player* attackerOwner = nullptr;
  Player* defenderOwner = nullptr;
};

}  // namespace Kelvarin::Game::Testing
