// Computer workers and settlers on a generated map with the shipped rules, playing whole
// turns on their own through the scene's real map operations.
#include <gtest/gtest.h>

#include "ai/AutomationSlots.h"
#include "ai/UnitTurn.h"
#include "tests/support/GameWorld.h"
#include "model/enums/CityEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// The scene's map operations for the automation. Improvements are set on the cell and
// the owning city recounts, until the scene's own improvement operation is in place.
class SceneAutomation : public Engine::Component, public AI::AutomationSlot {
 public:
  // Not owned. It must be set before the first order that founds a city or removes or upgrades a
  // unit, because those operations use it without a check.
  HexWorld* world = nullptr;
  // Counts calls, not cells: improving the same cell twice gives 2.
  int improvements = 0;

  // The cell keeps the address of the rules' record, so the rules must outlive the map. The
  // recount comes after the assignment so that the city sees the new improvement; a cell outside
  // any territory has no numbers to recount.
  void PlaceImprovement(HexCell& cell, const TerrainImprovementType& i, bool) override {
    cell.improvementType = &i;
    ++improvements;
    if (City* c = cell.territory.Get()) c->UpdateNumbers();
  }
  void PlaceUrban(HexCell& cell, const UrbanImprovementType& u, bool) override { cell._urbanType = &u; }
  void TerraformCell(HexCell& cell, Hex::HexBiomeEnum biome, bool) override { cell.SetBiome(biome); }
  City* PlaceCity(Player& owner, int size, const std::string& name, int column, int row, CityManageEnum manage,
                  bool fromNet) override {
    return world->PlaceCity(owner, size, name, column, row, std::nullopt, nullptr, nullptr, manage, fromNet);
  }
  City* PlaceFloatingCity(Player& owner, int size, const std::string& name, int column, int row,
                          bool fromNet) override {
    return world->PlaceFloatingCity(owner, size, name, column, row, std::nullopt, fromNet);
  }
  void DestroyUnit(Unit& unit, bool fromNet) override { world->DestroyUnit(unit, fromNet); }
  void UpgradeUnit(Unit& unit, const UnitType& type, bool fromNet) override { world->UpgradeUnit(unit, type, fromNet); }
  void NewTerritory(City&) override {}
  void Attack(Unit&, Unit&, bool) override {}
  void Attack(Unit&, City&, bool) override {}
  // Matches the empty Attack operations above: no fight ever starts here, so none is reported as
  // running.
  bool IsAttacking() const override { return false; }
  bool IsCellVisibleOnScreen(const HexCell&) const override { return false; }
  void MoveToObject(Engine::Object&) override {}
  void MoveToObjectSlowly(Engine::Object&, float) override {}

 protected:
  // Registration follows the component's life, so the slot does not keep pointing at a component
  // that has been destroyed.
  void OnCreate() override { AI::AutomationSlot::SetInstance(*this); }
  void OnDestroy() override { AI::AutomationSlot::ClearInstance(this); }
};

// `hooks` points to a component owned by the engine inside `s`, so it is valid only as long as `s`
// is.
struct AutomatedTurns {
  GameWorld s{SmallWorld(4242)};
  SceneAutomation* hooks = nullptr;
  AutomatedTurns() {
    s.AddPlayers(2);
    hooks = &s.engine.CreateObject("Automation").AddComponent<SceneAutomation>();
    hooks->world = s.world;
    // The computer player knows what its workers build.
    for (const TerrainImprovementType& i : s.rules->terrainImprovementTypes) s.P(1).availableImprovements.push_back(i.type);
  }
  // Every unit's end of turn, one after the other, over a snapshot of the list.
  void UnitsEndOfTurn(Player& p) {
    // A copy, because a unit's turn can change the player's list: a settler that founds a city
    // disappears from it, which would break a loop over the live vector.
    const std::vector<Engine::Handle<Unit>> units = p.units;
    for (const auto& h : units) {
      // A unit removed during an earlier unit's turn leaves an empty handle in the snapshot.
      if (!h) continue;
      Engine::RoutineHandle r = hooks->StartRoutine(AI::DoEndOfTurn(h));
      // The routine advances only when frames run. The cap of 2000 frames per unit turns an
      // endless routine into a failure instead of a hang.
      for (int i = 0; i < 2000 && r.IsRunning(); ++i) s.engine.Frame();
      ASSERT_FALSE(r.IsRunning());
    }
  }
};

TEST(AutomationEndToEnd, ComputerWorkerImprovesLandAroundItsCityAndSettlerFoundsACity) {
  AutomatedTurns t;
  GameWorld& s = t.s;
  auto [home, unused] = s.FarApart();
  ASSERT_NE(home, nullptr);
  Player& ai = s.P(1);
  City* city = s.Found(ai, *home);
  ASSERT_NE(city, nullptr);
  Unit* worker = s.Place(UnitTypeEnum::Worker, *home, ai);
  Unit* settler = s.Place(UnitTypeEnum::Settler, *home, ai);
  ASSERT_TRUE(worker && settler);
  // Taken while the settler is still alive. Founding destroys the unit, after which the raw
  // pointer must not be used, while the handle can still be asked.
  const Engine::Handle<Unit> settlerHandle(settler);

  // Runs until both goals are met or 20 turns have passed: with a city on turn 3 and an
  // improvement on turn 6, it stops after turn 6. The player's end of turn comes before that of
  // its units.
  for (int turn = 0; turn < 20 && (t.hooks->improvements == 0 || ai.cities.size() < 2); ++turn) {
    s.EndOfTurn(ai);
    t.UnitsEndOfTurn(ai);
  }
  EXPECT_GE(t.hooks->improvements, 1) << "the worker improved nothing";
  int improvedAround = 0;
  // The condition groups as (c && c->improvementType) ? 1 : 0, so an empty handle adds nothing.
  for (const auto& c : city->territory) improvedAround += c && c->improvementType ? 1 : 0;
  EXPECT_GE(improvedAround, 1) << "the improvement is not on the city's land";

  // Must be an ASSERT, since the second entry of the list is read below.
  ASSERT_EQ(ai.cities.size(), 2u) << "the settler founded no city";
  EXPECT_FALSE(settlerHandle) << "the settler is used up by its city";
  City* second = ai.cities[1].Get();
  ASSERT_NE(second, nullptr);
  const int apart = s.Grid().Distance(second->location->coordinates, home->coordinates);
  // The distance is bounded on both sides: strictly more than the minimum between cities, but no
  // more than 8 cells from home.
  EXPECT_GT(apart, Global::minCityDistance);
  EXPECT_LE(apart, 8);
  EXPECT_FALSE(second->location->IsUnderwater());
  s.ExpectListsInStep();
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
