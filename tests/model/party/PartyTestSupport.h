/*
 * Builds a small, hand-made set of game rules and a gtest fixture that installs it. The fixture
 * remembers the global rules and the global party, swaps in the catalogue and an empty party
 * before each test, and puts the remembered ones back afterwards. Tests then reach records through
 * the installed catalogue and add players to the fixture's party, which is the same object as the
 * global one. Rule records are compared by address in places, so a test has to take them from the
 * installed catalogue and not build its own copies.
 */
#pragma once
// A small rules catalogue and a current party for the party, player and diplomacy tests,
// put back as they were after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::testing {

using B = BuildingTypeEnum;
using T = TechnologyTypeEnum;
using U = UnitTypeEnum;

// The entries are chosen as cases: a plain building, a replacement, a wonder, a building for one
// civilization, and units whose upgrade lines meet. Expected values in the tests, such as scores
// and list orders, come straight from these records.
inline std::shared_ptr<GameData> MakeCatalogue() {
  auto data = std::make_shared<GameData>();
  for (EraEnum e : {EraEnum::Ancient, EraEnum::Classic, EraEnum::Medieval, EraEnum::Renaissance}) {
    Era era;
    era.era = e;
    data->eras.push_back(era);
  }
  auto civ = [&](CivilizationEnum type, std::vector<std::string> cities) {
    Civilization c;
    c.type = type;
    c.cities = std::move(cities);
    data->civilizations.push_back(c);
  };
  civ(CivilizationEnum::None, {});
  civ(CivilizationEnum::Egypt, {"Thebes", "Memphis"});
  // Greece has no city names and no building of its own, so it covers the empty name list and the
  // building that must be skipped.
  civ(CivilizationEnum::Greece, {});

  auto building = [&](B type, B replace = B::None, CivilizationEnum only = CivilizationEnum::None,
                      bool wonder = false) {
    BuildingType b;
    b.type = type;
    b.replaceBuilding = replace;
    b.onlyForCivilization = only;
    b.isUniqueInWorld = wonder;
    data->buildingTypes.push_back(b);
  };
  building(B::Granary);
  building(B::Library);
  // The second argument names the building that is replaced: University takes the place of
  // Library, and so does Temple below, but that one is for Egypt only.
  building(B::University, B::Library);
  building(B::Pyramids, B::Granary, CivilizationEnum::None, true);
  building(B::Temple, B::Library, CivilizationEnum::Egypt);

  auto unit = [&](U type, U upgrade = U::None) {
    UnitType u;
    u.type = type;
    u.unitUpgrade = upgrade;
    data->unitTypes.push_back(u);
  };
  // Two lines meet in Musketeer: Warrior to Swordsman to Musketeer, and Pikeman to Musketeer.
  // Scout to Spy stands apart from them.
  unit(U::Warrior, U::Swordsman);
  unit(U::Swordsman, U::Musketeer);
  unit(U::Scout, U::Spy);
  unit(U::Spy);
  unit(U::Pikeman, U::Musketeer);
  unit(U::Musketeer);

  ResourceType iron;
  iron.type = ResourceTypeEnum::Iron;
  data->resourceTypes.push_back(iron);

  // Returns a reference into the vector so that a caller can fill in what the technology unlocks
  // after it has been stored.
  auto tech = [&](T type, EraEnum era, int cost, std::vector<T> required = {}) -> TechnologyType& {
    TechnologyType t;
    t.type = type;
    t.era = era;
    t.cost = cost;
    t.requiredTechs = std::move(required);
    data->technologies.push_back(t);
    return data->technologies.back();
  };
  // Eight technologies follow, so the vector doesn't reallocate while they are added and the
  // references handed out by tech stay valid. Raise the number when adding more.
  data->technologies.reserve(8);
  tech(T::Pottery, EraEnum::Ancient, 20).buildings = {B::Granary};
  tech(T::Writing, EraEnum::Ancient, 30).buildings = {B::Library};
  tech(T::Philosophy, EraEnum::Classic, 100, {T::Writing}).buildings = {B::University};
  tech(T::Masonry, EraEnum::Ancient, 40).buildings = {B::Pyramids, B::Temple};
  {
    auto& t = tech(T::Bronze_Working, EraEnum::Classic, 50, {T::Pottery, T::Writing});
    t.units = {U::Swordsman, U::Spy};
    t.resourcesRevealed = {ResourceTypeEnum::Iron};
    t.improvements = {TerrainImprovementTypeEnum::Mine};
    t.urbans = {UrbanImprovementTypeEnum::Roads};
  }
  tech(T::Theology, EraEnum::Medieval, 200);
  tech(T::Military_Science, EraEnum::Renaissance, 300);
  tech(T::Telecommunication, EraEnum::Classic, 400);

  for (DiplomacyTypeEnum d : {DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::None, DiplomacyTypeEnum::Friend,
                              DiplomacyTypeEnum::Ally, DiplomacyTypeEnum::War}) {
    DiplomacyType type;
    type.type = d;
    data->diplomacyTypes.push_back(type);
  }

  UnitSymbol sword;
  sword.symbol = UnitSymbolEnum::Infantry;
  sword.material = "Symbols/Infantry";
  data->unitSymbols.push_back(sword);
  return data;
}

// Installs the catalogue above and a fresh current party.
class PartyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both globals must be saved before the lines below overwrite them.
    savedData_ = GameData::instance;
    savedParty_ = Global::party;
    GameData::Install(MakeCatalogue());
    party = std::make_shared<Party>();
    Global::party = party;
  }
  void TearDown() override {
    GameData::Install(savedData_);
    Global::party = savedParty_;
  }

  // Dereferences the installed catalogue, so it can be used only after SetUp has run.
  const GameData& Rules() const { return *GameData::instance; }
  // The type must be in the catalogue, as the result is dereferenced unchecked.
  const TechnologyType& Tech(T t) const { return *Rules().GetTechnology(t); }

  std::shared_ptr<Player> AddPlayer(int id, std::string deviceId) {
    auto p = std::make_shared<Player>();
    p->id = id;
    p->deviceId = std::move(deviceId);
    party->players.push_back(p);
    return p;
  }

  std::shared_ptr<Party> party;

 private:
  std::shared_ptr<GameData> savedData_;
  std::shared_ptr<Party> savedParty_;
};

inline Codec::JsonValue Parse(const std::string& text) { return Codec::ParseJson(text); }

}  // namespace Kelvarin::Game::testing
