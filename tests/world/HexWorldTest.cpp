#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "model/hex/HexCell.h"
#include "world/HexWorld.h"

namespace Kelvarin::Game {
namespace {

// Units and cities reach the scene only through these registrations; a controller that
// forgot one would leave that half of the model talking to nobody.
TEST(HexWorld, IsTheSceneForUnitsCitiesAndTheGridWhileItLives) {
  Engine::Engine engine;
  Engine::Object& object = engine.CreateObject("World");
  HexWorld& world = object.AddComponent<HexWorld>();
  EXPECT_EQ(HexWorld::Instance(), &world);
  EXPECT_EQ(UnitWorldSlot::Instance(), &world);
  EXPECT_EQ(CityWorldSlot::Instance(), &world);
  EXPECT_EQ(Hex::HexWorldSlot::Instance(), &world);
  engine.Destroy(&object);
  engine.Frame();
  EXPECT_EQ(HexWorld::Instance(), nullptr);
  EXPECT_EQ(UnitWorldSlot::Instance(), nullptr);
  EXPECT_EQ(CityWorldSlot::Instance(), nullptr);
  EXPECT_EQ(Hex::HexWorldSlot::Instance(), nullptr);
}

// A long game shows a greeting and a few notices every turn and asks now and then: the
// history keeps the newest, so a game of 500 turns holds no more than a game of 20.
TEST(HexWorld, KeepsOnlyTheLatestMessagesAndQuestionsOfALongGame) {
  Engine::Engine engine;
  HexWorld& world = engine.CreateObject("World").AddComponent<HexWorld>();
  constexpr int kTurns = 500;
  for (int turn = 1; turn <= kTurns; ++turn) {
    world.Boxes().ShowMessage("New turn", "Turn " + std::to_string(turn), 3);
    world.Boxes().ShowMessage("", "A city grew", 2);
    world.Boxes().ShowMessage("", "A unit is idle", 2);
    if (turn % 5 == 0) world.Boxes().AskInput("Rename", "Turn " + std::to_string(turn), true, "", nullptr);
  }
  EXPECT_LE(world.Boxes().messages.size(), decltype(world.Boxes().messages)::kLimit);
  EXPECT_LE(world.Boxes().questions.size(), decltype(world.Boxes().questions)::kLimit);
  EXPECT_EQ(world.Boxes().messages.total(), 3u * kTurns);
  EXPECT_EQ(world.Boxes().questions.total(), kTurns / 5u);
  ASSERT_FALSE(world.Boxes().messages.empty());
  EXPECT_EQ(world.Boxes().messages.back().text, "A unit is idle");
  EXPECT_EQ(world.Boxes().messages[world.Boxes().messages.size() - 3].text, "Turn 500") << "the newest are kept, in order";
  EXPECT_EQ(world.Boxes().questions.back().message, "Turn 500");
}

// The camera's requests outlive neither the map nor the object they name: a request for
// a cell that is gone reads empty instead of pointing at freed memory.
TEST(HexWorld, TheCameraRequestsForgetWhatIsDestroyed) {
  Engine::Engine engine;
  HexWorld& world = engine.CreateObject("World").AddComponent<HexWorld>();
  Engine::Object& map = engine.CreateObject("Map");
  const Hex::HexCell& cell = map.AddComponent<Hex::HexCell>();
  Engine::Object& unit = engine.CreateObject("Unit");

  world.MoveToHexCell(cell);
  EXPECT_EQ(world.Camera().Count(), 1);
  EXPECT_EQ(world.Camera().ToCell(), &cell);
  world.MoveToObjectSlowly(unit, 0.5f);
  EXPECT_EQ(world.Camera().Count(), 2);
  EXPECT_EQ(world.Camera().ToCell(), nullptr) << "the last request went to an object";
  EXPECT_EQ(world.Camera().Target(), &unit);
  EXPECT_EQ(world.Camera().LastCell(), &cell) << "the last cell is kept across a request for an object";
  EXPECT_FLOAT_EQ(world.Camera().Glide(), 0.5f);

  world.MoveToHexCell(cell);
  engine.Destroy(&map);
  engine.Destroy(&unit);
  engine.Frame();
  EXPECT_EQ(world.Camera().ToCell(), nullptr);
  EXPECT_EQ(world.Camera().LastCell(), nullptr);
  EXPECT_EQ(world.Camera().Target(), nullptr);
  EXPECT_EQ(world.Camera().Count(), 3);
}

}  // namespace
}  // namespace Kelvarin::Game
