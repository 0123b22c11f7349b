// Saved games: a played game saved, loaded and saved again gives the same text; the
// fixtures of older versions load with their version's lines; damaged files are refused
// before anything changes; the version check compares part by part.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "engine/Files.h"
#include "generator/SavedGame.h"
#include "generator/SavedGameWriter.h"
#include "model/cities/Spy.h"
#include "model/RecordRead.h"
#include "tests/engine/TempDir.h"
#include "tests/support/GameWorld.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

using Engine::Testing::TempDir;
using Hex::SavedGameError;

std::string Fixture(const std::string& name) {
  return *Engine::ReadFile(std::filesystem::path(VDN_FIXTURES_DIR) / "saves" / name);
}

// The Load type makes a GameWorld read the file while it is constructed, so the tests can look at
// lastError straight afterwards.
Hex::HexWorldParam LoadParam(const std::string& file) {
  Hex::HexWorldParam p;
  p.worldType = Hex::HexWorldTypeEnum::Load;
  p.worldMapFile = file;
  return p;
}

// Goes from the model to the text without a file, so neither compression nor the path plays a part
// in the comparison.
std::string SavedText(GameWorld& s) {
  return Hex::SavedGameText(Hex::CaptureSavedGame(*s.party, s.Grid(), s.world->mapCameraPosition, nullptr));
}

// Two civilizations with a few cities, units of every kind of link (home city, carrier,
// army, target, promotion) and twenty scripted turns of their cities' ends of turn.
struct PlayedGame {
  GameWorld s{SmallWorld(4242)};
  explicit PlayedGame() {
    s.AddPlayers(3);
    auto sites = s.InlandCells(2);
    for (std::size_t i = 0, k = 0; i < 3 && k < sites.size(); ++i) {
      for (int c = 0; c < 2 && k < sites.size(); ++c) {
        HexCell* at = sites[k];
        // Three players with two tries each make six picks, a seventh of the list apart: with 70
        // sites they are 0, 10, 20, 30, 40 and 50. The step comes before the test for a taken
        // site, so a skipped site is passed over and not tried again.
        k += sites.size() / 7;
        // A skipped site leaves its player with fewer cities, which is why the tests assert the
        // cities they need.
        if (at->city || at->territory) continue;
        if (City* city = s.Found(s.P(i), *at)) {
          city->StartConstruction(s.Type(UnitTypeEnum::Warrior));
          s.Place(UnitTypeEnum::Warrior, *at, s.P(i));
          Unit* w = s.Place(UnitTypeEnum::Worker, *at, s.P(i));
          // Gives the worker a target cell, so that the save has a link from a unit to a cell to
          // restore.
          w->targetCell = *s.Grid().GetCellsInRadius(at, 1).back();
        }
      }
    }
    // The fractions .5 and .25 are exact in binary, so no rounding can blur the comparison of the
    // texts.
    s.world->mapCameraPosition = {12.5f, 30, -7.25f};
    s.party->turnNumber = 1;
    for (int turn = 0; turn < 20; ++turn) {
      for (const auto& p : s.party->players) s.EndOfTurn(*p);
      ++s.party->turnNumber;
    }
    // The second player has the turn, so a load that simply fell back to the first would be
    // noticed.
    s.party->playerTurn = s.party->players.at(1);
  }
};

TEST(SavedGame, PlayedGameSavesLoadsAndSavesAlikePlainAndCompressed) {
  TempDir dir;
  std::string first;
  {
    // The played game ends with this block, and the loads below work from the two files alone.
    PlayedGame g;
    ASSERT_TRUE(g.s.generated);
    ASSERT_GE(g.s.P(0).cities.size(), 1u);
    first = SavedText(g.s);
    Global::compressSave = false;
    g.s.world->SaveParty((dir.path / "plain.vdn").string());
    Global::compressSave = true;
    g.s.world->SaveParty((dir.path / "packed.vdn").string());
  }
  const std::string plain = *Engine::ReadFile(dir.path / "plain.vdn");
  // An uncompressed save opens with the UTF-8 byte-order mark and the version line. The packed
  // file must not open with the mark, which shows that the compression flag took effect.
  EXPECT_TRUE(plain.starts_with("\xEF\xBB\xBF" "2.8\n"));
  EXPECT_FALSE(Engine::ReadFile(dir.path / "packed.vdn")->starts_with("\xEF\xBB\xBF"));
  for (const char* name : {"plain.vdn", "packed.vdn"}) {
    SCOPED_TRACE(name);
    GameWorld loaded(LoadParam((dir.path / name).string()));
    ASSERT_TRUE(loaded.generated);
    ASSERT_EQ(loaded.gen->generator->lastError, "");
    // The scene takes the file's world type once the load is over.
    loaded.party->worldParam.worldType = loaded.gen->generator->loadedWorldType;
    // The texts can match only because the world type was put back just before. Right after a load
    // the party still holds Load, while the first text was written with the type of the played
    // world.
    const std::string again = SavedText(loaded);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole saves. The mismatch
    // call is given both ends, so it also stops correctly when one text is shorter.
    EXPECT_TRUE(again == first) << "first difference at byte "
                                << std::mismatch(again.begin(), again.end(), first.begin(), first.end()).first - again.begin();
    loaded.ExpectListsInStep();
    ASSERT_EQ(loaded.party->players.size(), 3u);
    EXPECT_EQ(loaded.party->userPlayer, loaded.party->players[0]) << "the standalone human";
    EXPECT_EQ(loaded.party->playerTurn, loaded.party->players[1]);
    // Both sides must return the same object. Two equal records would drift apart as soon as one
    // side changed its own.
    EXPECT_EQ(loaded.P(0).GetDiplomacy(loaded.P(1)), loaded.P(1).GetDiplomacy(loaded.P(0))) << "one shared record";
    // The loaded game plays on with its lists in step every turn.
    for (int turn = 0; turn < 20; ++turn) {
      for (const auto& p : loaded.party->players) loaded.EndOfTurn(*p);
      loaded.ExpectListsInStep();
    }
  }
}

TEST(SavedGame, FixturesOfEachVersionReadTheirLines) {
  struct Case {
    const char* file;
    int timePerTurn;  // the party's own value when the file has none
    int armySize;
    bool homed;
  };
  // Shows from which fixture on a value is read. The 2.0 file yields an army of 1 and no home
  // city, the 2.4 file yields 2 and a home, and only the 2.8 file has a time per turn of its own,
  // 90 instead of 120.
  for (const Case& c : {Case{"v20.vdn", 120, 1, false}, Case{"v24.vdn", 120, 2, true},
                        Case{"v27.vdn", 120, 2, true}, Case{"v28.vdn", 90, 2, true}}) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "f.vdn", Fixture(c.file)));
    GameWorld s(LoadParam((dir.path / "f.vdn").string()));
    ASSERT_EQ(s.gen->generator->lastError, "");
    EXPECT_EQ(s.party->timePerTurn, c.timePerTurn);
    EXPECT_EQ(s.party->turnNumber, 12);
    EXPECT_EQ(s.gen->generator->loadedWorldType, Hex::HexWorldTypeEnum::Continents);
    // The loader leaves the party's type at Load and reports the type stored in the file
    // separately, as loadedWorldType.
    EXPECT_EQ(s.party->worldParam.worldType, Hex::HexWorldTypeEnum::Load);
    ASSERT_EQ(s.party->players.size(), 2u);
    Player& p = s.P(0);
    // The accented letter checks that a name outside ASCII comes through the reader unchanged.
    EXPECT_EQ(p.name, "Ada\u00e9");
    ASSERT_EQ(p.cities.size(), 1u);
    City& city = *p.cities[0];
    EXPECT_EQ(city.cityName, "Home");
    EXPECT_EQ(p.capitalCity.Get(), &city);
    EXPECT_EQ(city.territory.size(), 3u);
    ASSERT_EQ(p.units.size(), 2u);
    EXPECT_EQ(p.units[1]->armySize, c.armySize);
    EXPECT_EQ(p.units[0]->cityHome.Get() == &city, c.homed);
    EXPECT_EQ(p.units[1]->targetCell.Get(), s.Grid().GetCell(4, 4));
    EXPECT_EQ(p.units[0]->currentTerraforming, Hex::HexBiomeEnum::None);
    EXPECT_TRUE(s.Grid().GetCell(1, 1)->HasOutgoingRiver());
    EXPECT_NE(s.Grid().GetCell(3, 3)->improvementType, nullptr);
    EXPECT_EQ(s.world->mapCameraPosition.x, 10.5f);
    EXPECT_TRUE(s.gen->generator->riversLoaded);
    auto d = p.GetDiplomacy(s.P(1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, s.P(1).GetDiplomacy(p));
    s.ExpectListsInStep();
  }
}

// Each damaged text is refused whole, with the line it broke on.
TEST(SavedGame, DamagedTextsAreRefusedBeforeAnythingChanges) {
  const std::string good = Fixture("v28.vdn");
  std::vector<std::string> lines;
  {
    std::istringstream in(good);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  auto with = [&](std::size_t line, const std::string& value) {
    std::vector<std::string> copy = lines;
    copy.at(line) = value;
    std::string out;
    for (const auto& l : copy) out += l + "\n";
    return out;
  };
  // Every cut short of the last line ends early somewhere.
  for (std::size_t keep = 0; keep + 1 < lines.size(); ++keep) {
    std::string cut;
    for (std::size_t i = 0; i < keep; ++i) cut += lines[i] + "\n";
    // The cuts run from an empty text up to one that lacks just the last line.
    EXPECT_THROW(Hex::ParseSavedGame(cut), SavedGameError) << "kept " << keep << " lines";
  }
  struct Bad {
    std::size_t line;
    const char* value;
  };
  // Each entry damages one line of a text that is otherwise good. They cover words in place of
  // numbers, counts far too large, values out of range and lists of the wrong length.
  for (const Bad& b : {Bad{2, "twelve"}, Bad{2, "2147483647"}, Bad{5, "9"}, Bad{7, "Maybe"}, Bad{19, "12"},
                       Bad{19, "-8"}, Bad{20, "1048576"}, Bad{21, "1;2"}, Bad{22, "3;0;0;0;"}, Bad{22, "99;0;0;0;"},
                       Bad{23, "2147483647"}, Bad{24, "9;9;1"}, Bad{24, "1;1;7"}, Bad{25, "65"}}) {
    SCOPED_TRACE(std::to_string(b.line) + ": " + b.value);
    // A try block is used in place of EXPECT_THROW because the message has to be checked as well.
    try {
      Hex::ParseSavedGame(with(b.line, b.value));
      ADD_FAILURE() << "accepted";
    } catch (const SavedGameError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("line ")) << e.what();
    }
  }

  // Through the loader: the message, and the party and the grid as they were.
  TempDir dir;
  // The same damage, now read from a file by the loader, which turns the exception into lastError.
  ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "bad.vdn", with(24, "9;9;1")));
  GameWorld s(LoadParam((dir.path / "bad.vdn").string()));
  EXPECT_TRUE(s.gen->generator->lastError.starts_with("Error: line 25")) << s.gen->generator->lastError;
  // The world was made for this load, so its party and grid were empty before and have to be empty
  // after the refusal.
  EXPECT_TRUE(s.party->players.empty());
  EXPECT_TRUE(s.Grid().cells.empty());
  // The program stays usable: the good file loads afterwards.
  ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "good.vdn", good));
  GameWorld again(LoadParam((dir.path / "good.vdn").string()));
  EXPECT_EQ(again.gen->generator->lastError, "");
  EXPECT_EQ(again.party->players.size(), 2u);
}

// Spies come back in their owner's and their city's lists with their orders; a spy line
// the spy's own reader refuses fails the load with its message.
TEST(SavedGame, SpiesLoadIntoBothListsAndDamagedRecordsFailBeforeTheSceneIsRebuilt) {
  TempDir dir;
  std::string first;
  {
    PlayedGame g;
    ASSERT_GE(g.s.P(1).cities.size(), 1u);
    // Player 0 owns this spy, but it sits in a city of player 1. The second spy belongs to player
    // 1 and sits in the same city, so the city must list two spies after the load and each player
    // one.
    Spy& spy = *g.s.world->PlaceSpy(*g.s.P(1).cities[0], g.s.P(0), std::nullopt, false);
    spy.name = "Mole";
    spy.level = 3;
    spy.xp = 7;
    spy.currentAction = SpyActionEnum::Sabotage;
    spy.nbTurnsLeft = 4;
    g.s.world->PlaceSpy(*g.s.P(1).cities[0], g.s.P(1), std::nullopt, false);
    first = SavedText(g.s);
    // The compression flag is global, so its value is put back after the save. The file has to be
    // plain text because the second half of the test edits it.
    const bool compress = Global::compressSave;
    Global::compressSave = false;
    g.s.world->SaveParty((dir.path / "spies.vdn").string());
    Global::compressSave = compress;
  }
  {
    GameWorld loaded(LoadParam((dir.path / "spies.vdn").string()));
    ASSERT_EQ(loaded.gen->generator->lastError, "");
    loaded.party->worldParam.worldType = loaded.gen->generator->loadedWorldType;
    EXPECT_TRUE(SavedText(loaded) == first);
    ASSERT_EQ(loaded.P(0).spies.size(), 1u);
    const Spy& spy = *loaded.P(0).spies[0];
    // The city is looked up again in the loaded party, since the one the spy was placed in went
    // with the first world.
    City* home = loaded.P(1).cities[0].Get();
    EXPECT_EQ(spy.city.Get(), home);
    EXPECT_EQ(spy.player, &loaded.P(0));
    EXPECT_EQ(spy.name, "Mole");
    EXPECT_EQ(spy.level, 3);
    EXPECT_EQ(spy.xp, 7);
    EXPECT_EQ(spy.currentAction, SpyActionEnum::Sabotage);
    EXPECT_EQ(spy.nbTurnsLeft, 4);
    EXPECT_EQ(home->spies.size(), 2u) << "the visitor and the city's own";
    EXPECT_EQ(loaded.P(1).spies.size(), 1u);
  }
  // A damaged record between players fails the load before anything of the scene is
  // replaced: no map was made, no player taken in. These records are read last, once
  // everything they name is in place, so before they were read only then, with the map
  // and the party already rebuilt.
  const std::string text = *Engine::ReadFile(dir.path / "spies.vdn");
  struct Damage {
    const char* was;
    const char* now;
    const char* error;
  };
  // 200000 turns left passed the saved game's former bound of a game's turns.
  for (const Damage& d : {Damage{"'nbTurnsLeft':4", "'nbTurnsLeft':200000", "a spy record is malformed"},
                          Damage{"'nbTurnsLeft':4", "'nbTurnsLeft':-1", "a spy record is malformed"},
                          Damage{"'openBorders':'False'", "'openBorders':'Maybe'", "a diplomacy record is malformed"}}) {
    SCOPED_TRACE(d.now);
    std::string damaged = text;
    // Takes the first match and asserts that there is one. If the record were written differently,
    // the text would stay undamaged and the case would test nothing.
    const std::size_t at = damaged.find(d.was);
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at, std::string(d.was).size(), d.now);
    ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "bad.vdn", damaged));
    GameWorld s(LoadParam((dir.path / "bad.vdn").string()));
    // The message is searched for anywhere in lastError, because the loader puts its own prefix in
    // front.
    EXPECT_NE(s.gen->generator->lastError.find(d.error), std::string::npos) << s.gen->generator->lastError;
    EXPECT_TRUE(s.Grid().cells.empty());
    EXPECT_TRUE(s.party->players.empty());
  }
}

// Parts compare as numbers and not as text: 2.08 counts as 2.8, while 2.10 is newer because 10 is
// above 8. A further part makes 2.8.1 newer than 2.8, and a part that is no number or an empty
// version is refused.
TEST(SavedGame, VersionsCompareByParts) {
  struct Case {
    const char* file;
    bool supported;
  };
  for (const Case& c : {Case{"2.8", true}, Case{"2.0", true}, Case{"1.9", true}, Case{"2.08", true},
                        Case{"2.9", false}, Case{"2.10", false}, Case{"3", false}, Case{"2.8.1", false},
                        Case{"2.x", false}, Case{"", false}})
    EXPECT_EQ(Hex::IsSavedGameVersionSupported(c.file, "2.8"), c.supported) << c.file;

  std::string newer = Fixture("v28.vdn");
  // Overwrites the three characters that the text opens with, so the version is the only change to
  // a save that otherwise loads.
  newer.replace(0, 3, "2.9");
  TempDir dir;
  ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "new.vdn", newer));
  GameWorld s(LoadParam((dir.path / "new.vdn").string()));
  EXPECT_EQ(s.gen->generator->lastError, "Error: A newer version of the game is needed. Please update the game.");
  // The header of a too new file can still be read, so the caller gets the party information and
  // can then ask whether its version is supported.
  auto info = Hex::GetPartyInfoFromFile((dir.path / "new.vdn").string());
  EXPECT_FALSE(Hex::CheckIfPartyVersionIsSupported(*info));
}

TEST(SavedGame, HeaderReaderGivesTheMenusThePartyAndItsPlayers) {
  auto info = Hex::PartyInfoFromText(Fixture("v27.vdn"));
  EXPECT_EQ(info->version, "2.7");
  EXPECT_EQ(info->id, "party-1");
  EXPECT_EQ(info->turnNumber, 12);
  EXPECT_EQ(info->timePerTurn, 120) << "no line before 2.8";
  // Here the type is the one in the file, unlike after a full load, where the party holds Load.
  EXPECT_EQ(info->worldParam.worldType, Hex::HexWorldTypeEnum::Continents) << "the stored type itself";
  EXPECT_EQ(info->worldParam.xSize, 8);
  ASSERT_EQ(info->players.size(), 2u);
  EXPECT_EQ(info->players[1]->deviceId, "ai-1");
  EXPECT_EQ(info->players[1]->unitId, 100005);
  EXPECT_EQ(info->playerTurn, info->players[0]);
  EXPECT_TRUE(Hex::CheckIfPartyVersionIsSupported(*info));
}

// The format is read line by line, so a break inside a name would push each later value down a
// line. The writer drops \n and \r, which turns the first name into TwoLines.
TEST(SavedGame, NamesWithLineBreaksCannotShiftLines) {
  Hex::SavedGame g = Hex::ParseSavedGame(Fixture("v28.vdn"));
  g.players[0].name = "Two\nLines\r";
  g.players[0].cities[0].name = "New\nHome";
  const Hex::SavedGame back = Hex::ParseSavedGame(Hex::SavedGameText(g));
  EXPECT_EQ(back.players[0].name, "TwoLines");
  EXPECT_EQ(back.players[0].cities[0].name, "NewHome");
  // The second player is written after both changed names, so a correct id here shows that the
  // lines are still in step.
  EXPECT_EQ(back.players[1].deviceId, "ai-1");
}

// Whatever the model holds, the writer writes what its own reader takes: numbers beyond
// every range come back at the range's end.
TEST(SavedGame, TheWriterWritesOnlyWhatTheReaderTakes) {
  Hex::SavedGame g = Hex::ParseSavedGame(Fixture("v28.vdn"));
  ASSERT_FALSE(g.players.empty());
  ASSERT_FALSE(g.players[0].cities.empty());
  ASSERT_FALSE(g.players[0].units.empty());
  for (const int extreme : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(extreme);
    // Each pass starts from a fresh copy, so the values of the first extreme do not reach the
    // second.
    Hex::SavedGame x = g;
    // Looping over the addresses sets many fields to the extreme at once. A new numeric field is
    // covered only when it is added to one of these lists.
    for (int* n : {&x.turnNumber, &x.turnPlayerId, &x.productionSpeed, &x.numAI, &x.numHumans}) *n = extreme;
    x.timePerTurn = extreme;
    x.camera = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -3e38f};
    Hex::SavedPlayer& p = x.players[0];
    for (int* n : {&p.id, &p.unitId, &p.cityId, &p.tacticId, &p.gold, &p.searchPoints}) *n = extreme;
    p.color = {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()};
    // Uses a technology the player already has, if there is one, so that its number is valid and
    // only the amount beside it is extreme.
    p.techInProgress.emplace_back(p.technologies.empty() ? 0 : p.technologies[0], extreme);
    Hex::SavedCity& c = p.cities[0];
    for (int* n : {&c.id, &c.size, &c.currentHP, &c.totalProduction, &c.totalFood, &c.totalCulture,
                   &c.nbCityExpansions, &c.movePoints})
      *n = extreme;
    Hex::SavedUnit& u = p.units[0];
    for (int* n : {&u.id, &u.xp, &u.improvementTime, &u.power, &u.defense, &u.visibilityRange, &u.attackRange,
                   &u.currentHitPoints, &u.hitPoints, &u.currentMovePoints, &u.movePoints, &u.numInterceptions,
                   &u.nbTurnDefending, &u.rank, &u.armySize, &u.cityHome, &u.transportCapacity, &u.carrier})
      *n = extreme;
    Hex::SavedGame back;
    ASSERT_NO_THROW(back = Hex::ParseSavedGame(Hex::SavedGameText(x)));
    // Amounts are limited on both sides, to plus or minus kMaxAmount. An army size is held between
    // 1 and 1000, so the lowest int comes back as 1.
    EXPECT_EQ(back.players[0].cities[0].totalFood, extreme > 0 ? detail::kMaxAmount : -detail::kMaxAmount);
    EXPECT_EQ(back.players[0].units[0].armySize, extreme > 0 ? 1000 : 1);
    // The second camera value was not a number, for which no nearest bound exists, and it comes
    // back as 0.
    EXPECT_EQ(back.camera[1], 0.0f);
  }
}

TEST(SavedGame, DuplicateIdsAreRefused) {
  const Hex::SavedGame g = Hex::ParseSavedGame(Fixture("v28.vdn"));
  ASSERT_GE(g.players.size(), 2u);
  struct Case {
    const char* what;
    // Changes a copy of the good game so that two of its records share an id.
    std::function<void(Hex::SavedGame&)> twin;
  };
  const Case cases[] = {
      {"two players have the id", [](Hex::SavedGame& x) { x.players[1].id = x.players[0].id; }},
      {"two cities have the id",
       [](Hex::SavedGame& x) {
         Hex::SavedCity c = x.players[0].cities[0];
         // Moves the copied city 4 columns along, wrapping at the width, so that the two cities do
         // not share a cell and the id is what they have in common. With a width of 8, column 6
         // becomes 2.
         c.location.x = (c.location.x + 4) % x.width;
         x.players[1].cities.push_back(c);
       }},
      {"two units have the id", [](Hex::SavedGame& x) { x.players[1].units.push_back(x.players[0].units[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hex::SavedGame x = g;
    c.twin(x);
    try {
      Hex::ParseSavedGame(Hex::SavedGameText(x));
      ADD_FAILURE() << "accepted";
    } catch (const SavedGameError& e) {
      // The expected messages start with the duplicate itself and not with a line number, as those
      // for a damaged line do.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.what)) << e.what();
    }
  }
}

// A number the format takes (one of its enumeration's) but the rules hold no record for,
// None among them, fails the load with an error instead of reading a record that is not.
TEST(SavedGame, NumbersTheRulesHaveNoRecordForFailTheLoad) {
  const Hex::SavedGame g = Hex::ParseSavedGame(Fixture("v28.vdn"));
  ASSERT_FALSE(g.players.empty());
  ASSERT_FALSE(g.players[0].cities.empty());
  ASSERT_FALSE(g.players[0].units.empty());
  struct Case {
    const char* error;
    std::function<void(Hex::SavedGame&)> damage;
  };
  // A 0 passes the text format, so each of these games can be written and parsed. The failure
  // comes when the load looks the number up in the rules.
  const Case cases[] = {
      {"the rules hold no technology 0", [](Hex::SavedGame& x) { x.players[0].technologies.push_back(0); }},
      {"the rules hold no building 0", [](Hex::SavedGame& x) { x.players[0].cities[0].buildings.push_back(0); }},
      {"the rules hold no unit type 0", [](Hex::SavedGame& x) { x.players[0].units[0].type = 0; }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Hex::SavedGame x = g;
    c.damage(x);
    ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "bad.vdn", Hex::SavedGameText(x)));
    GameWorld s(LoadParam((dir.path / "bad.vdn").string()));
    EXPECT_NE(s.gen->generator->lastError.find(c.error), std::string::npos) << s.gen->generator->lastError;
  }
}

// A few hundred kilobytes that inflate to hundreds of megabytes are refused by the size
// the header's grid allows, and a line of endless separators is split no further than
// the reader needs.
TEST(SavedGame, FilesFarLargerThanTheirGridAreRefused) {
  const std::string good = Fixture("v28.vdn");
  std::size_t cellLine = 0;
  for (int i = 0; i < 22; ++i) cellLine = good.find('\n', cellLine) + 1;
  const std::string head = good.substr(0, cellLine);
  // 40u << 20 is 41943040 separators, all on the one line.
  const std::string bomb = head + std::string(40u << 20, ';') + "\n";
  const Codec::Bytes packed = Hex::SavedGameFileBytes(bomb, true);
  // The packed form must stay below 200 * 1024 = 204800 bytes. That shows the refusal is about the
  // inflated size and not about the size of the file.
  ASSERT_LT(packed.size(), 200u << 10);
  try {
    Hex::SavedGameFileText(std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
    ADD_FAILURE() << "an 8 x 8 game of 40 MB was inflated";
  } catch (const SavedGameError& e) {
    // The limit follows from the grid in the header, so the header has to be read before the rest
    // is unpacked.
    EXPECT_NE(std::string(e.what()).find("MB a saved game of its grid can hold"), std::string::npos) << e.what();
  }
  // Read as it stands, the line fails at its first empty item.
  try {
    Hex::ParseSavedGame(bomb);
    ADD_FAILURE() << "accepted";
  } catch (const SavedGameError& e) {
    EXPECT_EQ(std::string(e.what()), "line 23: the biome '' is no integer");
  }
  // A real game of the grid still inflates.
  const Codec::Bytes real = Hex::SavedGameFileBytes(good, true);
  // The ordinary save takes the same path and must come back byte for byte, so the limit does not
  // cut into real games.
  EXPECT_EQ(Hex::SavedGameFileText(std::string_view(reinterpret_cast<const char*>(real.data()), real.size())), good);
}

// Errors quote a short piece of the bad text, its control characters escaped.
TEST(SavedGame, ErrorsQuoteAShortEscapedPiece) {
  const std::string good = Fixture("v28.vdn");
  // The inner search finds the end of the first line and the outer one the end of the second, so
  // turn is the offset of the third line.
  const std::size_t turn = good.find('\n', good.find('\n') + 1) + 1;
  std::string bad = good;
  // The replacement starts with an escape character, to test the escaping, and goes on for 500
  // more letters, to test the shortening.
  bad.replace(turn, good.find('\n', turn) - turn, "\x1b[2J" + std::string(500, 'x'));
  try {
    Hex::ParseSavedGame(bad);
    ADD_FAILURE() << "accepted";
  } catch (const SavedGameError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.find('\x1b'), std::string::npos) << what;
    EXPECT_NE(what.find("\\x1b[2J"), std::string::npos) << what;
    // A limit of 120 characters cannot hold the 500 letters, so the quoted piece must have been
    // cut.
    EXPECT_LT(what.size(), 120u) << what;
  }
}

TEST(SavedGame, AFailedSaveKeepsThePreviousFileAndTellsTheCaller) {
  TempDir dir;
  PlayedGame g;
  // A plain file stands where the path below needs a folder, so the save cannot create its file
  // there.
  ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "blocker", "a file, not a folder"));
  EXPECT_THROW(g.s.world->SaveParty((dir.path / "blocker" / "game.vdn").string()), SavedGameError);
  // A folder where the file should be: the save fails and the folder stays.
  std::filesystem::create_directory(dir.path / "game.vdn");
  // Here the folder exists but the target name is taken by a directory, which the save must not
  // replace.
  EXPECT_THROW(g.s.world->SaveParty((dir.path / "game.vdn").string()), SavedGameError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "game.vdn"));
}

TEST(SavedGame, VersionOneFilesRebuildTheirMap) {
  TempDir dir;
  {
    // This older save lists the cells themselves, so single cells can be compared with exact
    // biomes.
    ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "cells.vdn", Fixture("v1cells.vdn")));
    GameWorld s(LoadParam((dir.path / "cells.vdn").string()));
    ASSERT_EQ(s.gen->generator->lastError, "");
    EXPECT_EQ(s.Grid().cellCountX, 16);
    EXPECT_EQ(s.Grid().GetCell(2, 2)->biome, Hex::HexBiomeEnum::Grassland);
    EXPECT_EQ(s.Grid().GetCell(3, 2)->biome, Hex::HexBiomeEnum::Plain);
    EXPECT_EQ(s.Grid().GetCell(3, 3)->biome, Hex::HexBiomeEnum::Plain);
    EXPECT_EQ(s.Grid().GetCell(8, 8)->biome, Hex::HexBiomeEnum::Mountain);
    EXPECT_EQ(s.party->turnNumber, 7);
    EXPECT_EQ(s.party->productionSpeed, 2);
    EXPECT_EQ(s.party->worldParam.victoryTurns, 200);
    EXPECT_EQ(s.world->mapCameraPosition.y, 20.0f);
  }
  {
    ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "seeds.vdn", Fixture("v1seeds.vdn")));
    GameWorld s(LoadParam((dir.path / "seeds.vdn").string()));
    ASSERT_EQ(s.gen->generator->lastError, "");
    // The second fixture holds seeds instead of cells. The test asks only that some land has grown
    // and does not tie itself to an exact shape.
    int land = 0;
    for (const HexCell* c : s.Grid().cells) land += c->IsUnderwater() ? 0 : 1;
    EXPECT_GT(land, 0) << "the island is grown again from its seeds";
    EXPECT_EQ(s.party->worldParam.victories, std::vector<Hex::VictoryConditionEnum>{Hex::VictoryConditionEnum::Supremacy});
  }
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
