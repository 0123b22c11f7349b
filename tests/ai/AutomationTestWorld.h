/*
 * Lets the automation run on a small map while its requests to the scene end up as lines of text a
 * test can read. The world sets up the players, unit types and resources and creates the recorder,
 * which installs itself as the automation slot while it lives. Code under test calls the slot, the
 * recorder appends one line per request, and tests compare those lines or count them by prefix.
 * Unit turns are started as routines on the recorder and driven frame by frame from the world.
 */
#pragma once
// The units' test map with what the automation asks of the scene recorded instead of
// done: improvements and roads land on the cell, cities and destructions are counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AutomationSlots.h"
#include "engine/Engine.h"
#include "ai/UnitTurn.h"
#include "model/cities/City.h"
#include "model/party/Tactic.h"
#include "tests/support/TestWorld.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::AI::Testing {

using namespace Kelvarin::Game;
using namespace Kelvarin::Game::Testing;
using Hex::HexCell;

// Every request is noted as a verb followed by ids or coordinates, in the order asked. Some also
// change the model, so that later decisions of the same turn see the result.
class RecordingAutomation : public Engine::Component, public AutomationSlot {
 public:
  std::vector<std::string> calls;
  std::vector<HexCell*> cities;  // where PlaceCity was asked
  bool attacking = false;
  bool onScreen = false;
  // When set, an attack is a fight animated for so many seconds of the engine's clock,
  // its start and end noted below.
  double fightSeconds = 0;
  bool fightFast = false;
  double fightStart = -1, fightEnd = -1;
  std::uint64_t stepsAtStart = 0, stepsAtEnd = 0, shownAtStart = 0, shownAtEnd = 0;

  // Holds the attacking flag up for fightSeconds of engine time. Clock, step count and shown
  // frames are noted at both ends, so a test can tell how many steps a fight took and how many of
  // them were shown.
  Engine::Routine Fight(bool fast) {
    attacking = true;
    fightFast = fast;
    Engine::Engine& e = GetEngine();
    fightStart = e.Time().time;
    stepsAtStart = e.Time().frameCount;
    shownAtStart = e.FramesShown();
    co_await Engine::Seconds(fightSeconds);
    fightEnd = e.Time().time;
    stepsAtEnd = e.Time().frameCount;
    shownAtEnd = e.FramesShown();
    attacking = false;
  }

  // The cell keeps the address of the type, not a copy, so the type must outlive its use there.
  void PlaceImprovement(HexCell& cell, const TerrainImprovementType& i, bool) override {
    cell.improvementType = &i;
    calls.push_back("improve " + std::to_string(cell.index));
  }
  void PlaceUrban(HexCell& cell, const UrbanImprovementType& u, bool) override {
    cell._urbanType = &u;
    calls.push_back("road " + std::to_string(cell.index));
  }
  void TerraformCell(HexCell& cell, Hex::HexBiomeEnum biome, bool) override {
    cell.SetBiome(biome);
    calls.push_back("terraform " + std::to_string(cell.index));
  }
  // No city is made: the caller gets null and has to cope with it. Size 1 at column 3, row 4 is
  // noted as "city 1 3,4".
  City* PlaceCity(Player&, int size, const std::string&, int column, int row, CityManageEnum, bool) override {
    calls.push_back("city " + std::to_string(size) + " " + std::to_string(column) + "," + std::to_string(row));
    return nullptr;
  }
  City* PlaceFloatingCity(Player&, int size, const std::string&, int column, int row, bool) override {
    calls.push_back("floating " + std::to_string(size) + " " + std::to_string(column) + "," + std::to_string(row));
    return nullptr;
  }
  // The object goes last, because the unit is still needed to leave its player's list and its
  // cell.
  void DestroyUnit(Unit& unit, bool) override {
    calls.push_back("destroy " + std::to_string(unit.id));
    if (unit.player) unit.player->RemoveUnit(unit);
    unit.SetLocation(nullptr);
    unit.GetObject().Destroy();
  }
  void UpgradeUnit(Unit& unit, const UnitType&, bool) override { calls.push_back("upgrade " + std::to_string(unit.id)); }
  void NewTerritory(City&) override { calls.push_back("territory"); }
  // With fightSeconds at 0 the attack is noted and over at once. Otherwise the fight routine
  // raises the attacking flag, which the automation sees through IsAttacking.
  void Attack(Unit& a, Unit& d, bool fast) override {
    calls.push_back("attack " + std::to_string(a.id) + " unit " + std::to_string(d.id));
    if (fightSeconds > 0) StartRoutine(Fight(fast));
  }
  void Attack(Unit& a, City& c, bool) override {
    calls.push_back("attack " + std::to_string(a.id) + " city " + std::to_string(c.id));
  }
  bool IsAttacking() const override { return attacking; }
  bool IsCellVisibleOnScreen(const HexCell&) const override { return onScreen; }
  void MoveToObject(Engine::Object&) override { calls.push_back("camera"); }
  void MoveToObjectSlowly(Engine::Object&, float) override { calls.push_back("glide"); }

  // Only the start of a line is compared, so "attack 1" also counts "attack 12 unit 3"; end the
  // prefix with a space to match one id.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

 protected:
  void OnCreate() override { AutomationSlot::SetInstance(*this); }
  void OnDestroy() override { AutomationSlot::ClearInstance(this); }
};

class AutomationWorld : public TestWorld {
 public:
  AutomationWorld(int x = 24, int z = 24) : TestWorld(WorldOptions::Units(x, z)) {
    user = &AddPlayer(0);  // the first player is the one this device plays
    hooks = &engine().CreateObject("Automation").AddComponent<RecordingAutomation>();
    AddType(UnitTypeEnum::Settler, UnitDimensionEnum::Land, 20);
    AddType(UnitTypeEnum::Workboat, UnitDimensionEnum::Naval, 30);
    AddType(UnitTypeEnum::ModernWorker, UnitDimensionEnum::Land, 20);
    TerrainImprovementType mine;
    mine.type = TerrainImprovementTypeEnum::Mine;
    mine.production = 2;
    rules->terrainImprovementTypes.push_back(mine);
    // Set before wheat takes the farm below, so that wheat's entry carries the food too.
    rules->terrainImprovementTypes.front().food = 1;  // the farm
    ResourceType wheat;
    wheat.type = ResourceTypeEnum::Wheat;
    wheat.improvements.push_back(rules->terrainImprovementTypes.front());
    ResourceType iron;
    iron.type = ResourceTypeEnum::Iron;
    iron.improvements.push_back(mine);
    rules->resourceTypes = {wheat, iron};
    for (auto& r : rules->terrainResources)
      r.improvementTypes = {TerrainImprovementTypeEnum::Farm, TerrainImprovementTypeEnum::Mine};
  }

  // A computer player that may build both improvements and knows both resources.
  Player& AddComputer(int id) {
    Player& p = AddPlayer(id);
    p.control = PlayerControlEnum::AI;
    p.availableImprovements = {TerrainImprovementTypeEnum::Farm, TerrainImprovementTypeEnum::Mine};
    // These addresses point into the rules' list, so resourceTypes must not be replaced or grown
    // after a computer player is added.
    for (const auto& r : rules->resourceTypes) p.availableResources.push_back(&r);
    return p;
  }
  // One flag per cell of the grid, replacing whatever the player had seen before.
  void SeeAll(Player& p) { p.visibility.assign(grid().cells.size(), true); }
  // The tactic is shared between the owner's list and the caller, so a test can go on changing it
  // after the player has it.
  std::shared_ptr<Tactic> NewTactic(Player& owner, int id) {
    auto t = std::make_shared<Tactic>();
    t->id = id;
    t->player = Shared(owner);
    t->action = UnitActionEnum::TacticMove;
    owner.tactics.push_back(t);
    return t;
  }
  // Runs one unit's end of turn to its end.
  void EndOfTurn(Unit& u) {
    // The unit is passed as a handle because its turn may destroy it.
    Engine::RoutineHandle h = hooks->StartRoutine(DoEndOfTurn(Engine::Handle<Unit>(&u)));
    // The limit of 400 frames turns a turn that never ends into a failed test instead of an
    // endless loop. The assertion leaves only this helper; the calling test goes on.
    for (int i = 0; i < 400 && h.IsRunning(); ++i) RunFrames(1);
    ASSERT_FALSE(h.IsRunning()) << "the end of turn did not finish";
  }

  RecordingAutomation* hooks = nullptr;
  Player* user = nullptr;

 private:
  // Every type added here is a civilian with 10 hit points and a sight of 1; only kind, dimension
  // and move points differ.
  void AddType(UnitTypeEnum key, UnitDimensionEnum dim, int movePoints) {
    UnitType t;
    t.type = key;
    t.dimension = dim;
    t.category = UnitCategoryEnum::Civilian;
    t.movePoints = movePoints;
    t.hitPoints = 10;
    t.visibilityRange = 1;
    t.moveSpeed = 2.0f;
    rules->unitTypes.push_back(std::move(t));
  }
};

}  // namespace Kelvarin::AI::Testing
