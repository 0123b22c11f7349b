#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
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
    world.ShowMessage("New turn", "Turn " + std::to_string(turn), 3);
    world.ShowMessage("", "A city grew", 2);
    world.ShowMessage("", "A unit is idle", 2);
    if (turn % 5 == 0) world.AskInput("Rename", "Turn " + std::to_string(turn), true, "", nullptr);
  }
  EXPECT_LE(world.messages.size(), decltype(world.messages)::kLimit);
  EXPECT_LE(world.questions.size(), decltype(world.questions)::kLimit);
  EXPECT_EQ(world.messages.total(), 3u * kTurns);
  EXPECT_EQ(world.questions.total(), kTurns / 5u);
  ASSERT_FALSE(world.messages.empty());
  EXPECT_EQ(world.messages.back().text, "A unit is idle");
  EXPECT_EQ(world.messages[world.messages.size() - 3].text, "Turn 500") << "the newest are kept, in order";
  EXPECT_EQ(world.questions.back().message, "Turn 500");
}

}  // namespace
}  // namespace Kelvarin::Game
