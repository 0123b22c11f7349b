/*
 * Checks how places and the objects below them are read from JSON, and how their type numbers are
 * resolved to definitions. Reading looks the definitions up in the shared SpaceData instance, so
 * the fixture installs a set before each test and removes it afterwards.
 */
#include "galaxy/SpaceRecords.h"

#include <gtest/gtest.h>

#include "codec/Text.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {
namespace {

using Codec::ParseJson;

struct Records : ::testing::Test {
  void SetUp() override {
    auto d = SpaceData::Default();
    // Adds the gas giant that planetType 3 in the first test resolves to.
    d->planetTypes.push_back({"Gas giant", PlanetTypeEnum::Gas, {}});
    SpaceData::instance = d;
  }
  void TearDown() override { SpaceData::instance.reset(); }
};

TEST_F(Records, APlaceReadsItsObjectAndTheObjectsBelow) {
  // 99999 and 255 are the highest values accepted for zPos and variantId; the next test shows
  // 100000 and 256 failing. Members the reader does not know, such as 'other', are ignored.
  const auto place = PlaceFromJson(ParseJson(
      "{'id':7,'xPos':12,'zPos':99999,'other':'x','spaceObject':{'id':70,'type':1,'subObjects':["
      "{'id':71,'type':2,'name':'Io','variantId':255,'planetType':3,'playerId':4,'action':0,"
      "'actionDate':'2024-05-01 10:00:00','queue':[1,2],'place':{'id':8,'xPos':1,'zPos':2}},"
      "{'id':72,'type':3,'buildingType':0,'playerId':5,'parent':{'anything':1},'subObjects':[]},"
      "{'id':73,'type':5}]}}"));
  EXPECT_EQ(place->id, 7);
  EXPECT_EQ(place->xPos, 12);
  EXPECT_EQ(place->zPos, 99999);
  ASSERT_TRUE(place->spaceObject);
  EXPECT_EQ(place->spaceObject->objectType, SpaceObjectTypeEnum::SolarSystem);
  // Kind 2 is a planet, 3 a building; 5 is passed over.
  ASSERT_EQ(place->spaceObject->subObjects.size(), 2u);
  // The cast gives null if the object was read as another kind, so it is checked before the fields
  // are used.
  auto planet = std::dynamic_pointer_cast<Planet>(place->spaceObject->subObjects[0]);
  ASSERT_TRUE(planet);
  EXPECT_EQ(planet->name, "Io");
  EXPECT_EQ(planet->variantId, 255);
  EXPECT_EQ(planet->planetType.get(), SpaceData::instance->GetPlanetType(PlanetTypeEnum::Gas));
  EXPECT_EQ(planet->playerId, 4);
  EXPECT_EQ(planet->actionDate, Codec::ParseUtcTime("2024-05-01 10:00:00"));
  ASSERT_NE(planet->place, nullptr);
  EXPECT_EQ(planet->place->zPos, 2);
  auto building = std::dynamic_pointer_cast<SBuilding>(place->spaceObject->subObjects[1]);
  ASSERT_TRUE(building);
  EXPECT_EQ(building->objectType, SpaceObjectTypeEnum::Building);
  EXPECT_EQ(building->playerId, 5);
}

TEST_F(Records, ANumberOutsideItsRangeFailsTheRead) {
  // Each text is wrong in one respect, so a missing exception points to one rule. An object of
  // kind 5 is passed over, but one with no type at all fails the whole read.
  const char* bad[] = {
      "{'xPos':100000}",
      "{'zPos':-1}",
      "{'id':'seven'}",
      "{'spaceObject':{'type':6}}",
      "{'spaceObject':{'subObjects':[{'id':1,'type':2,'variantId':256}]}}",
      "{'spaceObject':{'subObjects':[{'id':1,'type':2,'planetType':9}]}}",
      "{'spaceObject':{'subObjects':[{'id':1,'type':2,'actionDate':'2024-05-01T10:00:00'}]}}",
      "{'spaceObject':{'subObjects':[{'id':1,'type':3,'action':1}]}}",
      "{'spaceObject':{'subObjects':[{'id':1}]}}",
      "{'spaceObject':{'subObjects':{'id':1}}}",
      "[1,2]",
  };
  for (const char* text : bad) EXPECT_THROW(PlaceFromJson(ParseJson(text)), Codec::JsonError) << text;
}

TEST_F(Records, DefinitionsAreFoundByType) {
  // Refers into the set installed by SetUp, so d must not be used once instance is replaced below.
  const SpaceData& d = *SpaceData::instance;
  ASSERT_NE(d.GetStarType(StarTypeEnum::RedStar), nullptr);
  // A type without a definition in the set gives null and does not throw.
  EXPECT_EQ(d.GetStarType(StarTypeEnum::BlueStar), nullptr);
  EXPECT_EQ(d.GetSpaceShipHull(SpaceShipHullEnum::Scout)->name, "Scout");
  EXPECT_EQ(d.GetPlanetType(PlanetTypeEnum::Ice), nullptr);
  // A record keeps the definition it names when the scene installs another set (the
  // galaxy scene installs its own on its first frame, after a load may have begun).
  const std::shared_ptr<const SpaceShipHull> hull = SpaceData::HullOf(SpaceShipHullEnum::Scout);
  SpaceData::instance = SpaceData::Default();
  // The shared pointer keeps the hull alive although the set it came from has been replaced.
  EXPECT_EQ(hull->name, "Scout");
  EXPECT_EQ(SpaceData::StarTypeOf(StarTypeEnum::GreenStar), nullptr);
}

}  // namespace
}  // namespace Kelvarin::Game::Space
