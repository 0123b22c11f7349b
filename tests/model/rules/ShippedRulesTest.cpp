// Checks the authored rules under data/rules/ as shipped: they load, they validate, and
// they hang together as a game (everything can be reached, upgrades improve a unit,
// every shown name has an English text).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "codec/Json.h"
#include "model/rules/AdvisorData.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/rules/RulesValidator.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

using namespace Kelvarin;
using namespace Kelvarin::Game;

namespace {

// The root of every path the tests read. It comes from the VDN_SOURCE_DIR macro, fixed when the
// tests are compiled, so the authored rules and translations are taken from under that folder.
std::filesystem::path DataFolder() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

// The static is filled on the first call and kept for the rest of the run, so the tests that only
// read the rules share one load. The const reference keeps them from altering what a later test
// sees. If loading throws, the static stays unset and the next call tries again.
const GameData& Shipped() {
  static std::shared_ptr<GameData> data = LoadGameData(DataFolder() / "rules");
  return *data;
}

}  // namespace

// Makes its own load instead of using Shipped(), so that a RulesError can be caught here and each
// of its problems reported as a separate failure, not just the first.
TEST(ShippedRules, LoadAndValidate) {
  try {
    auto data = LoadGameData(DataFolder() / "rules");
    EXPECT_TRUE(ValidateGameData(*data).empty());
  } catch (const RulesError& e) {
    for (const auto& p : e.problems) ADD_FAILURE() << p.ToString();
  }
}

TEST(ShippedRules, EveryTechnologyIsReachableFromTheStart) {
  const GameData& d = Shipped();
  // Holds the numbers of the technologies learnt so far. If A needs B but is listed before it, the
  // first pass learns B, the second learns A, and the third adds nothing and ends the loop.
  // Technologies that require each other in a circle never become ready.
  std::set<int> known;
  // Learn whatever has all its requirements known until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& t : d.technologies) {
      if (known.count(ToInt(t.type))) continue;
      // An empty requirement list leaves this true, which is how the first pass gets its starting
      // point.
      bool ready = true;
      for (auto r : t.requiredTechs) ready = ready && known.count(ToInt(r));
      // The insert must stand left of the ||. With changed first, short-circuiting would skip
      // every insert after the first success in a pass.
      if (ready) changed = known.insert(ToInt(t.type)).second || changed;
    }
  }
  // A shortfall means a technology that can't be reached, or two records with the same type, since
  // the set counts a type once.
  EXPECT_EQ(known.size(), d.technologies.size());
  // The only technology without requirements is the one every player starts with.
  for (const auto& t : d.technologies) {
    if (t.requiredTechs.empty()) {
      EXPECT_EQ(t.type, TechnologyTypeEnum::Agriculture);
    }
    for (auto r : t.requiredTechs) {
      // A requirement may belong to the same era, but its x must be strictly smaller, so links on
      // the tree always run towards higher x.
      EXPECT_LE(ToInt(d.GetTechnology(r)->era), ToInt(t.era)) << EnumName(t.type) << " needs a later era";
      EXPECT_LT(d.GetTechnology(r)->techTreePos.x, t.techTreePos.x) << EnumName(t.type);
    }
  }
  // No two technologies share a place on the tree.
  std::set<std::pair<float, float>> places;
  // Coordinates are compared exactly, so only identical pairs count as a clash; places that merely
  // lie close together pass.
  for (const auto& t : d.technologies) {
    EXPECT_TRUE(places.insert({t.techTreePos.x, t.techTreePos.y}).second) << EnumName(t.type);
  }
}

TEST(ShippedRules, EveryUnitAndBuildingIsUnlocked) {
  const GameData& d = Shipped();
  // Counts how many technologies grant each unit and building. Reading a missing key with []
  // yields 0, so a record nobody unlocks fails the check for exactly 1, just as one granted twice
  // does.
  std::map<int, int> unitUnlocks, buildingUnlocks;
  for (const auto& t : d.technologies) {
    for (auto u : t.units) ++unitUnlocks[ToInt(u)];
    for (auto b : t.buildings) ++buildingUnlocks[ToInt(b)];
  }
  for (const auto& u : d.unitTypes) {
    if (u.type == UnitTypeEnum::Barbarian) continue;  // raised by barbarian villages only
    EXPECT_EQ(unitUnlocks[ToInt(u.type)], 1) << EnumName(u.type);
  }
  for (const auto& b : d.buildingTypes) EXPECT_EQ(buildingUnlocks[ToInt(b.type)], 1) << EnumName(b.type);
  // Every enumeration value has its record.
  for (const auto& e : EnumTraits<UnitTypeEnum>::Entries()) {
    // None stands for no unit and needs no record. The era loop below has no such exception, so
    // each era value must have one.
    if (e.value != UnitTypeEnum::None) {
      EXPECT_NE(d.GetUnitType(e.value), nullptr) << e.name;
    }
  }
  for (const auto& e : EnumTraits<BuildingTypeEnum>::Entries()) {
    if (e.value != BuildingTypeEnum::None) {
      EXPECT_NE(d.GetBuildingType(e.value), nullptr) << e.name;
    }
  }
  for (const auto& e : EnumTraits<ResourceTypeEnum>::Entries()) {
    if (e.value != ResourceTypeEnum::None) {
      EXPECT_NE(d.GetResourceType(e.value), nullptr) << e.name;
    }
  }
  for (const auto& e : EnumTraits<EraEnum>::Entries()) EXPECT_NE(d.GetEra(e.value), nullptr) << e.name;
}

TEST(ShippedRules, UpgradesLeadToStrongerUnits) {
  const GameData& d = Shipped();
  for (const auto& u : d.unitTypes) {
    // Each upgrade is checked one step at a time. As the cost must rise strictly at every step, a
    // chain that passes can't loop back on itself.
    if (u.unitUpgrade == UnitTypeEnum::None) continue;
    const UnitType* to = d.GetUnitType(u.unitUpgrade);
    ASSERT_NE(to, nullptr) << EnumName(u.type);
    EXPECT_GE(to->power, u.power) << EnumName(u.type);
    EXPECT_GE(to->defense, u.defense) << EnumName(u.type);
    // Neither value may drop and at least one must grow. From power 4 and defense 2, an upgrade to
    // 4 and 3 passes, 4 and 2 fails here, and 6 and 1 fails on defense although its sum is higher.
    EXPECT_GT(to->power + to->defense, u.power + u.defense) << EnumName(u.type);
    EXPECT_EQ(to->dimension, u.dimension) << EnumName(u.type);
    EXPECT_GT(to->constructionCost, u.constructionCost) << EnumName(u.type);
  }
}

// A step costing more than a unit's whole move points can never be taken (the walk keeps
// no cell whose cost exceeds the points left), so a land unit with fewer points than a
// land biome costs could never enter that biome at all.
TEST(ShippedRules, EveryLandUnitCanEnterEveryLandBiome) {
  const GameData& d = Shipped();
  using Hex::HexBiomeEnum;
  // The highest move cost among the biomes open to land units. If it came out as 3, a land unit
  // with 2 move points would fail below.
  int hardest = 0;
  for (const auto& t : d.terrainResources) {
    switch (t.biome) {
      case HexBiomeEnum::Mountain: case HexBiomeEnum::Snow:  // closed to land units
      case HexBiomeEnum::Ocean: case HexBiomeEnum::DeepOcean: case HexBiomeEnum::Lake:
      case HexBiomeEnum::None:
        // Moves on to the next terrain record, not just out of the switch. A biome not listed
        // above falls to the default and counts as land.
        continue;
      default:
        hardest = std::max(hardest, t.moveCost);
    }
  }
  // Without a counted biome, hardest would stay 0 and the unit check would prove nothing.
  ASSERT_GT(hardest, 0);
  for (const auto& u : d.unitTypes) {
    if (u.dimension != UnitDimensionEnum::Land) continue;
    EXPECT_GE(u.movePoints, hardest) << EnumName(u.type);
  }
}

// Pins the numeric value of these enumerators, so inserting or reordering entries fails here. Each
// must also have a record in the shipped rules.
TEST(ShippedRules, IdsTheCodeNamesKeepTheirNumbers) {
  struct U { UnitTypeEnum v; int n; };
  for (U c : {U{UnitTypeEnum::Settler, 1}, U{UnitTypeEnum::Worker, 2}, U{UnitTypeEnum::Carrier, 34},
              U{UnitTypeEnum::AtomicBomb, 44}, U{UnitTypeEnum::GuidedMissile, 51}, U{UnitTypeEnum::NuclearMissile, 52},
              U{UnitTypeEnum::Barbarian, 54}, U{UnitTypeEnum::Spy, 55}, U{UnitTypeEnum::DroneWorker, 57}}) {
    EXPECT_EQ(ToInt(c.v), c.n);
    EXPECT_NE(Shipped().GetUnitType(c.v), nullptr) << c.n;
  }
  struct B { BuildingTypeEnum v; int n; };
  using enum BuildingTypeEnum;
  for (B c : {B{Granary, 3}, B{StoneWorks, 6}, B{Aqueduct, 9}, B{Lighthouse, 12}, B{Mint, 14}, B{Stable, 15},
              B{Forge, 19}, B{Harbor, 21}, B{Workshop, 22}, B{Observatory, 24}, B{SeaPort, 26}, B{HydroPlant, 31},
              B{MedicalLab, 40}, B{SolarPlant, 42}, B{University, 45}, B{Ironworks, 48}, B{Pyramids, 52},
              B{GreatLighthouse, 55}, B{Kremlin, 72}, B{Pentagon, 75}, B{GlobeTheatre, 79}, B{HubbleTelescope, 80},
              B{Wealth, 81}, B{Science, 82}, B{DucalStable, 98}, B{Feitoria, 99}, B{Hammam, 114}, B{CityShield, 118},
              B{CityJet, 119}}) {
    EXPECT_EQ(ToInt(c.v), c.n);
    EXPECT_NE(Shipped().GetBuildingType(c.v), nullptr) << c.n;
  }
  struct T { TechnologyTypeEnum v; int n; };
  for (T c : {T{TechnologyTypeEnum::Optics, 13}, T{TechnologyTypeEnum::Astronomy, 32}, T{TechnologyTypeEnum::Navigation, 37},
              T{TechnologyTypeEnum::Military_Science, 46}, T{TechnologyTypeEnum::Flight, 55}, T{TechnologyTypeEnum::Railroad, 56},
              T{TechnologyTypeEnum::Telecommunication, 69}, T{TechnologyTypeEnum::The_Internet, 75},
              T{TechnologyTypeEnum::Vertical_Farming, 81}}) {
    EXPECT_EQ(ToInt(c.v), c.n);
    EXPECT_NE(Shipped().GetTechnology(c.v), nullptr) << c.n;
  }
}

TEST(ShippedRules, CivilizationsCoverEveryPlayerColour) {
  const GameData& d = Shipped();
  int playable = 0;
  for (const auto& c : d.civilizations) {
    if (c.type == CivilizationEnum::None) continue;
    ++playable;
    EXPECT_GE(c.cities.size(), 15u) << EnumName(c.type);
    EXPECT_FALSE(c.leader.empty()) << EnumName(c.type);
    EXPECT_FALSE(c.abilities.empty()) << EnumName(c.type);
    // A building listed as unique to a civilization must name that same civilization as its only
    // owner.
    for (auto b : c.uniqueBuidings) EXPECT_EQ(d.GetBuildingType(b)->onlyForCivilization, c.type);
  }
  EXPECT_GE(playable, 14);
  ASSERT_NE(d.GetCivilization(CivilizationEnum::None), nullptr);  // the player's state before a choice
}

TEST(ShippedRules, AdvisorEventsLoadAndTheTutorialChainStarts) {
  AdvisorData advisor;
  advisor.events = ReadAdvisorEvents(DataFolder() / "rules" / "advisorEvents.json", &Shipped());
  // The lookup is by name and the result is dereferenced below, so a missing event has to end the
  // test here.
  const AdvisorEventType* intro = advisor.GetEvent("GameIntro");
  ASSERT_NE(intro, nullptr);
  EXPECT_GE(advisor.GetSubEvents(*intro).size(), 2u);
  // These events are looked up by exact name, so renaming one in the JSON fails here.
  for (const char* name : {"FirstSettler", "FirstCity", "FirstCityProduction1", "EndOfTurnButton1", "FirstArmyUnit", "TechList"}) {
    EXPECT_NE(advisor.GetEvent(name), nullptr) << name;
  }
}

TEST(ShippedRules, EveryShownNameHasAnEnglishText) {
  std::ifstream in(DataFolder() / "Translations" / "en.json", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const Codec::JsonValue table = Codec::ParseJson(text.str());
  ASSERT_TRUE(table.IsArray());
  std::set<std::string> keys;
  for (std::size_t i = 0; i < table.Size(); ++i) {
    const auto* k = table.At(i).Find("key");
    const auto* v = table.At(i).Find("value");
    // Stops at the first malformed entry and prints its index, because the lines below dereference
    // both pointers and read them as strings.
    ASSERT_TRUE(k && v && k->IsString() && v->IsString()) << i;
    EXPECT_FALSE(v->AsString().empty()) << k->AsString();
    EXPECT_TRUE(keys.insert(k->AsString()).second) << "repeated key " << k->AsString();
  }
  const GameData& d = Shipped();
  // Checks one key against the English table. An empty name counts as nothing to show and is
  // skipped; what only labels the failure message.
  auto expect = [&](const std::string& key, const char* what) {
    if (!key.empty()) {
      EXPECT_TRUE(keys.count(key)) << what << " " << key;
    }
  };
  for (const auto& r : d.unitTypes) expect(r.name, "unit");
  // The comma keeps both calls inside the loop body, where r is in scope.
  for (const auto& r : d.buildingTypes) expect(r.name, "building"), expect(r.description, "building description");
  for (const auto& r : d.technologies) expect(r.name, "technology"), expect(r.description, "technology description");
  for (const auto& r : d.resourceTypes) expect(r.name, "resource");
  for (const auto& r : d.terrainResources) expect(r.name, "biome");
  for (const auto& r : d.terrainImprovementTypes) expect(r.name, "improvement");
  for (const auto& r : d.urbanImprovementTypes) expect(r.name, "road");
  for (const auto& r : d.eras) expect(r.name, "era");
  for (const auto& r : d.civilizations) expect(r.name, "civilization");
  for (const auto& r : d.unitPromotions) expect(r.name, "promotion");
  for (const auto& r : d.diplomacyTypes) expect(r.name, "diplomacy");
  for (const auto& r : d.advisorTypes) expect(r.name, "advisor");
  for (const auto& r : d.worldSizes) expect(r.name, "world size");
  // Here the enumerator's own name is the key, apart from any name in the rules records.
  for (const auto& e : EnumTraits<Hex::HexBiomeEnum>::Entries()) expect(std::string(e.name), "biome value");
  for (const auto& e : EnumTraits<SpyActionEnum>::Entries()) expect(std::string(e.name), "spy order");
  AdvisorData advisor;
  advisor.events = ReadAdvisorEvents(DataFolder() / "rules" / "advisorEvents.json");
  // The key is the event name behind a prefix, so GameIntro needs an entry TUT_GameIntro.
  for (const auto& e : advisor.events) expect("TUT_" + e.name, "advisor text");
}

TEST(ShippedRules, ScenesShareOneInstalledCatalogue) {
  // Starts from a clean state, so that a catalogue shared by an earlier test can't affect the
  // result.
  ResetSharedRules();
  auto first = InstallRules(DataFolder() / "rules");
  // The changed rarity also serves as a marker: if the second install read the files into a new
  // catalogue, this value would not carry over.
  first->SetResourceRarity(ResourceTypeEnum::Gold, 5);  // what the new-game settings do
  // Clears the active instance between the two installs, so the second has to put the shared
  // catalogue back in place.
  GameData::Install(nullptr);
  auto second = InstallRules(DataFolder() / "rules");
  EXPECT_EQ(first, second);
  EXPECT_EQ(GameData::instance, first);
  EXPECT_EQ(GameData::instance->GetResourceType(ResourceTypeEnum::Gold)->rarity, 5);
  EXPECT_TRUE(ValidateGameData(*GameData::instance).empty());
  // Drops the altered catalogue and the active instance, so that later tests in this process don't
  // inherit the changed rarity.
  ResetSharedRules();
  GameData::Install(nullptr);
}
