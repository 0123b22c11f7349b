// A canvas does work only for what changed: the setters tell it, it lays out and
// builds again, and the result is what a tree built afresh with the same values has.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::ExpectRect;
using Testing::UiScene;

// A list of rows (a label and a value each) in a column that fits its content.
struct Rows {
  // Points at a component of an object the engine holds; Rows owns nothing.
  RectTransform* list = nullptr;
  // Index i means the same row in all three vectors, so rows[i] holds labels[i] and values[i]. A
  // deactivated row keeps its entry.
  std::vector<Text*> labels, values;
  std::vector<RectTransform*> rows;
};

// The list hangs from the top edge of its parent and is 100 narrower than it. Its height starts at
// 0 and comes from the fitter, growing downwards because the pivot is at the top. Each row sets
// its label and value side by side, so a value that wraps can alter the height of its row and with
// it the whole column.
Rows BuildRows(Engine& engine, Object& parent, int count) {
  Rows r;
  Object& list = engine.CreateObject("List", &parent);
  r.list = &RequireRect(list);
  r.list->SetAnchors({0, 1}, {1, 1});
  r.list->SetPivot({0.5f, 1});
  r.list->SetSizeDelta({-100, 0});
  list.AddComponent<Image>();
  list.AddComponent<VerticalLayoutGroup>().SetSpacing(3);
  list.AddComponent<ContentSizeFitter>().SetVerticalFit(FitMode::PreferredSize);
  for (int i = 0; i < count; ++i) {
    Object& row = engine.CreateObject("Row" + std::to_string(i), &list);
    r.rows.push_back(&RequireRect(row));
    row.AddComponent<HorizontalLayoutGroup>().SetSpacing(5);
    Object& label = engine.CreateObject("Label", &row);
    r.labels.push_back(&label.AddComponent<Text>());
    r.labels.back()->SetText("Row " + std::to_string(i));
    Object& value = engine.CreateObject("Value", &row);
    r.values.push_back(&value.AddComponent<Text>());
    // Row 2 reads "14 shields" at first, so the later change to "99 shields" is a real one.
    r.values.back()->SetText(std::to_string(i * 7) + " shields");
  }
  return r;
}

struct Changes : UiScene {
  // Recording is on before a test runs its first frame, so that the overlays of the latest frame
  // can be counted.
  Changes() { engine.GetGraphics().SetRecording(true); }
};

// The canvas's own counters are the measure: a baseline is read, something is changed, frames run,
// and the difference tells how many passes it cost.
TEST_F(Changes, AnUnchangedCanvasNeitherLaysOutNorBuildsAndEachSetterWakesIt) {
  if (!Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  Rows rows = BuildRows(engine, canvas->GetObject(), 6);
  // The first layout and build happen here. The baselines are read only afterwards, or that work
  // would count as a change.
  engine.RunFrames(2);
  int layouts = canvas->LayoutCount(), builds = canvas->BuildCount();
  engine.RunFrames(3);
  EXPECT_EQ(canvas->LayoutCount(), layouts) << "nothing changed";
  EXPECT_EQ(canvas->BuildCount(), builds) << "nothing changed";
  ASSERT_FALSE(canvas->LastDraw().batches.empty()) << "what was built is still drawn";
  ASSERT_EQ(engine.GetGraphics().RecordedOverlays().size(), 1u);

  struct Case {
    const char* what;
    std::function<void()> change;
    bool layout;  // whether the change asks for a layout pass too
  };
  // Set by the case that adds a row and used by the two after it, so those three must keep their
  // order. The lambdas capture it by reference and so see the later value.
  Object* spare = nullptr;
  // The cases run in order on one tree and their effects add up: row 1 has to be off before
  // switching it on is a change. Colour, tint and fill alter only how a graphic is drawn, so they
  // need a build but no layout; the others can move or resize something.
  const Case cases[] = {
      {"a text", [&] { rows.values[2]->SetText("99 shields"); }, true},
      {"a colour", [&] { rows.values[2]->SetColor(Color::Red()); }, false},
      {"a tint", [&] { rows.values[3]->SetTint({0.5f, 0.5f, 0.5f, 1}); }, false},
      {"a rectangle", [&] { rows.list->SetSizeDelta({-120, 0}); }, true},
      {"a fill amount", [&] { rows.list->GetObject().GetComponent<Image>()->SetFillAmount(0.5f); }, false},
      {"a group's spacing", [&] { rows.list->GetObject().GetComponent<VerticalLayoutGroup>()->SetSpacing(6); }, true},
      {"a row deactivated", [&] { rows.rows[1]->GetObject().SetActive(false); }, true},
      {"a row activated", [&] { rows.rows[1]->GetObject().SetActive(true); }, true},
      {"a row added",
       [&] {
         spare = &engine.CreateObject("Spare", &rows.list->GetObject());
         spare->AddComponent<Text>().SetText("new");
       },
       true},
      {"rows reordered", [&] { spare->SetAsFirstSibling(); }, true},
      {"a row removed", [&] { spare->Destroy(); }, true},
      {"a graphic disabled", [&] { rows.labels[0]->SetEnabled(false); }, true},
  };
  // A change must cost exactly one build over two frames, and one layout where its flag says so.
  // One frame more, with both counters still, shows that the pass did not mark the canvas as
  // changed again.
  for (const Case& c : cases) {
    layouts = canvas->LayoutCount(), builds = canvas->BuildCount();
    c.change();
    // A removal takes effect at the end of its frame, and is laid out in the next.
    engine.RunFrames(2);
    EXPECT_EQ(canvas->LayoutCount(), layouts + (c.layout ? 1 : 0)) << c.what;
    EXPECT_EQ(canvas->BuildCount(), builds + 1) << c.what;
    layouts = canvas->LayoutCount(), builds = canvas->BuildCount();
    engine.Frame();
    EXPECT_EQ(canvas->LayoutCount(), layouts) << "quiet again after " << c.what;
    EXPECT_EQ(canvas->BuildCount(), builds) << "quiet again after " << c.what;
  }
  // A setter given the value there already is no change.
  layouts = canvas->LayoutCount(), builds = canvas->BuildCount();
  // Both values are in place from the cases above: the text from the first, and the size {-120, 0}
  // from the rectangle case, read back and set as it is.
  rows.values[2]->SetText("99 shields");
  rows.list->SetSizeDelta(rows.list->SizeDelta());
  engine.Frame();
  EXPECT_EQ(canvas->LayoutCount(), layouts);
  EXPECT_EQ(canvas->BuildCount(), builds);
}

TEST_F(Changes, TextIsShapedOnlyWhenItOrItsWidthChanges) {
  if (!Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  Rows rows = BuildRows(engine, canvas->GetObject(), 3);
  engine.Frame();
  Text& t = *rows.values[1];
  int shaped = t.ShapeCount();
  engine.RunFrames(3);
  // Unlike the idle frames before it, this wakes the canvas for a layout, yet the text in row 1
  // must not be shaped again.
  rows.values[0]->SetText("elsewhere");
  engine.Frame();
  EXPECT_EQ(t.ShapeCount(), shaped) << "neither it nor its row changed";
  t.SetText("a longer text than before");
  engine.Frame();
  EXPECT_GT(t.ShapeCount(), shaped);
  EXPECT_LE(t.ShapeCount(), shaped + 2) << "once unwrapped for its width, once wrapped for its height";
}

// Changes made one frame at a time end in the rectangles of a tree built with the
// final values at once: the pass that skips unchanged subtrees skips nothing it needs.
TEST_F(Changes, ASeriesOfChangesEndsWhereAFreshBuildStarts) {
  if (!Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  Rows live = BuildRows(engine, canvas->GetObject(), 8);
  engine.Frame();
  // The same five changes as the live tree gets below, made in one go. The two lists must stay
  // alike, since the comparison holds only if both trees end with the same values.
  auto apply = [](Rows& r) {
    r.values[3]->SetText("a much longer value that wraps within its narrow row, surely");
    r.labels[5]->SetFontSize(22);
    r.rows[6]->GetObject().AddComponent<LayoutElement>().SetMinHeight(40);
    r.rows[2]->GetObject().SetActive(false);
    r.list->SetSizeDelta({-300, 0});
  };
  // One change a frame on the live tree, then the screen narrows.
  live.values[3]->SetText("a much longer value that wraps within its narrow row, surely");
  engine.Frame();
  live.labels[5]->SetFontSize(22);
  engine.Frame();
  live.rows[6]->GetObject().AddComponent<LayoutElement>().SetMinHeight(40);
  engine.Frame();
  live.rows[2]->GetObject().SetActive(false);
  engine.Frame();
  live.list->SetSizeDelta({-300, 0});
  engine.Frame();
  // This changes the width the list stretches with, so the live tree has to lay out again although
  // none of its own setters was called. The second canvas is made later and meets only the narrow
  // screen.
  engine.GetGraphics().SetScreenSize(640, 600);
  engine.Frame();

  Object& other = engine.CreateObject("Other");
  Canvas& fresh = other.AddComponent<Canvas>();
  Rows built = BuildRows(engine, other, 8);
  apply(built);
  // Lays out at once, without a frame, so that the rectangles can be read below.
  fresh.ForceUpdateLayout();
  for (std::size_t i = 0; i < live.rows.size(); ++i) {
    if (i == 2) continue;  // inactive: laid out by neither
    std::string row = "row " + std::to_string(i);
    ExpectRect(live.rows[i]->GetRect(), built.rows[i]->GetRect(), row);
    ExpectRect(live.values[i]->Rect().GetRect(), built.values[i]->Rect().GetRect(), row + " value");
    ExpectRect(live.labels[i]->Rect().GetRect(), built.labels[i]->Rect().GetRect(), row + " label");
  }
  ExpectRect(live.list->GetRect(), built.list->GetRect(), "the list");
}

TEST_F(Changes, PointerTestsFollowTheTreeAndMasksClipThem) {
  Image& back = Box("Back", {400, 300}, {200, 200});
  Object& viewport = engine.CreateObject("Viewport", &canvas->GetObject());
  RectTransform& vr = RequireRect(viewport);
  vr.SetAnchors({0, 0}, {0, 0});
  vr.SetAnchoredPosition({400, 300});
  vr.SetSizeDelta({100, 100});  // 350..450 both ways
  viewport.AddComponent<Mask>();
  // Its centre lands on (400, 300), so it spans x 325..475 and y 280..320. The mask begins at x
  // 350, which makes (330, 300) a point on the item but outside the mask.
  Image& item = Box("Item", {50, 50}, {150, 40}, &viewport);  // in the viewport's space: wider than it
  // Names the front hit, which is the topmost, or gives an empty string when nothing is hit. No
  // frame runs between the changes and these calls, so the answers must come from the tree as it
  // stands.
  auto top = [&](Vec2 p) -> std::string {
    auto hits = events->RaycastAll(p);
    return hits.empty() ? "" : hits.front().object->Name();
  };
  EXPECT_EQ(top({400, 300}), "Item");
  EXPECT_EQ(top({330, 300}), "Back") << "the item's part outside the mask takes no pointer";
  item.GetObject().SetActive(false);
  EXPECT_EQ(top({400, 300}), "Back") << "a deactivated element is no longer hit, in the same frame";
  item.GetObject().SetActive(true);
  viewport.GetComponent<Mask>()->SetEnabled(false);
  EXPECT_EQ(top({330, 300}), "Item") << "without the mask the whole item is hit";
  Image& added = Box("Added", {420, 320}, {10, 10});
  EXPECT_EQ(top({420, 320}), "Added") << "a new element is hit before any frame ran";
  // With the added box and the back both out, the point falls to the item. It lies on the item's
  // top edge, y 320, which counts as inside.
  added.SetRaycastTarget(false);
  back.SetRaycastTarget(false);
  EXPECT_EQ(top({420, 320}), "Item");

  // Batches under a mask carry its rectangle for the scissor.
  viewport.GetComponent<Mask>()->SetEnabled(true);
  engine.GetGraphics().SetRecording(true);
  engine.Frame();
  int clipped = 0;
  for (const CanvasBatch& b : canvas->LastDraw().batches) {
    if (!b.clipped) continue;
    ++clipped;
    // The viewport is 100 wide and high about (400, 300), so its left edge is at 350 and its
    // bottom at 250.
    EXPECT_EQ(b.clipX, 350);
    EXPECT_EQ(b.clipY, 250);
    EXPECT_EQ(b.clipWidth, 100);
    EXPECT_EQ(b.clipHeight, 100);
  }
  // Only the item lies under the mask; the other two boxes are drawn unclipped.
  EXPECT_EQ(clipped, 1);
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
