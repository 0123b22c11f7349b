#include <gtest/gtest.h>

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
  EXPECT_EQ(UnitWorldHooks::Instance(), &world);
  EXPECT_EQ(CityWorldHooks::Instance(), &world);
  EXPECT_EQ(Hex::HexWorldInterface::Instance(), &world);
  engine.Destroy(&object);
  engine.Frame();
  EXPECT_EQ(HexWorld::Instance(), nullptr);
  EXPECT_EQ(UnitWorldHooks::Instance(), nullptr);
  EXPECT_EQ(CityWorldHooks::Instance(), nullptr);
  EXPECT_EQ(Hex::HexWorldInterface::Instance(), nullptr);
}

}  // namespace
}  // namespace Kelvarin::Game
