// The map editor as a player meets it from the main menu: a new map from the dialog,
// tools chosen in the lists, strokes on the map, the camera, saving and opening map
// files, clearing, and back to the menu; and a saved map played as a custom world.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Camera.h"
#include "engine/Files.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "generator/HexMapEditor.h"
#include "generator/HexWorldGenerator.h"
#include "generator/MapFile.h"
#include "model/hex/HexCell.h"
#include "engine/Mesh.h"
#include "engine/Renderers.h"
#include "model/hex/HexGridChunk.h"
#include "render/CellIcons.h"
#include "render/HexMapEditorCamera.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/common/UILoading.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/editor/MapEditorScene.h"
#include "ui/menus/editor/UIMapEditor.h"
#include "ui/menus/editor/UINewMapEditor.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;
namespace Ui = Engine::Ui;
using Game::Global;
using Hex::HexBiomeEnum;
using Hex::HexCell;
using Hex::HexMapEditor;
using Feature = HexMapEditor::FeatureEnum;

TEST(NewMapLimits, LittleMemoryOffersSmallerMaps) {
  const NewMapLimits small = NewMapLimitsFor(1500), large = NewMapLimitsFor(1501);
  EXPECT_EQ(small.height * 8, 72);
  EXPECT_EQ(small.width * 8, 96);
  EXPECT_FALSE(small.bigOffered);
  EXPECT_EQ(large.height * 8, 96);
  EXPECT_TRUE(large.bigOffered);
}

struct MapEditorFlow : Testing::MenuFixture {
  MapEditorFlow() {
    // Drawn where the machine can, so that the pictures show the map.
    if (offscreen) {
      engine->GetGraphics().SetAssets(Engine::Assets(fs::path(VDN_SOURCE_DIR) / "data"));
      RegisterMapEditorScene(*engine, MapEditorSetup{assets, true});
    }
  }
  HexMapEditor& Editor() { return *HexMapEditor::Instance(); }
  Hex::HexGrid& Grid() { return *Hex::HexGrid::Instance(); }
  HexCell& Cell(int x, int z) { return *Grid().GetCell(x, z); }
  UIMapEditor& Tools() { return *UIMapEditor::Instance(); }

  // From the main menu into the editor.
  void OpenEditor() {
    ASSERT_TRUE(OpenMenu());
    Click("UIMainMenu/Buttons/MapEditor");
    RunUntil([] { return UIMapEditor::Instance() && UIMapEditor::Instance()->IsShown(); }, 100);
    ASSERT_TRUE(UIMapEditor::Instance());
  }
  void WaitForMap() {
    RunUntil([] { return HexMapEditor::Instance() && !HexMapEditor::Instance()->isGenerating; }, 100000);
    for (int i = 0; i < 3; ++i) engine->Frame();
  }
  // The new-map dialog with a preset, then Generate.
  void NewMap(const char* preset) {
    Click("UIMapEditor/Tools/New");
    Click(std::string("UINewMapEditor/Box/Presets/") + preset);
    Click("UINewMapEditor/Box/Buttons/Generate");
    WaitForMap();
  }
  // Picks option `index` of a tool list: a click on the item when the open list shows
  // it, else the list is closed again and the arrow keys step to it.
  void Choose(const std::string& list, int index) {
    Click("UIMapEditor/Tools/" + list);
    Ui::Dropdown& dropdown = *Find("UIMapEditor/Tools/" + list).GetComponent<Ui::Dropdown>();
    const std::string item = "Dropdown List/Content/Item " + std::to_string(index);
    Centre(item);  // lays the canvas out first
    const Ui::Rect open = Ui::RequireRect(Find("Dropdown List")).ScreenRect();
    const Ui::Rect at = Ui::RequireRect(Find(item)).ScreenRect();
    if (at.y >= open.y && at.y + at.height <= open.y + open.height) {
      Click(item);
    } else {
      Press(Ui::Key::Escape);
      while (dropdown.Value() != index) {
        const int before = dropdown.Value();
        Press(index > before ? Ui::Key::Down : Ui::Key::Up);
        if (dropdown.Value() == before) break;
      }
    }
    EXPECT_EQ(dropdown.Value(), index) << list;
  }
  Engine::Vec2 ScreenOf(const HexCell& c) {
    const Engine::Camera* camera = engine->GetGraphics().MainCamera();
    Engine::Vec3 s = camera->WorldToScreenPoint(c.Position());
    return {s.x, s.y};
  }
  // A finger down on one cell, moved over the others in turn, then lifted.
  void Stroke(std::initializer_list<HexCell*> cells) {
    Engine::Input& input = engine->GetInput();
    auto it = cells.begin();
    Engine::Vec2 at = ScreenOf(**it);
    input.FingerDown(1, at);
    engine->Frame();
    for (++it; it != cells.end(); ++it) {
      const Engine::Vec2 to = ScreenOf(**it);
      for (int step = 1; step <= 4; ++step) {
        const float f = static_cast<float>(step) / 4;
        input.FingerMoved(1, {at.x + (to.x - at.x) * f, at.y + (to.y - at.y) * f});
        engine->Frame();
      }
      at = to;
    }
    input.FingerUp(1, at);
    engine->Frame();
  }
  // Types a name in the file browser and presses OK.
  void SaveAs(const std::string& name) {
    Click("UIMapEditor/Tools/Save");
    Click("UIFileBrowser/Box/Name");
    Type(name);
    Click("UIFileBrowser/Box/Buttons/Ok");
  }
  std::string TextOf(std::string_view path) { return Find(path).GetComponent<Ui::Text>()->GetText(); }
  // The message box's text; the box is then closed as the user would.
  std::string MessageText() {
    std::string text = Find("MessageBox/Box/Message").GetComponent<Ui::Text>()->GetText();
    if (UIMessageBox* box = UIMessageBox::Instance(); box && box->IsVisible()) Click("MessageBox/Box/Close");
    return text;
  }
};

TEST_F(MapEditorFlow, ANewMapPaintedByStrokesSavesOpensClearsAndLeaves) {
  OpenEditor();
  EXPECT_EQ(TextOf("UIMapEditor/Tools/Size"), "No map");
  Global::systemMemorySize = 4000;
  Click("UIMapEditor/Tools/New");
  auto* dialog = dynamic_cast<UINewMapEditor*>(stack->Top());
  ASSERT_TRUE(dialog);
  Ui::Slider& width = *Find("UINewMapEditor/Box/Width/Slider").GetComponent<Ui::Slider>();
  width.SetValue(10);
  EXPECT_EQ(Global::party->worldParam.xSize, 80) << "a slider value of 10 is 80 cells";
  EXPECT_EQ(TextOf("UINewMapEditor/Box/Width/Value"), "80");
  Click("UINewMapEditor/Box/Presets/Small");
  const Hex::HexWorldSize* small = Game::GameData::instance->GetWorldSize(Hex::HexWorldSizeEnum::Small);
  ASSERT_TRUE(small);
  EXPECT_EQ(Global::party->worldParam.xSize, small->xSize);
  Picture(*dialog);
  // The smallest map keeps the test quick.
  Click("UINewMapEditor/Box/Presets/VerySmall");
  small = Game::GameData::instance->GetWorldSize(Hex::HexWorldSizeEnum::VerySmall);
  Click("UINewMapEditor/Box/Buttons/Generate");
  EXPECT_TRUE(Editor().isGenerating);
  const std::uint64_t frame = engine->Time().frameCount;
  dialog->Generate();  // a second press while the map is built starts nothing
  WaitForMap();
  EXPECT_GT(engine->Time().frameCount, frame);
  EXPECT_FALSE(dialog->IsShown()) << "the dialog closes once the map is built";
  ASSERT_EQ(Grid().cellCountX, small->xSize);
  EXPECT_EQ(TextOf("UIMapEditor/Tools/Size"), std::to_string(small->xSize) + " x " + std::to_string(small->zSize));

  // Nothing chosen: a drag pans the view.
  Hex::HexMapEditorCamera& camera = *Hex::HexMapEditorCamera::Instance();
  const int cx = Grid().cellCountX / 2, cz = Grid().cellCountZ / 2;
  const Engine::Vec3 before = camera.GetTransform().LocalPosition();
  Stroke({&Cell(cx, cz), &Cell(cx + 3, cz)});
  EXPECT_LT(camera.GetTransform().LocalPosition().x, before.x) << "the map follows the finger east";
  EXPECT_EQ(Cell(cx, cz).biome, HexBiomeEnum::Ocean) << "panning paints nothing";

  // A medium brush of grassland, then a stroke of plain: every cell under it changes.
  Choose("Brush", 1);
  Choose("Biome", 3);
  EXPECT_EQ(Editor().biomeSelected, HexBiomeEnum::Grassland);
  Stroke({&Cell(cx, cz)});
  for (HexCell* c : Grid().GetCellsInRadius(&Cell(cx, cz), 2)) EXPECT_EQ(c->biome, HexBiomeEnum::Grassland);
  EXPECT_EQ(Cell(cx + 3, cz).biome, HexBiomeEnum::Ocean);
  Choose("Brush", 0);
  Choose("Biome", 8);
  Stroke({&Cell(cx - 1, cz), &Cell(cx - 1, cz + 1)});
  EXPECT_EQ(Cell(cx - 1, cz).biome, HexBiomeEnum::Mountain);
  EXPECT_EQ(Cell(cx - 1, cz).Elevation(), 4);
  EXPECT_EQ(Cell(cx - 1, cz + 1).biome, HexBiomeEnum::Mountain);
  Choose("Biome", 1);
  Stroke({&Cell(cx + 2, cz)});
  EXPECT_EQ(Cell(cx + 2, cz).WaterLevel(), 2);

  // Features: a river along a stroke, a resource, a starting point.
  Choose("Biome", 0);
  Choose("Feature", 2);
  Stroke({&Cell(cx - 1, cz - 1), &Cell(cx, cz - 1), &Cell(cx + 1, cz - 1)});
  EXPECT_TRUE(Cell(cx - 1, cz - 1).HasOutgoingRiver());
  EXPECT_TRUE(Cell(cx, cz - 1).HasOutgoingRiver());
  EXPECT_TRUE(Cell(cx + 1, cz - 1).HasIncomingRiver());
  Choose("Feature", static_cast<int>(Game::ResourceTypeEnum::Horse) + 2);
  Stroke({&Cell(cx, cz)});
  ASSERT_TRUE(Cell(cx, cz).GetResourceTypeForAdmin());
  EXPECT_EQ(Cell(cx, cz).GetResourceTypeForAdmin()->type, Game::ResourceTypeEnum::Horse);
  Choose("Feature", 25);
  Stroke({&Cell(cx + 1, cz)});
  EXPECT_TRUE(Cell(cx + 1, cz).startingPoint);
  Choose("Feature", 0);

  // A touch on the tool panel neither pans nor paints.
  Choose("Biome", 2);
  const Engine::Vec3 still = camera.GetTransform().LocalPosition();
  const Engine::Vec2 panel = Centre("UIMapEditor/Tools/Gap");
  engine->GetInput().FingerDown(1, panel);
  engine->Frame();
  engine->GetInput().FingerMoved(1, {panel.x + 300, panel.y});
  engine->Frame();
  engine->GetInput().FingerUp(1, {panel.x + 300, panel.y});
  engine->Frame();
  EXPECT_EQ(camera.GetTransform().LocalPosition(), still);
  HexCell* under = camera.GetCell({panel.x + 300, panel.y});
  ASSERT_TRUE(under);
  EXPECT_NE(under->biome, HexBiomeEnum::Plain) << "a stroke begun on the panel paints nothing";
  Choose("Biome", 0);
  Picture(Tools());
  Click("UIMapEditor/Tools/Feature");
  PictureAs("UIMapEditorFeatureList");
  Press(Ui::Key::Escape);

  // Saving: the extension is forced, the file replaced whole, and a name with a folder
  // in it is refused by the browser.
  SaveAs("mymap.");
  const fs::path saved = fs::path(Global::savedGameFolder) / "mymap.vdnm";
  EXPECT_TRUE(fs::is_regular_file(saved)) << Tools().Notice();
  EXPECT_EQ(MessageText(), "Success");
  EXPECT_FALSE(fs::exists(fs::path(Global::savedGameFolder) / "mymap."));
  const std::string text = *Engine::ReadFile(saved);
  EXPECT_NE(text.find("StartingPoints\n" + std::to_string(cx + 1) + ";" + std::to_string(cz)), std::string::npos);
  EXPECT_NE(text.find("Rivers\n"), std::string::npos);
  SaveAs("../outside");
  EXPECT_NE(TextOf("UIFileBrowser/Box/Notice").find("Error: "), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(Global::persistentDataPath).parent_path() / "outside.vdnm"));
  Click("UIFileBrowser/Box/Buttons/Close");
  // A build without the cloud storage's hosts sends nothing and says so.
  Tools().MapFileForSave(fs::path("/maps/cloud.vdnm"), MapStorage::Cloud);
  EXPECT_EQ(MessageText(), "Error: the cloud storage is not configured in this build");

  // Clearing asks first; Cancel keeps the map.
  Click("UIMapEditor/Tools/Clear");
  Click("InputBox/Box/Buttons/Cancel");
  EXPECT_EQ(Cell(cx, cz).biome, HexBiomeEnum::Grassland);
  Click("UIMapEditor/Tools/Clear");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(Cell(cx, cz).biome, HexBiomeEnum::Ocean);
  EXPECT_NE(Cell(cx, cz).GetResourceTypeForAdmin(), nullptr) << "resources stay";

  // Opening the saved map brings the painting back, its starting point included.
  Click("UIMapEditor/Tools/Open");
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/mymap.vdnm");
  Click("UIFileBrowser/Box/Buttons/Ok");
  EXPECT_TRUE(Editor().isGenerating);
  WaitForMap();
  EXPECT_EQ(Cell(cx, cz).biome, HexBiomeEnum::Grassland);
  EXPECT_EQ(Cell(cx - 1, cz).biome, HexBiomeEnum::Mountain);
  EXPECT_TRUE(Cell(cx + 1, cz).startingPoint);
  EXPECT_EQ(Editor().IconOf(Cell(cx + 1, cz)), "House");
  EXPECT_TRUE(Cell(cx - 1, cz - 1).HasOutgoingRiver());

  // Back to the menu, asked first.
  Click("UIMapEditor/Tools/Back");
  Click("InputBox/Box/Buttons/Ok");
  ASSERT_TRUE(MenuStarted());
  EXPECT_EQ(HexMapEditor::Instance(), nullptr);
}

// Typing a file name in the save browser is typing: the letters that pan the map (W, S,
// D) and the caret keys reach the name field only, however long they are held; once
// the browser is closed the same keys pan the map again.
TEST_F(MapEditorFlow, TypingANameInTheSaveBrowserMovesNoCamera) {
  OpenEditor();
  NewMap("VerySmall");
  Hex::HexMapEditorCamera& camera = *Hex::HexMapEditorCamera::Instance();
  Click("UIMapEditor/Tools/Save");
  Click("UIFileBrowser/Box/Name");
  Ui::InputField& name = *Find("UIFileBrowser/Box/Name").GetComponent<Ui::InputField>();
  ASSERT_TRUE(name.Editing());
  const Engine::Vec3 before = camera.GetTransform().LocalPosition();
  Engine::Input& input = engine->GetInput();
  const std::pair<Engine::Key, const char*> typed[] = {
      {Engine::Key::D, "d"}, {Engine::Key::S, "s"}, {Engine::Key::D, "d"}, {Engine::Key::W, "w"}};
  for (const auto& [key, text] : typed) {
    input.KeyChanged(key, true);
    input.TextEntered(text);
    for (int i = 0; i < 10; ++i) engine->Frame();
    input.KeyChanged(key, false);
    engine->Frame();
  }
  for (Engine::Key key : {Engine::Key::LeftArrow, Engine::Key::RightArrow}) {
    input.KeyChanged(key, true);
    for (int i = 0; i < 10; ++i) engine->Frame();
    input.KeyChanged(key, false);
    engine->Frame();
  }
  EXPECT_EQ(name.GetText(), "dsdw");
  EXPECT_EQ(camera.GetTransform().LocalPosition(), before) << "the typed keys panned the map";

  Click("UIFileBrowser/Box/Buttons/Close");
  ASSERT_FALSE(input.TextFieldEditing());
  input.KeyChanged(Engine::Key::D, true);
  for (int i = 0; i < 10; ++i) engine->Frame();
  input.KeyChanged(Engine::Key::D, false);
  engine->Frame();
  EXPECT_GT(camera.GetTransform().LocalPosition().x, before.x) << "with no field edited, D pans east";
}

TEST_F(MapEditorFlow, AMapThatCannotBeReadShowsWhyAndTheEditorStaysUsable) {
  OpenEditor();
  const fs::path broken = fs::path(Global::savedGameFolder) / "broken.vdnm";
  ASSERT_TRUE(Engine::WriteFileAtomic(broken, "2.0\n1\n"));
  Click("UIMapEditor/Tools/Open");
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/broken.vdnm");
  Click("UIFileBrowser/Box/Buttons/Ok");
  WaitForMap();
  EXPECT_FALSE(Editor().isGenerating);
  EXPECT_NE(MessageText().find("Error: "), std::string::npos);
  EXPECT_NE(Tools().Notice().find("Error: "), std::string::npos);
  NewMap("VerySmall");
  EXPECT_FALSE(Grid().cells.empty()) << "a new map can be made after the failure";
  // The reader logged why; the test expects that one error only.
  ASSERT_EQ(capture.errors.size(), 1u);
  capture.errors.clear();
}

TEST_F(MapEditorFlow, TheCameraZoomsByPinchOnlyPastItsThreshold) {
  OpenEditor();
  NewMap("VerySmall");
  Hex::HexMapEditorCamera& camera = *Hex::HexMapEditorCamera::Instance();
  camera.AdjustZoom(-1);
  Engine::Gesture pinch;
  pinch.kind = Engine::GestureKind::Pinch;
  pinch.fingerCount = 2;
  pinch.pinchDelta = 3;
  camera.OnPinch(pinch);
  EXPECT_FLOAT_EQ(camera.zoom, 0);
  pinch.pinchDelta = 4;
  camera.OnPinch(pinch);
  EXPECT_FLOAT_EQ(camera.zoom, 0.004f);
  // The view stops half a cell past the last column and at the last row.
  const Engine::Vec3 far = camera.ClampPosition({1e6f, 0, 1e6f});
  EXPECT_FLOAT_EQ(far.x, (static_cast<float>(Grid().cellCountX) - 0.5f) * Hex::HexMapEditorCamera::kColumnStep);
  EXPECT_FLOAT_EQ(far.z, static_cast<float>(Grid().cellCountZ - 1) * Hex::HexMapEditorCamera::kRowStep);
  // A small finger movement does not pan yet.
  const Engine::Vec3 before = camera.GetTransform().LocalPosition();
  const Engine::Vec2 at = ScreenOf(Cell(4, 4));
  engine->GetInput().FingerDown(1, at);
  engine->Frame();
  engine->GetInput().FingerMoved(1, {at.x + 2, at.y});
  engine->Frame();
  EXPECT_EQ(camera.GetTransform().LocalPosition(), before);
  engine->GetInput().FingerUp(1, {at.x + 2, at.y});
  engine->Frame();
}

// Heights chosen in the height list and roads drawn cell to cell are saved with the map
// and come back when it is opened; cleaning takes a cell's roads away.
TEST_F(MapEditorFlow, HeightsAndRoadsPaintedByStrokesSurviveSaveAndReopen) {
  OpenEditor();
  NewMap("VerySmall");
  const int cx = Grid().cellCountX / 2, cz = Grid().cellCountZ / 2;
  Choose("Brush", 1);
  Choose("Biome", 2);
  Stroke({&Cell(cx, cz)});
  Choose("Brush", 0);
  Choose("Biome", 0);
  HexCell &raised = Cell(cx - 1, cz), &flooded = Cell(cx + 1, cz);
  Choose("Height", 1 + 3);  // elevation 3
  EXPECT_EQ(Editor().elevationSelected, 3);
  Stroke({&raised});
  Choose("Height", 1 + 7 + 3);  // water level 3
  EXPECT_FALSE(Editor().elevationSelected);
  Stroke({&flooded});
  Choose("Height", 0);
  EXPECT_EQ(raised.Elevation(), 3);
  EXPECT_EQ(flooded.WaterLevel(), 3);
  EXPECT_TRUE(flooded.IsUnderwater());
  HexCell &a = Cell(cx - 1, cz + 1), &b = Cell(cx, cz + 1), &c = Cell(cx + 1, cz + 1);
  Choose("Feature", static_cast<int>(Feature::Road));
  Stroke({&a, &b, &c});
  Choose("Feature", 0);
  EXPECT_TRUE(a.HasRoadThroughEdge(Hex::HexDirection::E));
  EXPECT_TRUE(b.HasRoadThroughEdge(Hex::HexDirection::E));
  EXPECT_FALSE(b.HasOutgoingRiver()) << "a road is no river";
  Hex::HexMapEditorCamera& camera = *Hex::HexMapEditorCamera::Instance();
  camera.AdjustZoom(1);
  camera.GetTransform().SetLocalPosition(b.Position());
  engine->Frame();
  PictureAs("MapEditorRoadsAndHeights");

  SaveAs("heights");
  EXPECT_EQ(MessageText(), "Success");
  Click("UIMapEditor/Tools/Clear");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(raised.Elevation(), 0);
  EXPECT_FALSE(a.HasRoads()) << "the sea holds no road";
  EXPECT_TRUE(Editor().HandSetHeights().empty());
  Click("UIMapEditor/Tools/Open");
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/heights.vdnm");
  Click("UIFileBrowser/Box/Buttons/Ok");
  WaitForMap();
  EXPECT_EQ(Cell(cx - 1, cz).Elevation(), 3);
  EXPECT_EQ(Cell(cx + 1, cz).WaterLevel(), 3);
  EXPECT_EQ(Cell(cx, cz).Elevation(), 2) << "a cell without a height of its own keeps its biome's";
  EXPECT_TRUE(Cell(cx - 1, cz + 1).HasRoadThroughEdge(Hex::HexDirection::E));
  EXPECT_TRUE(Cell(cx + 1, cz + 1).HasRoadThroughEdge(Hex::HexDirection::W));

  // Saved again unchanged, the heights are still the ones set by hand; a biome painted
  // over a raised cell gives it the biome's height again.
  const std::string first = *Engine::ReadFile(fs::path(Global::savedGameFolder) / "heights.vdnm");
  SaveAs("heights");
  EXPECT_EQ(MessageText(), "Success");
  EXPECT_EQ(*Engine::ReadFile(fs::path(Global::savedGameFolder) / "heights.vdnm"), first);
  Choose("Biome", 2);
  Stroke({&Cell(cx - 1, cz)});
  Choose("Biome", 0);
  EXPECT_EQ(Cell(cx - 1, cz).Elevation(), 2);
  EXPECT_EQ(Editor().HandSetHeights().size(), 1u);

  Choose("Feature", static_cast<int>(Feature::Clean));
  Stroke({&Cell(cx, cz + 1)});
  EXPECT_FALSE(Cell(cx, cz + 1).HasRoads());
  EXPECT_FALSE(Cell(cx - 1, cz + 1).HasRoadThroughEdge(Hex::HexDirection::E));
}

// What the tools paint is drawn as a game draws it: woods as trees, resources and
// starting points as their icons, changed as the cells are repainted.
TEST_F(MapEditorFlow, WoodsAndIconsAreDrawnAsTheyArePainted) {
  if (!offscreen) GTEST_SKIP() << "the map is drawn only where the machine can";
  OpenEditor();
  NewMap("VerySmall");
  const int cx = Grid().cellCountX / 2, cz = Grid().cellCountZ / 2;
  auto trees = [&](const HexCell& c, bool jungle) -> std::size_t {
    const Engine::Object* o = (jungle ? c.chunk->allJunglesObj : c.chunk->allForestsObj).Get();
    const Engine::MeshFilter* f = o ? o->GetComponent<Engine::MeshFilter>() : nullptr;
    return f && f->SharedMesh() && o->ActiveSelf() ? f->SharedMesh()->VertexCount() : 0;
  };
  auto icon = [&](const HexCell& c) -> std::string {
    const Engine::Object* o = c.imgIcon.Get();
    const Hex::CellIcon* i = o ? o->GetComponent<Hex::CellIcon>() : nullptr;
    return i && o->ActiveInHierarchy() ? i->Shown() : std::string();
  };
  HexCell &forest = Cell(cx, cz), &jungle = Cell(cx + 2, cz), &plain = Cell(cx - 2, cz), &start = Cell(cx, cz + 2);
  Choose("Biome", 4);
  Stroke({&forest, &Cell(cx + 1, cz)});
  EXPECT_GT(forest.treeVertexCount, 0);
  const std::size_t wood = trees(forest, false);
  EXPECT_GE(wood, static_cast<std::size_t>(forest.treeVertexCount + Cell(cx + 1, cz).treeVertexCount));
  EXPECT_FALSE(forest.HighlightShown()) << "woods are trees, not a coloured mark";
  Stroke({&forest});
  EXPECT_EQ(trees(forest, false), wood) << "painting a forest again grows no second wood";
  Choose("Biome", 5);
  Stroke({&jungle});
  EXPECT_GT(trees(jungle, true), 0u);
  Choose("Biome", 2);
  Stroke({&plain, &start});
  Choose("Biome", 0);
  Choose("Feature", static_cast<int>(Game::ResourceTypeEnum::Horse) + 2);
  Stroke({&plain});
  const Game::ResourceType* horse = Game::GameData::instance->GetResourceType(Game::ResourceTypeEnum::Horse);
  ASSERT_TRUE(horse && plain.GetResourceTypeForAdmin() == horse);
  EXPECT_EQ(icon(plain), horse->icon);
  Choose("Feature", 25);
  Stroke({&start});
  EXPECT_EQ(icon(start), Hex::HexMapEditorCamera::Instance()->houseIcon);
  Choose("Feature", 0);
  Hex::HexMapEditorCamera& camera = *Hex::HexMapEditorCamera::Instance();
  camera.AdjustZoom(1);
  camera.GetTransform().SetLocalPosition(forest.Position());
  engine->Frame();
  PictureAs("MapEditorWoodsAndIcons");

  // Repainted: the forest's trees go, the mountain takes the starting point's icon away.
  const auto run = static_cast<std::size_t>(forest.treeVertexCount);
  Choose("Biome", 2);
  Stroke({&forest});
  EXPECT_EQ(trees(forest, false), wood - run);
  Choose("Biome", 8);
  Stroke({&start});
  EXPECT_EQ(icon(start), "");
  EXPECT_EQ(icon(plain), horse->icon);
}

// The icons painted on many cells are drawn together: one draw for all icons on one
// sheet, whatever their pictures.
TEST_F(MapEditorFlow, IconsOfOneSheetCostOneDraw) {
  if (!offscreen) GTEST_SKIP() << "the map is drawn only where the machine can";
  OpenEditor();
  NewMap("VerySmall");
  const int cx = Grid().cellCountX / 2, cz = Grid().cellCountZ / 2;
  std::vector<HexCell*> cells;
  for (int dx = -3; dx <= 3; dx += 2) cells.push_back(&Cell(cx + dx, cz));
  Choose("Biome", 2);
  for (HexCell* c : cells) Stroke({c});
  const Game::ResourceTypeEnum resources[] = {Game::ResourceTypeEnum::Horse, Game::ResourceTypeEnum::Iron,
                                              Game::ResourceTypeEnum::Horse};
  for (std::size_t i = 0; i < std::size(resources); ++i) {
    Choose("Feature", static_cast<int>(resources[i]) + 2);
    Stroke({cells[i]});
  }
  Choose("Feature", 25);  // a starting point
  Stroke({cells[3]});
  Choose("Feature", 0);
  for (HexCell* c : cells) ASSERT_TRUE(c->imgIcon.Get() && c->imgIcon->ActiveInHierarchy());

  // The same view with and without the icons.
  auto frame = [&] {
    engine->GetGraphics().RequestFrame();
    engine->Frame();
    return offscreen->LastFrameStats();
  };
  const Engine::DrawStats with = frame();
  for (HexCell* c : cells) c->imgIcon->SetActive(false);
  const Engine::DrawStats without = frame();
  for (HexCell* c : cells) c->imgIcon->SetActive(true);
  EXPECT_EQ(frame().drawCalls, with.drawCalls);
  // Three pictures on one sheet, four icons: one call, instanced where the context draws
  // many models' instances at once.
  EXPECT_EQ(with.drawCalls - without.drawCalls, 1u);
  EXPECT_EQ(with.instances - without.instances, offscreen->MultiDraw() ? cells.size() : 0u);
  EXPECT_EQ(with.triangles - without.triangles, 2 * cells.size());
  PictureAs("MapEditorIconsOfOneSheet");
}

// A map saved by the editor is played as a custom world: the world's start-up reads it.
TEST_F(MapEditorFlow, ASavedMapStartsAGame) {
  OpenEditor();
  NewMap("VerySmall");
  const int cx = Grid().cellCountX / 2, cz = Grid().cellCountZ / 2;
  Editor().brushSizeSelected = HexMapEditor::BrushSizeEnum::Big;
  Editor().UpdateCells(&Cell(cx, cz), HexBiomeEnum::Plain);
  Editor().UpdateCells(&Cell(cx - 12, cz), HexBiomeEnum::Grassland);
  Editor().SetFeature(Cell(cx, cz), Feature::House, nullptr);
  Editor().SetFeature(Cell(cx - 12, cz), Feature::House, nullptr);
  Editor().brushSizeSelected = HexMapEditor::BrushSizeEnum::Small;
  Editor().elevationSelected = 3;
  Editor().UpdateHeights(&Cell(cx + 1, cz));
  SaveAs("island");
  EXPECT_EQ(MessageText(), "Success");
  const int width = Grid().cellCountX;
  Click("UIMapEditor/Tools/Back");
  Click("InputBox/Box/Buttons/Ok");
  ASSERT_TRUE(MenuStarted());

  // New game's map file opens where the editor saved it, and offers the map.
  Click("UIMainMenu/Buttons/NewGame");
  Click("UIWorldType/Box/Choices/Custom");
  ASSERT_TRUE(Find("UIFileBrowser").ActiveSelf());
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/island.vdnm");
  Click("UIFileBrowser/Box/Buttons/Ok");
  auto& p = Global::party->worldParam;
  EXPECT_EQ(p.worldType, Hex::HexWorldTypeEnum::Custom);
  EXPECT_EQ(fs::path(p.worldMapFile), fs::path(Global::savedGameFolder) / "island.vdnm");
  engine->LoadScene("World");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  ASSERT_TRUE(Hex::HexGrid::Instance());
  EXPECT_EQ(Hex::HexGrid::Instance()->cellCountX, width);
  EXPECT_EQ(Hex::HexGrid::Instance()->GetCell(cx, cz)->biome, HexBiomeEnum::Plain);
  EXPECT_EQ(Hex::HexGrid::Instance()->GetCell(cx + 1, cz)->Elevation(), 3) << "a height set by hand is played";
}

}  // namespace
}  // namespace Kelvarin::UI
