// The player's full record form and the merge of a received copy into the live player,
// on a small map with units, cities and a tactic, as the network handler runs it.
#include <gtest/gtest.h>

#include "model/party/Player.h"
#include "model/party/SceneSlots.h"
#include "model/party/Tactic.h"
#include "tests/support/TestWorld.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

class PlayerNetTest : public ::testing::Test {
 protected:
  // AddPlayer returns a reference, and the fixture keeps its address. The world's rules get two
  // additions: a building for the moon slots, and a unit on their first technology, so that
  // learning it has a visible result.
  PlayerNetTest() : w(WorldOptions::Units(16, 8)) {
    me = &w.AddPlayer(1);
    other = &w.AddPlayer(2);
    BuildingType lab;
    lab.type = BuildingTypeEnum::LunarLab;
    w.rules->buildingTypes.push_back(lab);
    TechnologyType& optics = w.rules->technologies.front();
    optics.units = {UnitTypeEnum::Warrior};
  }
  // Goes through the text of the full form, so the result shares no objects with the player passed
  // in except what the reader looks up in the rules and on the map.
  std::shared_ptr<Player> RoundTrip(const Player& p) { return Player::FromJson(Codec::ParseJson(p.ToJson(true))); }

  TestWorld w;
  Player* me = nullptr;
  Player* other = nullptr;
};

TEST_F(PlayerNetTest, FullFormReadsBackEveryField) {
  me->unitId = 12;
  me->cityId = 3;
  me->tacticId = 4;
  // The apostrophe checks escaping, because the record's strings are themselves in single quotes.
  me->lastCityName = "It's";
  me->gold = -5;
  me->goldPerTurn = 7;
  me->searchPoints = 9;
  me->searchPerTurn = 2;
  me->powerScore = 30;
  me->researchScore = 40;
  me->widerScore = 5;
  me->biggerScore = 6;
  me->technologies = {w.rules->GetTechnology(TechnologyTypeEnum::Optics)};
  me->currentResearch = w.rules->GetTechnology(TechnologyTypeEnum::Astronomy);
  me->techInProgress.Set(TechnologyTypeEnum::Optics, 3);
  me->visibility[5] = true;
  me->moonBuildings[2] = w.rules->GetBuildingType(BuildingTypeEnum::LunarLab);
  me->resourcesExtractors[1] = Engine::Handle<Hex::HexCell>(&w.Cell(3, 2));

  const std::string json = me->ToJson(true);
  // Moon slots are written in order, separated by semicolons, with 0 for an empty one. Slot 2 was
  // filled, so two zeros come before the building's number.
  EXPECT_NE(json.find("'moon':'0;0;" + std::to_string(ToInt(BuildingTypeEnum::LunarLab)) + ";0;"), std::string::npos);
  // Each extractor slot is a pair of cell coordinates, with -1,-1 for an empty slot. Slot 1 holds
  // cell 3,2 and so comes second.
  EXPECT_NE(json.find("'resExtractors':'-1,-1;3,2;-1,-1;"), std::string::npos);
  EXPECT_EQ(json.find("'tactics'"), std::string::npos) << "left out when empty";

  auto back = Player::FromJson(Codec::ParseJson(json));
  // Writing the read player again must give the same text, which covers the fields that have no
  // check of their own below.
  EXPECT_EQ(back->ToJson(true), json);
  EXPECT_EQ(back->lastCityName, "It's");
  EXPECT_EQ(back->visibility, me->visibility);
  // Compares addresses: the reader has to turn the coordinates back into the cell of the live map.
  EXPECT_EQ(back->resourcesExtractors[1].Get(), &w.Cell(3, 2));
  EXPECT_EQ(back->techInProgress, me->techInProgress);
}

TEST_F(PlayerNetTest, MalformedRecordsAreRefused) {
  const std::string good = me->ToJson(true);
  // Puts one changed value into the good record. The value has to bring its own quotes if it needs
  // them. A key that the record lacks, such as tactics when empty, is added before the closing
  // brace.
  auto with = [&](const std::string& key, const std::string& value) {
    const auto at = good.find("'" + key + "':");
    if (at == std::string::npos) return good.substr(0, good.size() - 1) + ",'" + key + "':" + value + "}";
    // Skips the key, its two quotes and the colon: for gold that is 4 + 3 = 7 characters.
    const auto start = at + key.size() + 3;
    const bool quoted = good[start] == '\'';
    // A quoted value ends after its closing quote, since it may contain commas. An unquoted one
    // ends before the next comma or brace.
    const auto end = quoted ? good.find('\'', start + 1) + 1 : good.find_first_of(",}", start);
    return good.substr(0, start) + value + good.substr(end);
  };
  // Builds a quoted list of count entries in which only the first may differ: items("0", "0", 3)
  // gives '0;0;0'.
  auto items = [](std::string first, const std::string& rest, int count) {
    for (int i = 1; i < count; ++i) first += ";" + rest;
    return "'" + first + "'";
  };
  const int cells = static_cast<int>(w.grid().cells.size());
  struct Case {
    const char* key;
    std::string value;
  };
  // Each row breaks one rule while the rest of the record stays good. The lists fail in two ways:
  // wrong length, such as '1;0' for the visibility of the whole map or 11 moon slots, and right
  // length with a bad entry, such as a 2 among visibility flags or single numbers where extractors
  // need pairs. Points in progress need a technology and a count that isn't negative.
  const Case cases[] = {
      {"gold", "2147483647"},
      {"searchPoints", "-1"},
      {"unitId", "2147483647"},
      {"currentResearch", "99999"},
      {"currentResearch", std::to_string(ToInt(TechnologyTypeEnum::Writing))},  // not in the rules
      {"technologies", "'1;x'"},
      {"techInProgress", "'" + std::to_string(ToInt(TechnologyTypeEnum::Optics)) + "'"},
      {"techInProgress", "'" + std::to_string(ToInt(TechnologyTypeEnum::Optics)) + ";-4'"},
      {"visibility", "'1;0'"},
      {"visibility", items("2", "1", cells)},
      {"moon", items("0", "0", 11)},
      {"moon", "'7777;0;0;0;0;0;0;0;0;0;0;0'"},
      {"resExtractors", "'1;2;3;4;5;6;7;8;9;10;11;12'"},
      {"tactics", "'none'"},
      {"control", "42"},
  };
  // The unchanged record must be readable, or the throws below would prove nothing about the
  // changed values.
  EXPECT_NO_THROW(Player::FromJson(Codec::ParseJson(good)));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    EXPECT_THROW(Player::FromJson(Codec::ParseJson(with(c.key, c.value))), Codec::CodecError);
  }
  // An extractor outside the map is no extractor.
  auto off = Player::FromJson(Codec::ParseJson(with("resExtractors", items("99,99", "-1,-1", 12))));
  EXPECT_FALSE(off->resourcesExtractors[0]);
}

TEST_F(PlayerNetTest, MergeLearnsKeepsWhoItIsAndPlacesExtractorsOnce) {
  struct Extractors : ResourceExtractorSlot {
    std::vector<std::string> calls;
    void PlaceResourcesExtractor(Hex::HexCell& c) override { calls.push_back("place " + std::to_string(c.index)); }
    void RemoveResourcesExtractor(Hex::HexCell& c) override { calls.push_back("remove " + std::to_string(c.index)); }
  } map;
  // Declared after map, so it is destroyed before the object it registered.
  const Engine::Registration registered = ResourceExtractorSlot::Register(map);
  std::vector<std::string>& calls = map.calls;
  me->name = "me";
  me->resourcesExtractors[0] = Engine::Handle<Hex::HexCell>(&w.Cell(1, 1));
  me->resourcesExtractors[1] = Engine::Handle<Hex::HexCell>(&w.Cell(2, 1));

  Player copy;
  copy.id = 77;
  copy.name = "renamed";
  copy.gold = 500;
  copy.tacticId = 9;
  copy.technologies = {w.rules->GetTechnology(TechnologyTypeEnum::Optics)};
  copy.currentResearch = w.rules->GetTechnology(TechnologyTypeEnum::Astronomy);
  // Slot 0 is the same cell on both sides and must cause no call. Slot 1 moves from cell 2,1 to
  // cell 3,1 and must cause two.
  copy.resourcesExtractors[0] = me->resourcesExtractors[0];
  copy.resourcesExtractors[1] = Engine::Handle<Hex::HexCell>(&w.Cell(3, 1));
  copy.visibility.assign(me->visibility.size(), true);

  // The second merge brings nothing new. If it learnt or placed anything again, the unit list or
  // the list of calls checked below would be longer.
  me->UpdateFromNet(copy);
  me->UpdateFromNet(copy);
  // The copy carries id 77 and another name, yet neither may reach the live player.
  EXPECT_EQ(me->id, 1);
  EXPECT_EQ(me->name, "me");
  EXPECT_EQ(me->gold, 500);
  EXPECT_EQ(me->tacticId, 9);
  ASSERT_EQ(me->availableUnits.size(), 1u) << "learnt with what it unlocks, once";
  EXPECT_EQ(me->currentResearch, copy.currentResearch);
  // The order counts too: the old extractor is removed before the new one is placed.
  EXPECT_EQ(calls, (std::vector<std::string>{"remove " + std::to_string(w.Cell(2, 1).index),
                                             "place " + std::to_string(w.Cell(3, 1).index)}));
  EXPECT_EQ(me->visibility, copy.visibility);

  // A copy that knows less takes nothing away.
  copy.technologies.clear();
  me->UpdateFromNet(copy);
  EXPECT_EQ(me->technologies.size(), 1u);
}

TEST_F(PlayerNetTest, ReceivedTacticsAreMergedOntoTheLiveOnes) {
  Unit& first = w.AddUnit(UnitTypeEnum::Warrior, *me, 1, 1);
  Unit& second = w.AddUnit(UnitTypeEnum::Warrior, *me, 2, 1);
  auto kept = std::make_shared<AI::Tactic>();
  kept->id = 1;
  kept->player = w.Shared(*me);
  kept->units.emplace_back(&first);
  me->tactics.push_back(kept);
  AI::RestoreTacticLinks(*me);
  // Tactic 2 is missing from the copy sent below, so the merge has to take it off the live player.
  auto dropped = std::make_shared<AI::Tactic>();
  dropped->id = 2;
  dropped->player = w.Shared(*me);
  me->tactics.push_back(dropped);

  // The copy as another device sends it: tactic 1 now holds the second unit only.
  Player sender;
  // The reader refuses a visibility list whose length doesn't fit the map, so the sender takes
  // over a list of the right length.
  sender.visibility = me->visibility;
  auto sent = std::make_shared<AI::Tactic>();
  sent->id = 1;
  sent->player = w.Shared(*me);
  sent->units.emplace_back(&second);
  sent->action = UnitActionEnum::TacticReady;
  sender.tactics.push_back(sent);
  // Reading the text back gives a tactic object of its own, so the merge can't pass by simply
  // finding the same pointer.
  auto copy = RoundTrip(sender);
  ASSERT_EQ(copy->tactics.size(), 1u);

  me->UpdateFromNet(*copy);
  ASSERT_EQ(me->tactics.size(), 1u);
  // Compares pointers: the received values go into the existing object, so that other holders of
  // it see the change.
  EXPECT_EQ(me->tactics.front(), kept) << "the live tactic object stays";
  EXPECT_EQ(kept->action, UnitActionEnum::TacticReady);
  // The test itself still holds kept, so the tactic is alive here, and an expired link means that
  // the merge cleared it for the unit that left.
  EXPECT_TRUE(first.tactic.expired());
  EXPECT_EQ(second.tactic.lock(), kept);
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
