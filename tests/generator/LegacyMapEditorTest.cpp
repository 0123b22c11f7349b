// The earlier map editor: its hexagonal brush, drags that draw rivers and roads only
// between neighbours, and the ".map" file that holds its 4-byte format number alone.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Files.h"
#include "engine/Graphics.h"
#include "generator/LegacyMapEditor.h"
#include "tests/engine/TempDir.h"
#include "tests/generator/TestWorld.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Testing::TestWorld;

// Sixteen cells a side leave room for the widest brush tested: size 4 around 8;8 reaches rows 4 to
// 12, so no border cuts the count short.
HexWorldParam Sea() {
  HexWorldParam p;
  p.xSize = 16;
  p.zSize = 16;
  p.worldType = HexWorldTypeEnum::Water;
  return p;
}

// Each test gets a new world and editor, so no settings carry over. A constructor cannot use
// ASSERT, hence the EXPECT on Generate.
struct LegacyEditor : ::testing::Test {
  LegacyEditor() {
    EXPECT_TRUE(w.Generate());
    editor = &w.engine.CreateObject("Legacy").AddComponent<HexMapEditorOld>();
    editor->hexGrid = &w.Grid();
  }
  HexCell& Cell(int x, int z) { return *w.Grid().GetCell(x, z); }
  TestWorld w{Sea(), HeadlessGeneration::Scene::MapEditor};
  HexMapEditorOld* editor = nullptr;
};

TEST_F(LegacyEditor, TheBrushIsAHexagonAndEditsWhatItsFlagsSay) {
  const std::pair<int, std::size_t> sizes[] = {{0, 1}, {1, 7}, {2, 19}, {4, 61}};
  for (auto [size, cells] : sizes) {
    // The fraction must be dropped, not rounded: 4.7 has to act as 4, whose hexagon holds 1 + 3 *
    // 4 * 5 = 61 cells, while 5 would give 91.
    editor->SetBrushSize(static_cast<float>(size) + 0.7f);
    EXPECT_EQ(editor->BrushCells(&Cell(8, 8)).size(), cells) << size;
  }
  editor->SetBrushSize(1);
  editor->SetTerrainTypeIndex(3);
  editor->SetElevation(5.9f);
  editor->SetApplyWaterLevel(false);
  const int water = Cell(8, 8).WaterLevel();
  editor->HandleInput(&Cell(8, 8));
  for (HexCell* c : editor->BrushCells(&Cell(8, 8))) {
    EXPECT_EQ(c->TerrainTypeIndex(), 3);
    EXPECT_EQ(c->Elevation(), 5);
  }
  EXPECT_EQ(Cell(8, 8).WaterLevel(), water);
  EXPECT_EQ(Cell(8, 10).Elevation(), 0) << "two rows off is outside a brush of one";
  // A null cell ends the stroke, so the next cell has no previous one to form a drag with.
  editor->HandleInput(nullptr);
  EXPECT_EQ(editor->previousCell, nullptr);

  HexGameUI& ui = w.engine.CreateObject("GameUI").AddComponent<HexGameUI>();
  ui.SetEditMode(true);
  EXPECT_TRUE(w.engine.GetGraphics().IsKeywordEnabled("HEX_MAP_EDIT_MODE"));
  EXPECT_FALSE(ui.Enabled());
  ui.SetEditMode(false);
  EXPECT_FALSE(w.engine.GetGraphics().IsKeywordEnabled("HEX_MAP_EDIT_MODE"));
}

TEST_F(LegacyEditor, ADragDrawsRiversAndRoadsOnlyBetweenNeighbours) {
  editor->SetElevation(2);
  editor->SetRiverMode(1);
  editor->SetRoadMode(1);
  // The first cell has no previous one, so it can only start a drag; 5;8, its eastern neighbour,
  // completes it, and the river leaves from 4;8.
  editor->HandleInput(&Cell(4, 8));
  editor->HandleInput(&Cell(5, 8));
  EXPECT_TRUE(editor->isDrag);
  EXPECT_EQ(editor->dragDirection, HexDirection::E);
  EXPECT_TRUE(Cell(4, 8).HasOutgoingRiver());
  EXPECT_TRUE(Cell(4, 8).HasRoadThroughEdge(HexDirection::E) || Cell(4, 8).HasRiverThroughEdge(HexDirection::E));
  // A fast move to a cell two steps away is no drag.
  editor->HandleInput(&Cell(7, 8));
  EXPECT_FALSE(editor->isDrag);
  EXPECT_FALSE(Cell(5, 8).HasOutgoingRiver());
  EXPECT_FALSE(Cell(6, 8).HasRiver());
  // Mode No removes them again.
  editor->SetRiverMode(2);
  editor->SetRoadMode(2);
  // The previous cell is 7;8, three steps away, so removal has to work without a drag.
  editor->HandleInput(&Cell(4, 8));
  EXPECT_FALSE(Cell(4, 8).HasRiver());
  EXPECT_FALSE(Cell(4, 8).HasRoads());
}

TEST_F(LegacyEditor, TheSavedFileHoldsFourBytesAndNamesStayInTheDataFolder) {
  Engine::Testing::TempDir dir;
  SaveLoadMenu menu;
  menu.folder = dir.path;
  menu.Open(true);
  EXPECT_EQ(menu.menuLabel, "Save Map");
  // A refused name and a successful save both return an empty string, so the checks on the folder
  // and on its parent, where ../up would land, show that nothing was written.
  for (const char* bad : {"", "..", "../up", "a/b", "a\\b"}) {
    menu.SelectItem(bad);
    EXPECT_FALSE(menu.GetSelectedPath()) << bad;
    EXPECT_EQ(menu.Action(&w.Grid()), "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_FALSE(std::filesystem::exists(dir.path.parent_path() / "up.map"));
  menu.SelectItem("b");
  EXPECT_EQ(menu.Action(&w.Grid()), "");
  menu.SelectItem("a");
  EXPECT_EQ(menu.Action(&w.Grid()), "");
  const std::string bytes = *Engine::ReadFile(dir.path / "a.map");
  // The length is given because the literal contains zero bytes, and a string built without it
  // would stop after the first byte.
  EXPECT_EQ(bytes, std::string("\x03\x00\x00\x00", 4));
  EXPECT_EQ(menu.List(), (std::vector<std::string>{"a", "b"}));

  menu.Open(false);
  const int elevation = Cell(3, 3).Elevation();
  EXPECT_NE(menu.Action(&w.Grid()), "") << "four bytes are no map";
  // A failed load must leave the grid as it was.
  EXPECT_EQ(Cell(3, 3).Elevation(), elevation);
  menu.SelectItem("missing");
  EXPECT_EQ(menu.Action(&w.Grid()), "File does not exist " + (dir.path / "missing.map").string());
  // Also just four bytes, but here the unknown number is what gets reported, so the format is
  // checked before the missing content.
  ASSERT_TRUE(Engine::WriteFileAtomic(dir.path / "new.map", std::string("\x04\x00\x00\x00", 4)));
  menu.SelectItem("new");
  EXPECT_EQ(menu.Action(&w.Grid()), "Unknown map format 4");
  menu.SelectItem("a");
  menu.Delete();
  EXPECT_EQ(menu.nameInput, "");
  EXPECT_EQ(menu.List(), (std::vector<std::string>{"b", "new"}));
}

}  // namespace
}  // namespace Kelvarin::Hex
