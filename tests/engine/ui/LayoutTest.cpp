/*
 * Works out rectangles from anchors, pivots, layout groups and content fitting, and compares them
 * with coordinates calculated by hand on a screen of 800 by 600 with y pointing up. A plain
 * element's rectangle is read straight after it is set, with no layout pass, and follows its
 * parent and the screen. Where a group or fitter decides the sizes, the test runs
 * ForceUpdateLayout or RebuildLayout before it reads them, and again after a change. Axis 0 is the
 * width and axis 1 the height throughout.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::ExpectRect;
using Testing::UiScene;

using LayoutRects = UiScene;

TEST_F(LayoutRects, AnchorsPivotsAndPositionsPlaceTheRectangle) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect want;
  };
  // The size adds to the span between the anchors, and the pivot is the point of the rectangle
  // that the position places. The top left corner case starts at (0, 600) and moves to (10, 580);
  // its pivot is its own top left, so the bottom lies at 580 - 50 = 530. With insets the width is
  // 800 - 20 = 780, and the centred pivot leaves 10 on each side.
  const Case cases[] = {
      {"centred, fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
      {"top left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 530, 100, 50}},
      {"bottom right pivot", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {30, 30}, {765, 5, 30, 30}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
      {"stretched and moved", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, -5}, {-20, -40}, {15, 15, 780, 560}},
      {"bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}, {0, 560, 800, 40}},
      {"pivot off centre on a stretch", {0.25f, 0}, {0.75f, 0}, {0, 0}, {0, 10}, {0, 20}, {200, 10, 400, 20}},
  };
  for (const Case& c : cases) {
    RectTransform& r = Add(c.what, nullptr, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
    ExpectRect(r.GetRect(), c.want, c.what);
  }
}

TEST_F(LayoutRects, ChildrenFollowTheirParentAndTheScreen) {
  RectTransform& panel = Add("panel", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
  // The panel's top right corner is (300, 200), and a pivot of (1, 1) hangs the child's own corner
  // there: 300 - 50 and 200 - 20.
  RectTransform& child = Add("child", &panel.GetObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 20});
  ExpectRect(child.GetRect(), {250, 180, 50, 20}, "in the parent's top right corner");
  panel.SetAnchoredPosition({0, 0});
  ExpectRect(child.GetRect(), {150, 80, 50, 20}, "after the parent moved");
  RectTransform& full = Add("full", nullptr);
  full.Stretch();
  engine.GetGraphics().SetScreenSize(1024, 768);
  ExpectRect(full.GetRect(), {0, 0, 1024, 768}, "a stretched element after the screen grew");

  // With both anchors at one point the size asked for is the size delta itself; the bar below,
  // stretched over a parent 200 wide, needs 150 - 200 = -50.
  child.SetSizeWithCurrentAnchors(0, 80);
  EXPECT_NEAR(child.Size().x, 80, 1e-4f);
  RectTransform& bar = Add("bar", &panel.GetObject(), {0, 0}, {1, 0}, {0.5f, 0}, {}, {0, 10});
  bar.SetSizeWithCurrentAnchors(0, 150);  // a stretch keeps its anchors: 50 less than the parent
  EXPECT_NEAR(bar.SizeDelta().x, -50, 1e-4f);
}

TEST_F(LayoutRects, ScreenAndLocalConversionsOnScreenAndWorldCanvases) {
  // The pivot, not a corner, lies at (200, 100), so the left edge is 200 - 0.25 * 80 = 180 and the
  // bottom 100 - 20 = 80.
  RectTransform& box = Add("box", nullptr, {0, 0}, {0, 0}, {0.25f, 0.5f}, {200, 100}, {80, 40});
  ExpectRect(box.ScreenRect(), {180, 80, 80, 40}, "screen canvas");
  Vec2 local;
  // Local points are measured from the pivot: (210, 90) less (200, 100) is (10, -10).
  ASSERT_TRUE(box.ScreenPointToLocalPoint({210, 90}, nullptr, local));
  EXPECT_NEAR(local.x, 10, 1e-4f);
  EXPECT_NEAR(local.y, -10, 1e-4f);
  EXPECT_TRUE(box.ContainsScreenPoint({181, 81}));
  EXPECT_FALSE(box.ContainsScreenPoint({179, 81}));

  // A world canvas 10 units in front of the camera, one canvas unit a hundredth of a
  // world unit: its centre projects to the screen's centre.
  Camera& camera = engine.CreateObject("camera").AddComponent<Camera>();
  Object& worldRoot = engine.CreateObject("labels");
  Canvas& world = worldRoot.AddComponent<Canvas>();
  world.SetRenderMode(RenderMode::WorldSpace);
  worldRoot.GetTransform().SetPosition({0, 0, 10});
  worldRoot.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
  RequireRect(worldRoot).SetSizeDelta({400, 200});
  // A world canvas measures its rectangle in its own units; the scale of 0.01 shows only in the
  // world corners.
  ExpectRect(RequireRect(worldRoot).GetRect(), {-200, -100, 400, 200}, "world canvas rectangle");
  Object& labelObject = engine.CreateObject("label", &worldRoot);
  RectTransform& label = RequireRect(labelObject);
  label.SetSizeDelta({100, 50});
  Rect onScreen = label.ScreenRect(&camera);
  EXPECT_NEAR(onScreen.Center().x, 400, 0.5f);
  EXPECT_NEAR(onScreen.Center().y, 300, 0.5f);
  auto corners = label.GetWorldCorners();
  // Half the label's width, 50 units at 0.01, is 0.5 in the world. Corner 0 is on the left side
  // and corner 2 at the top right.
  EXPECT_NEAR(corners[0].x, -0.5f, 1e-4f);
  EXPECT_NEAR(corners[2].y, 0.25f, 1e-4f);
  EXPECT_NEAR(corners[1].z, 10, 1e-4f);
  // Back from the screen: the projected top right corner is the label's top right.
  Vec3 topRight = camera.WorldToScreenPoint(corners[2]);
  ASSERT_TRUE(label.ScreenPointToLocalPoint({topRight.x, topRight.y}, &camera, local));
  EXPECT_NEAR(local.x, 50, 0.05f);
  EXPECT_NEAR(local.y, 25, 0.05f);
  // A canvas behind the camera is never under a screen point.
  worldRoot.GetTransform().SetPosition({0, 0, -10});
  EXPECT_FALSE(label.ScreenPointToLocalPoint({400, 300}, &camera, local));
}

struct LayoutGroups : UiScene {
  // A flexible size of -1 leaves the child without any, so it takes only its preferred size unless
  // the group forces expansion.
  RectTransform& Sized(const std::string& name, Object& parent, float w, float h, float flexW = -1,
                       float flexH = -1) {
    RectTransform& r = Add(name, &parent);
    auto& e = r.GetObject().AddComponent<LayoutElement>();
    e.SetPreferredWidth(w);
    e.SetPreferredHeight(h);
    e.SetFlexibleWidth(flexW);
    e.SetFlexibleHeight(flexH);
    return r;
  }
};

TEST_F(LayoutGroups, ColumnStacksChildrenFromTheTopWithPaddingAndSpacing) {
  RectTransform& column = Add("column", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 300});
  auto& group = column.GetObject().AddComponent<VerticalLayoutGroup>();
  group.SetPadding({10, 10, 5, 5});
  group.SetSpacing(4);
  group.SetChildForceExpandHeight(false);
  RectTransform& a = Sized("a", column.GetObject(), 50, 20);
  RectTransform& b = Sized("b", column.GetObject(), 80, 30);
  // The hidden and ignored children are 1000 high, so one that took part would throw the heights
  // below far off.
  RectTransform& hidden = Sized("hidden", column.GetObject(), 80, 1000);
  hidden.GetObject().SetActive(false);
  RectTransform& ignored = Sized("ignored", column.GetObject(), 80, 1000);
  ignored.GetObject().GetComponent<LayoutElement>()->SetIgnoreLayout(true);
  canvas->ForceUpdateLayout();
  // Widths stretch over the inner width (forced expansion); heights are preferred.
  ExpectRect(a.GetRect(), {10, 275, 180, 20}, "first child");
  // Below a's bottom at 275 come 4 of spacing, which puts b's top at 271 and its bottom at 241.
  ExpectRect(b.GetRect(), {10, 241, 180, 30}, "second child");
  EXPECT_NEAR(PreferredSize(column, 1), 5 + 20 + 4 + 30 + 5, 1e-4f);
  EXPECT_NEAR(PreferredSize(column, 0), 10 + 80 + 10, 1e-4f);

  // Alignment places the block when nothing is flexible.
  group.SetChildAlignment(TextAnchor::LowerRight);
  group.SetChildControlWidth(false);
  group.SetChildForceExpandWidth(false);
  // With its width no longer controlled, a would keep the 180 from the first pass, so the test
  // gives it 50 itself.
  a.SetSizeDelta({50, a.SizeDelta().y});
  canvas->ForceUpdateLayout();
  ExpectRect(a.GetRect(), {140, 5 + 30 + 4, 50, 20}, "bottom right aligned");
}

TEST_F(LayoutGroups, RowSharesSpareRoomByFlexibleSize) {
  struct Case {
    const char* what;
    bool forceExpand;
    float flexA, flexB;
    float wantA, wantB;
  };
  // 300 wide, children prefer 50 and 70 with 10 spacing: 170 spare.
  const Case cases[] = {
      {"no expansion, nothing flexible", false, -1, -1, 50, 70},
      {"one flexible child takes it all", false, 1, -1, 220, 70},
      {"shared by weight", false, 1, 3, 50 + 42.5f, 70 + 127.5f},
      {"forced expansion gives each a share", true, -1, -1, 50 + 85, 70 + 85},
  };
  // Weights split the spare 170: 1 of 4 parts is 42.5 and 3 of 4 are 127.5. Forced expansion
  // treats both children as equal, 85 each.
  for (const Case& c : cases) {
    RectTransform& row = Add(c.what, nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 40});
    auto& group = row.GetObject().AddComponent<HorizontalLayoutGroup>();
    group.SetSpacing(10);
    group.SetChildForceExpandWidth(c.forceExpand);
    RectTransform& a = Sized("a", row.GetObject(), 50, 10, c.flexA);
    RectTransform& b = Sized("b", row.GetObject(), 70, 10, c.flexB);
    RebuildLayout(row);
    EXPECT_NEAR(a.Size().x, c.wantA, 0.01f) << c.what;
    EXPECT_NEAR(b.Size().x, c.wantB, 0.01f) << c.what;
    EXPECT_NEAR(b.GetRect().x, a.GetRect().x + c.wantA + 10, 0.01f) << c.what;
    EXPECT_NEAR(a.GetRect().x, 0, 0.01f) << c.what;
  }
}

TEST_F(LayoutGroups, GridPlacesCellsRowByRow) {
  RectTransform& grid = Add("grid", nullptr, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {230, 200});
  auto& g = grid.GetObject().AddComponent<GridLayoutGroup>();
  g.SetCellSize({50, 40});
  g.SetSpacing({10, 5});
  g.SetPadding({5, 5, 5, 5});
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(&Add("cell" + std::to_string(i), &grid.GetObject()));
  canvas->ForceUpdateLayout();
  // (230 - 10 + 10) / 60 = 3 whole columns.
  ExpectRect(cells[0]->GetRect(), {5, 600 - 5 - 40, 50, 40}, "first cell");
  // Columns lie 50 + 10 apart and rows 40 + 5, so the third cell starts at 5 + 2 * 60 = 125.
  ExpectRect(cells[2]->GetRect(), {125, 600 - 5 - 40, 50, 40}, "end of the first row");
  ExpectRect(cells[3]->GetRect(), {5, 600 - 5 - 40 - 45, 50, 40}, "second row");
  ExpectRect(cells[6]->GetRect(), {5, 600 - 5 - 2 * 45 - 40, 50, 40}, "alone in the third row");
  EXPECT_NEAR(PreferredSize(grid, 1), 5 + 3 * 40 + 2 * 5 + 5, 1e-4f);

  g.SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 2);
  canvas->ForceUpdateLayout();
  ExpectRect(cells[3]->GetRect(), {65, 600 - 5 - 40 - 45, 50, 40}, "two fixed columns");
  EXPECT_NEAR(PreferredSize(grid, 0), 5 + 2 * 50 + 10 + 5, 1e-4f);
}

TEST_F(LayoutGroups, ContentFittingFollowsChangesOnAForcedUpdate) {
  RectTransform& list = Add("list", nullptr, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {150, 10});
  auto& group = list.GetObject().AddComponent<VerticalLayoutGroup>();
  group.SetSpacing(2);
  group.SetChildForceExpandHeight(false);
  auto& fitter = list.GetObject().AddComponent<ContentSizeFitter>();
  fitter.SetVerticalFit(FitMode::PreferredSize);
  Sized("a", list.GetObject(), 10, 25);
  canvas->ForceUpdateLayout();
  EXPECT_NEAR(list.Size().y, 25, 1e-4f);
  Sized("b", list.GetObject(), 10, 25);
  canvas->ForceUpdateLayout();
  EXPECT_NEAR(list.Size().y, 52, 1e-4f) << "a row added grows the list at once";
  EXPECT_NEAR(list.GetRect().y, 600 - 52, 1e-4f) << "from its top pivot downwards";
  EXPECT_NEAR(list.Size().x, 150, 1e-4f) << "an unconstrained axis keeps its size";

  // A text element sized to its text; its height follows a wrap to a narrower width.
  if (!Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  // From here on text is measured, which needs the font; the list checks above have already run
  // where it is absent.
  RectTransform& label = Add("label", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
  Text& text = label.GetObject().AddComponent<Text>();
  text.SetFontSize(20);
  text.SetText("several words of text");
  auto& fit = label.GetObject().AddComponent<ContentSizeFitter>();
  fit.SetHorizontalFit(FitMode::PreferredSize);
  fit.SetVerticalFit(FitMode::PreferredSize);
  canvas->ForceUpdateLayout();
  float oneLine = label.Size().y;
  EXPECT_NEAR(label.Size().x, text.Layout(0).width, 1e-3f);
  // Wider than the 90 set below, so that narrowing the label must wrap the text.
  EXPECT_GT(label.Size().x, 150);
  // The width is freed first, or the fitter would set it back to the length of one line.
  fit.SetHorizontalFit(FitMode::Unconstrained);
  label.SetSizeDelta({90, label.SizeDelta().y});
  canvas->ForceUpdateLayout();
  EXPECT_GE(label.Size().y, 1.9f * oneLine) << "wrapped to two lines or more";
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
