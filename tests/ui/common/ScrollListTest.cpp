// A scrolling list as the long screens have them (the production list, the file
// lists): rows in a column inside a masked viewport, dragged through the event system
// and drawn off-screen.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/ui/common/ScreenFixture.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;
using Engine::Color;
using Engine::Vec2;

// Builds the list anew for each test. The panel starts at (420, 140) and is 440 square; the
// viewport stretches over it less 40 in each direction, so a margin of 20 on every side gives the
// 440..840 by 160..560 bounds kept below. Change the panel or the margin and those constants must
// change too.
struct ScrollList : Testing::ScreenFixture {
  Ui::ScrollRect* scroll = nullptr;
  Ui::RectTransform* content = nullptr;
  // The viewport on the screen: 440..840 across, 160..560 up.
  static constexpr int kLeft = 440, kRight = 840, kBottom = 160, kTop = 560;

  ScrollList() {
    Engine::Object& panel = engine->CreateObject("List", &stack->GetObject());
    Ui::RectTransform& pr = Ui::RequireRect(panel);
    pr.SetAnchors({0, 0}, {0, 0});
    pr.SetPivot({0, 0});
    pr.SetAnchoredPosition({420, 140});
    pr.SetSizeDelta({440, 440});
    panel.AddComponent<Ui::Image>().SetColor({0.12f, 0.16f, 0.23f, 1});

    Engine::Object& viewport = engine->CreateObject("Viewport", &panel);
    Ui::RectTransform& vr = Ui::RequireRect(viewport);
    vr.Stretch();
    vr.SetSizeDelta({-40, -40});
    viewport.AddComponent<Ui::Image>().SetColor({0.05f, 0.05f, 0.08f, 1});
    viewport.AddComponent<Ui::Mask>();
    scroll = &viewport.AddComponent<Ui::ScrollRect>();
    scroll->SetHorizontal(false);

    Engine::Object& rows = engine->CreateObject("Rows", &viewport);
    content = &Ui::RequireRect(rows);
    // Anchored and pivoted at the viewport's top edge, so the column grows downwards as rows are
    // added and its anchored y rises from 0 as the list scrolls.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    rows.AddComponent<Ui::VerticalLayoutGroup>().SetSpacing(4);
    // The height comes from the rows: 40 of 36 each plus 39 gaps of 4 make 1596, against a view of
    // 400.
    rows.AddComponent<Ui::ContentSizeFitter>().SetVerticalFit(Ui::FitMode::PreferredSize);
    scroll->SetContent(content);
    for (int i = 0; i < 40; ++i) {
      Engine::Object& row = engine->CreateObject("Row" + std::to_string(i), &rows);
      row.AddComponent<Ui::Image>().SetColor(i % 2 ? Color{0.85f, 0.2f, 0.2f, 1} : Color{0.2f, 0.75f, 0.3f, 1});
      row.AddComponent<Ui::LayoutElement>().SetPreferredHeight(36);
      Engine::Object& label = engine->CreateObject("Label", &row);
      Ui::RequireRect(label).Stretch();
      Ui::Text& t = label.AddComponent<Ui::Text>();
      t.SetText("Settler " + std::to_string(i + 1) + "  -  " + std::to_string(30 + i * 3) + " shields");
      t.SetFontSize(18);
      t.SetAlignment(Ui::TextAnchor::MiddleLeft);
    }
    // One frame lays the rows out, so the tests can read sizes and positions at once.
    engine->Frame();
  }

  // Pixels outside the viewport that show a row's colour.
  int RowPixelsOutside() {
    // Needs the off-screen target, so the caller has to check for it first.
    std::vector<std::uint8_t> frame = offscreen->ReadFrame();
    int found = 0;
    for (int y = 0; y < Testing::kHeight; ++y)
      for (int x = 0; x < Testing::kWidth; ++x) {
        // The upper bounds are exclusive, which leaves out exactly 400 by 400 pixels.
        if (x >= kLeft && x < kRight && y >= kBottom && y < kTop) continue;
        const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * Testing::kWidth + x) * 4];
        // The row colours scale to about 217 against 51 for red and 191 against 51 for green, well
        // past both limits; the panel's own dark colour stays under 150 in each channel and is not
        // counted.
        bool red = p[0] > 150 && p[1] < 90, green = p[1] > 150 && p[0] < 90;
        found += red || green;
      }
    return found;
  }
};

TEST_F(ScrollList, DraggedRowsMoveAndNothingShowsOutsideTheViewport) {
  EXPECT_GT(content->Size().y, 1500) << "forty rows, much taller than the view";
  EXPECT_NEAR(scroll->NormalizedPosition(1), 1, 1e-4f) << "the list starts at its top";
  Drag("List/Viewport", {0, 300});
  engine->RunFrames(90);  // the fling settles
  float moved = content->AnchoredPosition().y;
  // Dragging alone accounts for 300, so anything beyond it comes from the fling.
  EXPECT_GT(moved, 300) << "the content followed the drag, then carried on";
  EXPECT_LT(scroll->NormalizedPosition(1), 1);
  // A row is hit where it is drawn now, and not outside the viewport.
  auto hits = events->RaycastAll({600, 300});
  ASSERT_FALSE(hits.empty());
  // A row is a direct child of Rows, so this fails if the front hit is a row's label or the
  // viewport seen through a gap.
  EXPECT_EQ(hits.front().object->Parent()->Name(), "Rows");
  // Height 150 lies between the panel's bottom at 140 and the viewport's at 160, where only the
  // frame shows.
  auto below = events->RaycastAll({600, 150});
  ASSERT_FALSE(below.empty());
  EXPECT_EQ(below.front().object->Name(), "List") << "the rows under the panel's frame take no pointer";
  // The pointer checks come first so that they still run where nothing can be drawn.
  if (!offscreen) GTEST_SKIP() << "no off-screen drawing here";
  PictureAs("ScrollingList");
  EXPECT_EQ(RowPixelsOutside(), 0);
}

}  // namespace
}  // namespace Kelvarin::UI
