// The widgets the screens are made of, built from a layout file with the game's theme
// and sprites, driven through the event system (clicks, keys, the wheel, drags, a resting
// pointer) and drawn off-screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tooltip.h"
#include "tests/engine/TempDir.h"
#include "tests/ui/common/ScreenFixture.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;
namespace fs = std::filesystem;
using Engine::Vec2;

// A panel with a sort order to choose, an information button with a tooltip and a list
// of rows made from the file's row template, with a scrollbar.
constexpr const char* kSampler = R"({"root": {"name": "Sampler", "stretch": true, "children": [
  {"name": "Panel", "style": "Panel", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
   "position": [340, 60], "size": [600, 600], "children": [
    {"name": "Heading", "style": "Title", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
     "position": [0, -16], "size": [0, 32], "text": {"text": "Production"}},
    {"name": "Sort", "style": "Dropdown", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
     "position": [24, -60], "size": [220, 36], "dropdown": {"options": [{"key": "Small"}, {"key": "Medium"}, "Largest first"]},
     "children": [
       {"name": "Label", "style": "RowLabel", "stretch": true, "size": [-40, 0], "position": [-10, 0], "text": {}},
       {"name": "Arrow", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "position": [-18, 0], "size": [16, 16],
        "image": {"spriteName": "Arrow"}}]},
    {"name": "Info", "style": "Button", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
     "position": [-24, -60], "size": [36, 36], "button": {},
     "tooltip": {"text": "Shields the city makes each turn", "delay": 0.5},
     "children": [{"name": "Coin", "stretch": true, "size": [-8, -8], "image": {"spriteName": "Coin"}}]},
    {"name": "List", "anchorMin": [0, 0], "anchorMax": [1, 1], "position": [0, -50], "size": [-48, -180],
     "image": {"color": "#0b1118"},
     "scroll": {"content": "Viewport/Rows", "horizontal": false, "verticalScrollbar": "Scrollbar",
                "scrollbarVisibility": "autoHide", "sensitivity": 20},
     "children": [
       {"name": "Viewport", "stretch": true, "size": [-20, 0], "position": [-10, 0], "image": {"color": "#0b1118"},
        "mask": {}, "children": [
          {"name": "Rows", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 0],
           "layout": {"kind": "vertical", "spacing": 2, "expandHeight": false}, "fitter": {"vertical": "preferred"}}]},
       {"name": "Scrollbar", "style": "Scrollbar", "anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5],
        "size": [16, 0], "scrollbar": {"direction": "vertical"},
        "children": [{"name": "Handle", "style": "ScrollbarHandle", "size": [0, 0]}]}]}]}]},
 "templates": {
  "Row": {"name": "Row", "style": "ListRow", "children": [
    {"name": "Label", "style": "RowLabel", "stretch": true, "size": [-24, 0], "text": {"text": "", "size": 17}}]}}})";

// Exposes its bound widgets to the tests through handles, and keeps a record of what the dropdown
// reports.
class UIWidgetSampler : public UIScreen {
 public:
  Engine::Handle<Ui::Dropdown> sort;
  Engine::Handle<Ui::Tooltip> tip;
  Engine::Handle<Ui::ScrollRect> list;
  Engine::Handle<Ui::Scrollbar> bar;
  RowTemplate row;
  Engine::ObjectHandle rows;
  // The values told by the dropdown, in order. Tests compare the whole list, so a missing,
  // repeated or unwanted notification shows up.
  std::vector<int> chosen;

  void Bind(Bindings& b) override {
    sort = b.Get<Ui::Dropdown>("Panel/Sort");
    tip = b.Get<Ui::Tooltip>("Panel/Info");
    list = b.Get<Ui::ScrollRect>("Panel/List");
    bar = b.Get<Ui::Scrollbar>("Panel/List/Scrollbar");
    row = b.Template("Row");
    rows = b.Object("Panel/List/Viewport/Rows");
    // Listens from binding onwards, before a test can touch the dropdown. The check avoids using
    // an empty handle.
    if (Ui::Dropdown* d = sort.Get()) d->onValueChanged.AddListener(*this, [this](int v) { chosen.push_back(v); });
  }
  // Replaces all rows with the given number of new ones. Names count from 0 and labels from 1, so
  // Row3 reads "Settler 4" with 30 + 3 * 3 = 39 shields.
  void Fill(int count) {
    for (Engine::Object* r : rows->Children()) r->Destroy();
    for (int i = 0; i < count; ++i) {
      Engine::Object* r = row.Make(*rows);
      ASSERT_TRUE(r);
      r->SetName("Row" + std::to_string(i));
      r->FindChild("Label")->GetComponent<Ui::Text>()->SetText("Settler " + std::to_string(i + 1) + "   " +
                                                              std::to_string(30 + 3 * i) + " shields");
    }
  }
};

// Opens the sampler from a temporary assets folder with the shipped textures and theme, fills it
// with thirty rows and shows it. The files and the stack's assets must be in place before Open.
struct Widgets : Testing::ScreenFixture {
  Engine::Testing::TempDir dir;
  Engine::Assets layouts{dir.path};
  UIWidgetSampler* screen = nullptr;

  Widgets() {
    fs::create_directories(dir / "ui");
    fs::copy(fs::path(VDN_SOURCE_DIR) / "data/Textures", dir / "Textures", fs::copy_options::recursive);
    fs::copy_file(fs::path(VDN_SOURCE_DIR) / "data/ui/Theme.json", dir / "ui/Theme.json");
    std::ofstream(dir / "ui/Sampler.json") << kSampler;
    stack->options.assets = &layouts;
    std::string error;
    screen = stack->Open<UIWidgetSampler>("Sampler", &error);
    EXPECT_TRUE(screen) << error;
    // A failed expectation does not stop a constructor, so this return keeps the null screen from
    // being used; each test asserts the screen again for the same reason.
    if (!screen) return;
    screen->Fill(30);
    screen->Show();
    engine->Frame();
  }
  // Reads the text on display and not the dropdown's value, so the tests can check that the two
  // agree.
  std::string Caption() { return Find("Sampler/Panel/Sort/Label").GetComponent<Ui::Text>()->GetText(); }
};

TEST_F(Widgets, TheDropdownOpensOverTheScreenChoosesOnceAndClosesOnEscapeOrBeside) {
  ASSERT_TRUE(screen);
  Ui::Dropdown& sort = *screen->sort;
  EXPECT_EQ(Caption(), "Small") << "the first option's translated text";
  Click("Sampler/Panel/Sort");
  ASSERT_TRUE(sort.IsExpanded());
  ASSERT_EQ(sort.List()->FindChild("Content")->ChildCount(), 3u);
  Ui::Rect caption = Ui::RequireRect(Find("Sampler/Panel/Sort")).ScreenRect();
  Ui::Rect open = Ui::RequireRect(*sort.List()).ScreenRect();
  // Screen y grows upwards: the list's top edge, y plus height, meets the caption's bottom edge at
  // y.
  EXPECT_NEAR(open.y + open.height, caption.y, 0.5f) << "the list hangs under the caption";
  EXPECT_NEAR(open.width, caption.width, 0.5f);
  Picture(*screen);

  // Items count from 0, so this is the third option. The path starts at the list itself, not under
  // Sampler.
  Click("Dropdown List/Content/Item 2");
  EXPECT_FALSE(sort.IsExpanded());
  EXPECT_EQ(sort.Value(), 2);
  EXPECT_EQ(Caption(), "Largest first");
  EXPECT_EQ(screen->chosen, std::vector<int>{2});

  // Beside the list: closed, nothing chosen; the screen below is not clicked either.
  Click("Sampler/Panel/Sort");
  ASSERT_TRUE(sort.IsExpanded());
  // The point lies left of and below the panel, which starts at (340, 60). No named widget is
  // there to click, so the events are sent by hand.
  events->InjectMove({20, 20});
  events->InjectDown({20, 20});
  events->InjectUp({20, 20});
  engine->Frame();
  EXPECT_FALSE(sort.IsExpanded());
  // Escape closes the list and leaves the screen shown.
  Click("Sampler/Panel/Sort");
  ASSERT_TRUE(sort.IsExpanded());
  Press(Ui::Key::Escape);
  EXPECT_FALSE(sort.IsExpanded());
  EXPECT_TRUE(screen->IsShown()) << "the key closed the list, not the screen";
  // Closed and focused, the arrows step through the options, clamped at the ends.
  Press(Ui::Key::Up);
  Press(Ui::Key::Up);
  Press(Ui::Key::Up);
  // From 2, the first two presses give 1 and 0; the third is clamped at 0 and, as nothing changes,
  // tells nobody.
  EXPECT_EQ(sort.Value(), 0);
  EXPECT_EQ(screen->chosen, (std::vector<int>{2, 1, 0}));

  // From code: only a change is told, and only when asked to tell.
  sort.SetValue(0);
  // The value was already 0, so the call before this one is silent; this one does change the value
  // and caption, but adds nothing to the record.
  sort.SetValueWithoutNotify(1);
  EXPECT_EQ(Caption(), "Medium");
  sort.SetValue(7);
  EXPECT_EQ(sort.Value(), 2) << "clamped to the options";
  // The 7 is clamped to 2 before it is told, and counts as a change because the value had been 1.
  EXPECT_EQ(screen->chosen, (std::vector<int>{2, 1, 0, 2}));
  sort.SetOptions({{"Only one", {}}});
  // The old value of 2 has no option left, so it falls back to the only one.
  EXPECT_EQ(sort.Value(), 0);
  EXPECT_EQ(Caption(), "Only one");
  EXPECT_EQ(screen->chosen.size(), 4u) << "fewer options are not the player's choice";
}

TEST_F(Widgets, ATooltipShowsOnceThePointerRestsAndGoesWhenItLeavesOrPresses) {
  ASSERT_TRUE(screen);
  Ui::Tooltip& tip = *screen->tip;
  // The layout sets a delay of 0.5 seconds: 0.3 is too short, and the further 0.3 below brings the
  // rest to 0.6.
  Hover("Sampler/Panel/Info", 0.3);
  EXPECT_FALSE(tip.IsShown()) << "not before the delay";
  RunSeconds(0.3);
  ASSERT_TRUE(tip.IsShown());
  EXPECT_EQ(tip.Box()->FindChild("Text")->GetComponent<Ui::Text>()->GetText(), "Shields the city makes each turn");
  // The button sits near the panel's right edge: the box stays on the screen and is no
  // pointer target (the button under it keeps the pointer).
  stack->GetObject().GetComponent<Ui::Canvas>()->ForceUpdateLayout();
  // Read after the forced layout, so the rectangle reflects the box's text and final place.
  Ui::Rect box = Ui::RequireRect(*tip.Box()).ScreenRect();
  EXPECT_GE(box.x, 0);
  EXPECT_LE(box.x + box.width, Testing::kWidth + 0.5f);
  EXPECT_GE(box.y, 0);
  EXPECT_GT(box.width, 100);
  auto hits = events->RaycastAll(Centre("Sampler/Panel/Info"));
  ASSERT_FALSE(hits.empty());
  EXPECT_NE(hits.front().object->Name(), "Tooltip");
  PictureAs("Tooltip");

  events->InjectMove({5, 5});
  engine->Frame();
  EXPECT_FALSE(tip.IsShown()) << "the pointer left";
  // Leaving has reset the wait, so a fresh rest of 0.6 seconds shows the tooltip again.
  Hover("Sampler/Panel/Info", 0.6);
  ASSERT_TRUE(tip.IsShown());
  events->InjectDown(Centre("Sampler/Panel/Info"));
  engine->Frame();
  EXPECT_FALSE(tip.IsShown()) << "a press takes it away";
  // Twice the delay with the button still held: resting on after a press must not start the wait
  // again.
  RunSeconds(1);
  EXPECT_FALSE(tip.IsShown()) << "and it stays away while the pointer stays";
  // Releases the button so that the press does not stay open at the end of the test.
  events->InjectUp(Centre("Sampler/Panel/Info"));
  engine->Frame();
}

TEST_F(Widgets, TheScrollbarFollowsTheListAndMovesIt) {
  ASSERT_TRUE(screen);
  Ui::ScrollRect& list = *screen->list;
  Ui::Scrollbar& bar = *screen->bar;
  engine->Frame();
  Vec2 view = Ui::RequireRect(Find("Sampler/Panel/List/Viewport")).Size();
  float content = list.Content()->Size().y;
  ASSERT_GT(content, view.y * 2) << "thirty rows from the template";
  // The handle's share of the track is the visible share of the list. Thirty rows of 36 with 29
  // gaps of 2 make 1138, and the view is 420 high, so the size is about 0.37.
  EXPECT_NEAR(bar.Size(), view.y / content, 0.01f);
  EXPECT_NEAR(bar.Value(), 1, 1e-4f) << "the list starts at its top";
  // The template's text sets 17 itself, which must win over the size from RowLabel.
  EXPECT_EQ(screen->rows->FindChild("Row3")->FindChild("Label")->GetComponent<Ui::Text>()->FontSize(), 17)
      << "the row's own size over its style's";
  EXPECT_EQ(Ui::RequireRect(*screen->rows->FindChild("Row3")).Size().y, 36) << "the style's row height";

  // The wheel over the rows moves the list; the scrollbar follows.
  Wheel("Sampler/Panel/List/Viewport", {0, -5});
  engine->Frame();
  EXPECT_LT(bar.Value(), 1);
  EXPECT_NEAR(bar.Value(), list.NormalizedPosition(1), 1e-4f);
  // The handle dragged to the bottom shows the list's end.
  Drag("Sampler/Panel/List/Scrollbar/Handle", {0, -600});
  engine->Frame();
  EXPECT_NEAR(list.NormalizedPosition(1), 0, 1e-3f);
  EXPECT_NEAR(bar.Value(), 0, 1e-3f);
  PictureAs("ScrollbarAtTheEnd");
  // A press on the track above the handle moves one page up.
  Click("Sampler/Panel/List/Scrollbar");
  // A page is one view's height measured against the hidden part of the list: 0.37 / 0.63 is about
  // 0.59. The click above, at the track's middle, has already moved one page up from 0.
  float page = bar.Size() / (1 - bar.Size());
  Ui::Rect track = Ui::RequireRect(Find("Sampler/Panel/List/Scrollbar")).ScreenRect();
  // Just under the track's top. After one page the handle covers about 0.37 to 0.74 of the track,
  // so this point is still above it and moves a second page.
  events->InjectMove({track.x + track.width / 2, track.y + track.height - 4});
  events->InjectDown({track.x + track.width / 2, track.y + track.height - 4});
  events->InjectUp({track.x + track.width / 2, track.y + track.height - 4});
  engine->Frame();
  engine->Frame();
  // Two pages come to about 1.17, past the top, hence the limit of 1.
  EXPECT_NEAR(list.NormalizedPosition(1), std::min(1.0f, 2 * page), 0.02f) << "two presses, two pages";

  // Rows that fit: no scrolling needed, the scrollbar hides itself.
  screen->Fill(3);
  engine->RunFrames(2);
  EXPECT_FALSE(bar.GetObject().ActiveSelf());
  screen->Fill(30);
  engine->RunFrames(2);
  EXPECT_TRUE(bar.GetObject().ActiveSelf());
}

TEST_F(Widgets, SpritesByNameComeFromTheInterfaceAtlas) {
  ASSERT_TRUE(screen);
  const Ui::Image* arrow = Find("Sampler/Panel/Sort/Arrow").GetComponent<Ui::Image>();
  const Ui::Image* coin = Find("Sampler/Panel/Info/Coin").GetComponent<Ui::Image>();
  const Ui::Image* panel = Find("Sampler/Panel").GetComponent<Ui::Image>();
  ASSERT_TRUE(arrow->GetSprite().texture);
  EXPECT_EQ(arrow->GetSprite().texture, coin->GetSprite().texture) << "one texture, one batch";
  // Sizes differ though the texture is shared, so they are those of each sprite's own region.
  EXPECT_EQ(arrow->GetSprite().PixelSize().x, 16);
  EXPECT_EQ(coin->GetSprite().PixelSize().x, 24);
  EXPECT_EQ(panel->Type(), Ui::ImageType::Sliced);
  EXPECT_EQ(panel->GetSprite().borderLeft, 8) << "the atlas keeps the frame's border";

  std::string error;
  // An unknown sprite name fails the whole build, and the error has to give the path of the faulty
  // entry as well as the name.
  EXPECT_FALSE(Ui::BuildScreen(*engine, R"({"root": {"image": {"spriteName": "NoSuchIcon"}}})", stack->ReadyOptions(),
                               nullptr, &error));
  EXPECT_NE(error.find("screen.root.image.spriteName: no sprite 'NoSuchIcon'"), std::string::npos) << error;
}

// A screen that binds a row template its layout file does not have.
class WithoutRows : public UIScreen {
 public:
  void Bind(Bindings& b) override { b.Template("Line"); }
};

TEST_F(Widgets, AMissingRowTemplateIsABindingThatDoesNotResolve) {
  std::string error;
  // Uses the sampler's own layout, whose only template is "Row", so the failure comes from the
  // binding and not from the file. Open then returns null instead of a half-bound screen.
  EXPECT_EQ(stack->Open<WithoutRows>("Sampler", &error), nullptr);
  EXPECT_NE(error.find("no row template 'Line'"), std::string::npos) << error;
  // Drops the errors captured during this intended failure.
  capture.errors.clear();
}

}  // namespace
}  // namespace Kelvarin::UI
