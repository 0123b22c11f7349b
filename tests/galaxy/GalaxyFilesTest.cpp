/*
 * Sends a generated galaxy through its two text files and back, and feeds the loader small
 * handwritten ones to pin down its pacing, its messages and what it keeps after a fault. Each test
 * writes into a folder of its own and then loads in one of two ways. LoadGalaxyNow runs to the end
 * at once and throws on a fault; RunLoader steps the routine frame by frame, leaving the outcome
 * in the grid's loaded and loadError and the progress in the fixture's list.
 */
#include "galaxy/GalaxyFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/Files.h"
#include "tests/galaxy/GalaxyTestSupport.h"
#include "tests/engine/TempDir.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {
namespace {

using Testing::GalaxyEngine;

struct TempFolder : Engine::Testing::TempDir {
  void Write(const char* name, const std::string& text) const { ASSERT_TRUE(Engine::WriteFileAtomic(path / name, text)); }
};

struct Files : ::testing::Test, GalaxyEngine {
  TempFolder folder;
  std::vector<std::pair<int, std::string>> shown;
  SpaceGrid::Progress Recorder() {
    // A null message is recorded as an empty text. The callback holds the fixture's address, so it
    // must not outlive the test.
    return [this](int percent, const std::string* message) { shown.push_back({percent, message ? *message : ""}); };
  }
  // Runs the loader as the scene does, one frame at a time; returns the frames it took.
  int RunLoader() {
    Engine::RoutineHandle h = grid->StartRoutine(grid->LoadGalaxy(folder.path, Recorder()));
    int frames = 0;
    // The cap ends the loop for a routine that never finishes, so the test fails on its checks and
    // does not hang.
    while (h.IsRunning() && frames < 10000) {
      engine->Frame();
      ++frames;
    }
    return frames;
  }
};

TEST_F(Files, AGalaxyWrittenAndReadBackIsTheSame) {
  // The definitions are global and serve both grids, which lets hulls and star types be compared
  // by address further down.
  SpaceData::instance = SpaceData::Default();
  MakeGalaxy(*grid, {.count = 500, .width = 3000, .height = 2000, .links = 3, .seed = 11});
  ASSERT_TRUE(SaveGalaxy(*grid, folder.path));
  // A second engine with its own grid, so that what it holds can come from the files alone.
  GalaxyEngine other;
  other.grid->LoadGalaxyNow(folder.path);
  ASSERT_EQ(other.grid->places.size(), grid->places.size());
  for (std::size_t i = 0; i < grid->PlacesInOrder().size(); ++i) {
    const Place& a = *grid->PlacesInOrder()[i];
    const Place& b = *other.grid->PlacesInOrder()[i];
    ASSERT_EQ(a.id, b.id);
    EXPECT_EQ(a.xPos, b.xPos);
    EXPECT_EQ(a.zPos, b.zPos);
    EXPECT_EQ(a.worldPosition, b.worldPosition);
    EXPECT_EQ(a.coordinates, b.coordinates);
    EXPECT_EQ(a.chunkKey, b.chunkKey);
    // Asserted, not expected: the loop below indexes both lists by the first one's length.
    ASSERT_EQ(a.routes.size(), b.routes.size());
    for (std::size_t k = 0; k < a.routes.size(); ++k) {
      EXPECT_EQ(a.routes[k]->id, b.routes[k]->id);
      EXPECT_EQ(a.routes[k]->distance, b.routes[k]->distance);
      EXPECT_EQ(a.routes[k]->Other(a)->id, b.routes[k]->Other(b)->id);
    }
  }
  EXPECT_EQ(PlacesText(*other.grid), PlacesText(*grid));
  EXPECT_EQ(RoutesText(*other.grid), RoutesText(*grid));
  // The load opens the first place, its neighbours, and puts ten scouts on it.
  const Place& first = *other.grid->PlacesInOrder().front();
  EXPECT_EQ(first.visibility, PlaceVisibilityEnum::Visible);
  for (const auto& r : first.routes) EXPECT_EQ(r->Other(first)->visibility, PlaceVisibilityEnum::CanExplore);
  EXPECT_GE(first.spaceShips.size(), 9u);
  for (const auto& [id, ship] : first.spaceShips) {
    // Ships are keyed by id, and the ids lie from 1000000 up to but not including 2000000.
    EXPECT_GE(id, 1000000);
    EXPECT_LT(id, 2000000);
    EXPECT_EQ(ship->hull.get(), SpaceData::instance->GetSpaceShipHull(SpaceShipHullEnum::Scout));
  }
  auto ss = std::dynamic_pointer_cast<SolarSystem>(first.spaceObject);
  ASSERT_TRUE(ss);
  EXPECT_EQ(ss->starType.get(), SpaceData::instance->GetStarType(StarTypeEnum::RedStar));
  EXPECT_EQ(other.grid->solarSystems.size(), 500u);
}

TEST_F(Files, TheLoaderGivesTheFrameBackAboutAHundredTimesAFile) {
  std::string places, routes;
  for (int i = 0; i < 250; ++i) places += std::to_string(i) + ";" + std::to_string(i) + ";" + std::to_string(i % 7) + "\n";
  // Route i joins places i - 1 and i, so both ends of all 100 routes exist among the 250 places.
  for (int i = 1; i < 100 + 1; ++i) routes += std::to_string(i) + ";" + std::to_string(i - 1) + ";" + std::to_string(i) + ";0\n";
  folder.Write(kPlacesFile, places);
  folder.Write(kRoutesFile, routes);
  RunLoader();
  EXPECT_TRUE(grid->loaded) << grid->loadError;
  // 250 lines: step 2, a yield after lines 0, 2 ... 248, the count climbing to 125.
  std::vector<std::pair<int, std::string>> placeSteps, routeSteps;
  // Sorted by message: whatever is not the places' text counts as a routes step, so a stray
  // message would upset the counts below.
  for (auto& s : shown) (s.second == "Loading Places ..." ? placeSteps : routeSteps).push_back(s);
  ASSERT_EQ(placeSteps.size(), 125u);
  EXPECT_EQ(placeSteps.back().first, 125);
  // Then 0 with the routes' message, and one yield per line of a 100-line file.
  ASSERT_EQ(routeSteps.size(), 101u);
  EXPECT_EQ(routeSteps.front(), (std::pair<int, std::string>{0, "Loading Routes ..."}));
  EXPECT_EQ(routeSteps.back().first, 100);
}

TEST_F(Files, ASmallFileYieldsOnceAndTheLoadEnds) {
  // Fewer than a hundred lines make a step of 0: a yield after the first line only,
  // never a remainder by zero.
  EXPECT_TRUE(YieldsAfterLine(0, 5));
  EXPECT_FALSE(YieldsAfterLine(1, 5));
  EXPECT_FALSE(YieldsAfterLine(4, 5));
  folder.Write(kPlacesFile, "1;0;0\n2;1;0\n3;2;0\n");
  folder.Write(kRoutesFile, "1;1;2;0\n2;2;3;7\n");
  const int frames = RunLoader();
  EXPECT_TRUE(grid->loaded) << grid->loadError;
  // The two files give one yield each; the limit leaves a little room for starting and ending the
  // routine.
  EXPECT_LE(frames, 4);
  EXPECT_EQ(shown.size(), 3u);  // one places step, the routes' 0, one routes step
  // An empty place file leaves no places and no first place to open.
  GalaxyEngine empty;
  folder.Write(kPlacesFile, "");
  folder.Write(kRoutesFile, "");
  // Must return without throwing: an empty file is no fault, unlike a missing one.
  empty.grid->LoadGalaxyNow(folder.path);
  EXPECT_TRUE(empty.grid->places.empty());
}

TEST_F(Files, AFaultyLineStopsTheLoadAtThatLine) {
  struct Case {
    const char* places;
    const char* routes;
    const char* error;  // part of the message
    std::size_t placesKept;
  };
  // Lines and fields are counted from 1 in the messages. Lines before the fault are not rolled
  // back, so a bad second place leaves one place and a bad route leaves both. 99999999999 is all
  // digits but too large for an int.
  const Case cases[] = {
      {"1;0;0\n2;1\n", "", "places.txt line 2: 3 fields needed", 1},
      {"1;0;0\n2;x;0\n", "", "places.txt line 2: field 2 'x' is no int", 1},
      {"1;0;0\n2;3;99999999999\n", "", "places.txt line 2: field 3", 1},
      {"1;0;0\n2;-1;5\n", "", "off the lattice", 1},
      {"1;0;0\n2;5;100000\n", "", "off the lattice", 1},
      {"1;0;0\n1;4;4\n", "", "place id 1 is taken", 1},
      {"1;0;0\n2;0;0\n", "", "hold a place already", 1},
      {"1;0;0\n2;1;0\n", "1;1;2;zero\n", "routes.txt line 1: field 4 'zero' is no int", 2},
      {"1;0;0\n2;1;0\n", "1;1;2;0\n2;1;9;0\n", "routes.txt line 2: no place has id 9", 2},
      {"1;0;0\n2;1;0\n", "1;1;2;\n", "routes.txt line 1: field 4 '' is no int", 2},
  };
  for (const Case& c : cases) {
    // A fresh grid per row, since places kept from one fault would clash with the ids of the next.
    GalaxyEngine g;
    folder.Write(kPlacesFile, c.places);
    folder.Write(kRoutesFile, c.routes);
    try {
      g.grid->LoadGalaxyNow(folder.path);
      // Reached only if the load did not throw, which is itself the failure.
      ADD_FAILURE() << "loaded: " << c.places << " / " << c.routes;
    } catch (const GalaxyFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(g.grid->places.size(), c.placesKept) << c.error;
    EXPECT_FALSE(g.grid->loaded);
  }
  // The routine stops the same way, logs, and keeps the fault.
  folder.Write(kPlacesFile, "1;0;0\n2;1\n");
  // No exception comes out here: the routine ends, and the fault is read from the grid.
  RunLoader();
  EXPECT_FALSE(grid->loaded);
  EXPECT_NE(grid->loadError.find("places.txt line 2"), std::string::npos);
  // A missing file stops it when first opened.
  std::filesystem::remove(folder.path / kPlacesFile);
  GalaxyEngine g;
  EXPECT_THROW(g.grid->LoadGalaxyNow(folder.path), GalaxyFileError);
}

TEST_F(Files, ExtraFieldsAndWindowsLineEndsAreAccepted) {
  // A fourth field is ignored and spaces around a number are dropped. The carriage return has to
  // go as well, or the last field would read as a 0 with a stray character.
  folder.Write(kPlacesFile, "1;0;0;extra\r\n2; 1 ;0\r\n");
  folder.Write(kRoutesFile, "5;1;2;0;more\r\n");
  grid->LoadGalaxyNow(folder.path);
  ASSERT_EQ(grid->places.size(), 2u);
  ASSERT_EQ(grid->RoutesInOrder().size(), 1u);
  EXPECT_EQ(grid->RoutesInOrder()[0]->id, 5);
}

}  // namespace
}  // namespace Kelvarin::Game::Space
