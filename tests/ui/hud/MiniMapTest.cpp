// The minimap: the painted colours and markers, the clipped stamps, and the pictures'
// taps and drags, which move the map camera, through the event system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "model/hex/HexGrid.h"
#include "render/HexMapCamera.h"
#include "render/HexMapScene.h"
#include "tests/support/TestWorld.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/hud/MiniMapPainter.h"
#include "ui/hud/UIMiniMap.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Engine::Color;
using Engine::Vec2;
using Engine::Vec3;
using Hex::HexBiomeEnum;

// Tests the painter alone, without a screen or a camera. The user is at war with one player and
// friends with another, which is what decides the markers on their units.
struct Painting : ::testing::Test {
  Game::Testing::TestWorld w;
  Game::Player* user = nullptr;
  Game::Player* enemy = nullptr;
  Game::Player* friendly = nullptr;
  MiniMapPainter painter;

  Painting() {
    user = &w.AddPlayer(1);
    user->color = {0.2f, 0.4f, 1, 1};
    enemy = &w.AddPlayer(2);
    enemy->color = {1, 0, 0, 1};
    friendly = &w.AddPlayer(3);
    friendly->color = {0, 1, 0, 1};
    w.Relate(*user, *enemy, Game::DiplomacyTypeEnum::War);
    w.Relate(*user, *friendly, Game::DiplomacyTypeEnum::Friend);
    // The painter reads what the user sees, so the whole map is seen from the start and the tests
    // hide what they need hidden.
    user->visibility.assign(w.grid().cells.size(), true);
  }
  // The colour at the middle of a cell's stamp.
  Color At(int x, int z) const {
    // A stamp is 10 pixels wide, so 5 pixels in from its corner lies well inside it. The marker
    // templates are read at the same 5, 5 when compared.
    const Vec2 c = painter.StampCorner(x, z);
    return painter.Texture()->GetPixel(static_cast<int>(c.x) + 5, static_cast<int>(c.y) + 5);
  }
  void See(int x, int z, bool seen) { user->visibility[static_cast<std::size_t>(w.Cell(x, z).index)] = seen; }
};

TEST_F(Painting, EachSeenCellInItsColour) {
  w.SetWater(w.Cell(1, 1), HexBiomeEnum::Lake);
  w.SetWater(w.Cell(2, 1), HexBiomeEnum::DeepOcean);
  w.SetLand(w.Cell(3, 1), HexBiomeEnum::Desert);
  w.SetLand(w.Cell(4, 1), HexBiomeEnum::Snow);
  // The first cell listed holds the city and the second is only its territory. The two are painted
  // differently, as the cases below expect.
  w.AddCity(*enemy, {&w.Cell(6, 6), &w.Cell(7, 6)}, 1);
  w.AddCity(*user, {&w.Cell(9, 9), &w.Cell(10, 9)}, 2);
  See(12, 12, false);
  painter.Init(w.grid(), *user);
  ASSERT_TRUE(painter.IsInitialized());
  // Sixteen columns of 10 pixels, and 5 more because odd rows are shifted by half a stamp: 165.
  EXPECT_EQ(painter.TextWidth(), 5 + 10 * 16);
  // Rows are 8 pixels apart though a stamp is 10 high, so neighbouring rows overlap by 2. The last
  // 2 pixels hold the rest of the top row: 130 in all.
  EXPECT_EQ(painter.TextHeight(), 8 * 16 + 2);
  const MiniMapColors c;
  struct Case {
    std::string what;
    int x, z;
    Color expected;
  };
  const std::vector<Case> cases = {
      {"a lake outside any territory", 1, 1, c.water},
      {"deep ocean", 2, 1, c.water},
      {"desert", 3, 1, c.land},
      {"snow", 4, 1, c.land},
      {"a city of another player", 6, 6, c.city},
      {"its territory", 7, 6, Color{1, 0, 0, 1}},
      {"the user's own city", 9, 9, c.city},
      {"the user's territory", 10, 9, Color{0.2f, 0.4f, 1, 1}},
      {"an unseen cell", 12, 12, c.transparent},
  };
  // Each channel is compared with a small tolerance, which leaves room for rounding when the
  // texture stores the colour.
  for (const Case& k : cases) {
    const Color got = At(k.x, k.z);
    EXPECT_NEAR(got.r, k.expected.r, 0.01) << k.what;
    EXPECT_NEAR(got.g, k.expected.g, 0.01) << k.what;
    EXPECT_NEAR(got.b, k.expected.b, 0.01) << k.what;
    EXPECT_NEAR(got.a, k.expected.a, 0.01) << k.what;
  }
}

TEST_F(Painting, MarkersComeFromEachCellsFirstUnitOnlyOnRepaints) {
  w.AddUnit(Game::UnitTypeEnum::Warrior, *user, 2, 2);
  w.AddUnit(Game::UnitTypeEnum::Warrior, *enemy, 4, 2);
  // A friend in front of an enemy: no marker.
  w.AddUnit(Game::UnitTypeEnum::Warrior, *friendly, 6, 2);
  // Added after the friend on the same cell, so the friend stays the cell's first unit. Swapping
  // the two lines would turn the result into Danger.
  w.AddUnit(Game::UnitTypeEnum::Warrior, *enemy, 6, 2);
  EXPECT_EQ(MarkerOf(w.Cell(2, 2), *user), CellMarker::Unit);
  EXPECT_EQ(MarkerOf(w.Cell(4, 2), *user), CellMarker::Danger);
  EXPECT_EQ(MarkerOf(w.Cell(6, 2), *user), CellMarker::None);
  // A cell without units gives no marker either.
  EXPECT_EQ(MarkerOf(w.Cell(8, 2), *user), CellMarker::None);

  painter.showPlayerUnits = painter.showEnemyUnits = true;
  painter.Init(w.grid(), *user);
  const Color land = MiniMapColors{}.land;
  // Both switches are already on, yet Init paints the cell with the unit like the empty land at 3,
  // 3. Markers appear only with Update.
  EXPECT_EQ(At(2, 2), At(3, 3)) << "the first painting has no markers";
  EXPECT_NEAR(At(2, 2).r, land.r, 0.01);
  painter.Update(w.grid(), *user);
  EXPECT_NEAR(At(2, 2).g, painter.unitStamp.At(5, 5).g, 0.01) << "the user's unit";
  EXPECT_NEAR(At(4, 2).r, painter.dangerStamp.At(5, 5).r, 0.01) << "a unit of a player at war";
  EXPECT_NEAR(At(4, 2).g, painter.dangerStamp.At(5, 5).g, 0.01);
  EXPECT_NEAR(At(6, 2).r, land.r, 0.01) << "a friend's unit in front";
  painter.showEnemyUnits = false;
  // The switch changes nothing until the next Update. That repaint starts again from the cell's
  // own colour, so the old marker doesn't stay behind.
  painter.Update(w.grid(), *user);
  EXPECT_NEAR(At(4, 2).r, land.r, 0.01) << "toggled off: the cell's own colour";
}

TEST_F(Painting, ThePaintedPartGrowsAndNeverShrinks) {
  user->visibility.assign(w.grid().cells.size(), false);
  for (int x = 4; x <= 6; ++x)
    for (int z = 4; z <= 6; ++z) See(x, z, true);
  painter.Init(w.grid(), *user);
  const Engine::UvRect first = painter.PaintedRect();
  // PaintedRect is in fractions of the texture, so it is multiplied back to pixels. The leftmost
  // seen column is 4, at 4 * 10 = 40, and the lowest seen row is 4, at 4 * 8 = 32.
  EXPECT_NEAR(first.x * painter.TextWidth(), 40, 0.01);
  EXPECT_NEAR(first.y * painter.TextHeight(), 32, 0.01);
  // Column 6 ends at 6 * 10 + 10 = 70, and the odd row 5 reaches 5 pixels further, to 75.
  EXPECT_NEAR((first.x + first.width) * painter.TextWidth(), 75, 0.01) << "the odd row's half stamp";
  // The top seen row starts at 6 * 8 = 48 and its stamp is 10 high, so the part ends at 58.
  EXPECT_NEAR((first.y + first.height) * painter.TextHeight(), 6 * 8 + 8 + 2, 0.01);
  // The user sees less (another user of this device is on): the stamps go, the part stays.
  See(4, 4, false);
  See(6, 6, false);
  painter.Update(w.grid(), *user);
  // Compared exactly, not within a tolerance: a repaint that adds no new ground must leave the
  // rectangle as it was, or the picture would jump.
  EXPECT_EQ(painter.PaintedRect(), first);
  EXPECT_EQ(At(4, 4).a, 0);
  // This cell's stamp ends at pixel 10 * 10 + 10 = 110, past the old right edge at 75, so the part
  // has to widen.
  See(10, 10, true);
  painter.Update(w.grid(), *user);
  EXPECT_GT(painter.PaintedRect().width, first.width);
}

TEST_F(Painting, StampsLargerThanTheTextureAllowsAreClippedToIt) {
  // Wider than the rows are high: the top row's stamps would run off the texture.
  painter.hexagon = {16, 12, std::vector<Color>(16 * 12, Color::White())};
  painter.unitStamp = {4, 4, std::vector<Color>(16, Color::Red())};
  painter.showPlayerUnits = true;
  w.AddUnit(Game::UnitTypeEnum::Warrior, *user, 3, 15);
  painter.Init(w.grid(), *user);
  ASSERT_TRUE(painter.IsInitialized());
  // Stamps 12 high give rows 9 pixels apart, so the texture is 9 * 16 + 2 = 146 high. The top row
  // starts at 15 * 9 = 135 and would end at 147, one pixel too far.
  EXPECT_EQ(painter.TextHeight(), 9 * 16 + 2);
  painter.Update(w.grid(), *user);
  const auto pixels = painter.Texture()->GetPixels();
  // The pixel count must still match the texture's size, so clipping hasn't made the buffer grow.
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(painter.TextWidth() * painter.TextHeight()));
  // The top row is painted up to the texture's edge, and the small marker template gives
  // its own pixels where it has them and nothing beyond.
  EXPECT_GT(painter.Texture()->GetPixel(100, painter.TextHeight() - 1).a, 0);
  const Vec2 c = painter.StampCorner(3, 15);
  EXPECT_EQ(painter.Texture()->GetPixel(static_cast<int>(c.x) + 1, static_cast<int>(c.y) + 1), Color::Red());
  // Eight pixels in lies outside the 4 by 4 marker but inside the white hexagon. It is
  // transparent, so the marker takes the place of the cell's stamp instead of being laid over it.
  EXPECT_EQ(painter.Texture()->GetPixel(static_cast<int>(c.x) + 8, static_cast<int>(c.y) + 1).a, 0);
}

TEST_F(Painting, TapsLandOnTheCellsTheyTouch) {
  painter.Init(w.grid(), *user);
  // Takes both far corners of the map as well as cells inside it, on odd and even rows, so a wrong
  // half-stamp shift or a wrong scale would show.
  for (auto [x, z] : {std::pair{0, 0}, {5, 4}, {6, 5}, {15, 15}, {3, 12}}) {
    // The stamp's middle, as a fraction of the painted part.
    const Engine::UvRect r = painter.PaintedRect();
    const Vec2 corner = painter.StampCorner(x, z);
    // A picture shows only the painted part, so the pixel is first turned into a fraction of the
    // texture and then measured from that part's corner in units of its size.
    const Vec2 f{((corner.x + 5) / painter.TextWidth() - r.x) / r.width,
                 ((corner.y + 4) / painter.TextHeight() - r.y) / r.height};
    const Vec3 p = painter.MapPointAt(f);
    const Vec3 centre = w.Cell(x, z).Position();
    EXPECT_LT(std::hypot(p.x - centre.x, p.z - centre.z), 3.0f) << x << ", " << z;
    // FractionOf must undo MapPointAt. The taps use one direction and the camera's frame the
    // other, so a difference would put the frame beside the place tapped.
    const Vec2 back = painter.FractionOf(p);
    EXPECT_NEAR(back.x, f.x, 1e-4);
    EXPECT_NEAR(back.y, f.y, 1e-4);
  }
}

// ---- the screen, over the small game with a map camera ----

struct MiniMapScreen : Testing::ScreenFixture {
  UIMiniMap* map = nullptr;
  Hex::HexMapCamera* camera = nullptr;
  Hex::HexGrid* grid = nullptr;

  void SetUp() override {
    // Builds the small game and sets the game pointer read on the next line, so it has to come
    // first.
    Game();
    ASSERT_TRUE(game->started);
    grid = Hex::HexGrid::Instance();
    ASSERT_TRUE(grid);
    // Everything is seen before the minimap paints, so the painted part covers the whole map and
    // each cell a test taps lies on it.
    game->User().visibility.assign(grid->cells.size(), true);
    camera = &Hex::CreateMapCamera(*engine, *grid);
    camera->AdjustZoom(1);  // close in: the view is a part of the map
    map = stack->Open<UIMiniMap>("hud/MiniMap");
    ASSERT_TRUE(map);
    map->Show();
    engine->Frame();
  }
  // Finds where a cell lies on the screen in the named picture, the reverse of what a tap does.
  // The painter must have painted already, since the painted part's size is a divisor here.
  Vec2 ScreenOfCell(const std::string& picture, int x, int z) {
    // A panel opened by the click just before may not be laid out yet, so the layout is forced
    // before its rectangle is read.
    stack->GetObject().GetComponent<Engine::Ui::Canvas>()->ForceUpdateLayout();
    const Engine::Ui::Rect rect = Engine::Ui::RequireRect(Find(picture)).ScreenRect();
    const Engine::UvRect r = map->painter.PaintedRect();
    const Vec2 corner = map->painter.StampCorner(x, z);
    const float fx = ((corner.x + 5) / map->painter.TextWidth() - r.x) / r.width;
    const float fy = ((corner.y + 4) / map->painter.TextHeight() - r.y) / r.height;
    return {rect.x + fx * rect.width, rect.y + fy * rect.height};
  }
  void TapAt(Vec2 at) {
    // The move, the press and the release are all queued at one point before a single frame runs,
    // so they arrive as a tap and not as a drag.
    events->InjectMove(at);
    events->InjectDown(at);
    events->InjectUp(at);
    engine->Frame();
  }
  float DistanceToCell(int x, int z) {
    // Measures over the ground only. The camera's height is left out, as it would add to each
    // distance.
    const Vec3 at = camera->GetTransform().Position(), c = grid->GetCell(x, z)->Position();
    return std::hypot(at.x - c.x, at.z - c.z);
  }
};

TEST_F(MiniMapScreen, TheBigMapOpensPaintedAndATapMovesTheCameraThere) {
  EXPECT_FALSE(map->painter.IsInitialized()) << "nothing painted before the big map opens";
  Click("MiniMap/Corner/Open");
  ASSERT_TRUE(map->IsBigMapShown());
  ASSERT_TRUE(map->painter.IsInitialized());
  Picture(*map);
  const int mx = grid->cellCountX, mz = grid->cellCountZ;
  for (auto [x, z] : {std::pair{mx / 2, mz / 2}, {mx / 3, mz / 2 + 2}, {mx / 2 + 3, mz / 3}}) {
    // A tap closes the big map, so it is opened again for the second and third cells. In the first
    // round it is still open.
    if (!map->IsBigMapShown()) Click("MiniMap/Corner/Open");
    TapAt(ScreenOfCell("MiniMap/BigMap/Map", x, z));
    EXPECT_LT(DistanceToCell(x, z), 6.0f) << x << ", " << z;
    EXPECT_FALSE(map->IsBigMapShown()) << "a tap closes the big map";
  }
  // The toggles repaint with the markers and show their state.
  Click("MiniMap/Corner/Open");
  Click("MiniMap/BigMap/PlayerUnits");
  EXPECT_TRUE(map->painter.showPlayerUnits);
  EXPECT_EQ(Find("MiniMap/BigMap/PlayerUnits").GetComponent<Engine::Ui::Image>()->GetColor(), map->buttonEnabled);
  // A second click on the same button switches the markers off again.
  Click("MiniMap/BigMap/PlayerUnits");
  EXPECT_FALSE(map->painter.showPlayerUnits);
  Click("MiniMap/BigMap/Close");
  EXPECT_FALSE(map->IsBigMapShown());
}

TEST_F(MiniMapScreen, TheCornerFollowsTheCameraAndTapsAndDragsMoveIt) {
  // Opening the big map once makes the painter paint. Without that the corner would have no
  // painted part to work out the tap positions from.
  Click("MiniMap/Corner/Open");
  Click("MiniMap/BigMap/Close");
  const int mx = grid->cellCountX, mz = grid->cellCountZ;
  // A tap on the corner picture: the camera goes there, the frame with it.
  TapAt(ScreenOfCell("MiniMap/Corner/Map", mx / 4, mz / 2));
  EXPECT_LT(DistanceToCell(mx / 4, mz / 2), 8.0f);
  // Gives the frame one more update after the camera has moved, before its place is read.
  engine->Frame();
  const Engine::Ui::Rect west = map->ViewFrame();
  TapAt(ScreenOfCell("MiniMap/Corner/Map", 3 * mx / 4, mz / 2));
  EXPECT_LT(DistanceToCell(3 * mx / 4, mz / 2), 8.0f);
  engine->Frame();
  const Engine::Ui::Rect east = map->ViewFrame();
  EXPECT_GT(west.width, 0);
  // The camera went from a quarter to three quarters of the map's width, about half the picture.
  // Asking for 0.3 leaves room for the cells' rounding and the view's own width.
  EXPECT_GT(east.x, west.x + 0.3f) << "the frame follows the camera east";
  const Vec2 rig = map->painter.FractionOf(camera->GetTransform().Position());
  // The camera's own position must lie within the frame from its left to its right edge, so the
  // frame surrounds the camera and doesn't merely move with it.
  EXPECT_GE(rig.x, east.x);
  EXPECT_LE(rig.x, east.x + east.width);
  // The frame's widget is where the frame says.
  const auto* frame = Find("MiniMap/Corner/Map/Frame").GetComponent<Engine::Ui::RectTransform>();
  EXPECT_NEAR(frame->AnchorMin().x, east.x, 1e-5);
  PictureAs("MiniMapCorner");
  // A drag from one cell to another takes the camera along and leaves it at the end.
  const Vec2 from = ScreenOfCell("MiniMap/Corner/Map", mx / 2, mz / 2);
  const Vec2 to = ScreenOfCell("MiniMap/Corner/Map", mx / 2 - 4, mz / 2 + 2);
  events->InjectMove(from);
  events->InjectDown(from);
  engine->Frame();
  EXPECT_LT(DistanceToCell(mx / 2, mz / 2), 8.0f) << "the press already moves the camera";
  // Six even steps with a frame after each, so the drag is seen as a movement and not a jump. At
  // step 3 the pointer is halfway, and step 6 puts it exactly on the end point.
  for (int i = 1; i <= 6; ++i) {
    const float f = static_cast<float>(i) / 6;
    events->InjectMove({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    engine->Frame();
  }
  events->InjectUp(to);
  engine->Frame();
  // Checked after the release and one more frame, so letting go must not send the camera back or
  // onwards.
  EXPECT_LT(DistanceToCell(mx / 2 - 4, mz / 2 + 2), 8.0f);
}

}  // namespace
}  // namespace Kelvarin::UI
