/*
 * Builds interface screens from JSON descriptions and checks the object tree, the component
 * settings and the error messages that come out. LoadScreen takes a description from the assets by
 * name and BuildScreen takes it as text; both give an empty handle on failure and write the reason
 * to an error string, often with the path of the value at fault, such as screen.root.size. The
 * fixture's options carry the assets, behaviours, theme and translations, and they are read during
 * the build, so a test fills them in first. Sizes that a layout works out are read only after a
 * frame.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Tooltip.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::UiScene;

// A behaviour that finds its parts by name when it is created, as screens' scripts do.
struct Dialog : Kelvarin::Engine::Component {
  Text* title = nullptr;
  // Finds Title by walking down two names, so title stays null unless Box, Title and its Text
  // component all exist by the time OnCreate runs.
  void OnCreate() override {
    if (Object* box = GetObject().FindChild("Box"))
      if (Object* t = box->FindChild("Title")) title = t->GetComponent<Text>();
  }
};

struct Screens : UiScene {
  // The data directory comes from a path fixed at build time, so it does not depend on where the
  // tests are started. `options` points at this member, which is declared first and so is
  // destroyed last.
  Assets assets{std::filesystem::path(VDN_SOURCE_DIR) / "data"};
  ScreenOptions options;
  Screens() {
    options.assets = &assets;
    // Descriptions can only name behaviours registered here; another name fails the build, as the
    // 'Nobody' case shows.
    options.RegisterBehaviour<Dialog>("Dialog");
  }
  // The game's theme, and the one translation the message box names.
  void WithTheGamesTheme() {
    std::string error;
    options.theme = LoadTheme(assets, &error);
    ASSERT_TRUE(options.theme) << error;
    options.translate = [](std::string_view key) -> std::optional<std::string> {
      if (key == "OK") return "OK";
      return std::nullopt;
    };
  }
};

TEST_F(Screens, TheMessageBoxDescriptionBuildsItsTree) {
  WithTheGamesTheme();
  std::string error;
  ObjectHandle screen = LoadScreen(engine, assets, "MessageBox", options, nullptr, &error);
  ASSERT_TRUE(screen) << error;
  // This screen is loaded inactive, so it is switched on below and given a frame before any size
  // is read.
  EXPECT_FALSE(screen->ActiveSelf());
  ASSERT_TRUE(screen->GetComponent<Canvas>());
  EXPECT_EQ(screen->GetComponent<Canvas>()->SortingOrder(), 100);
  Object* box = screen->FindChild("Box");
  ASSERT_TRUE(box);
  ASSERT_TRUE(box->GetComponent<VerticalLayoutGroup>());
  Object* close = box->FindChild("Close");
  ASSERT_TRUE(close && close->GetComponent<Button>());
  Text* label = close->FindChild("Label")->GetComponent<Text>();
  EXPECT_EQ(label->GetText(), "OK");
  EXPECT_EQ(label->Alignment(), TextAnchor::MiddleCenter);

  screen->SetActive(true);
  engine.Frame();
  // The box fits its rows: padding, three rows and their spacing; the close row has
  // its preferred 40.
  RectTransform& boxRect = *box->GetComponent<RectTransform>();
  EXPECT_NEAR(close->GetComponent<RectTransform>()->Size().y, 40, 1e-3f);
  EXPECT_NEAR(close->GetComponent<RectTransform>()->Size().x, 520 - 48, 1e-3f);
  // The height is fitted to the content, so it is compared with the box's own preferred height.
  // The next check adds a floor of 100, so that two equal but far too small values don't pass.
  EXPECT_NEAR(boxRect.Size().y, PreferredSize(boxRect, 1), 1e-3f);
  EXPECT_GE(boxRect.Size().y, 18 + 40 + 24 + 18);
}

TEST_F(Screens, BehavioursAndValuesAreApplied) {
  const char* json = R"({"root": {"name": "Dialog", "size": [300, 200], "behaviours": ["Dialog"],
    "children": [{"name": "Box", "anchorMin": [0, 0], "anchorMax": [1, 1], "position": [1, 2], "size": [-10, -20],
      "children": [{"name": "Title", "text": {"text": "Hi \u00e9", "size": 20, "color": "#ff000080"}}]},
      {"name": "Bar", "image": {"fill": 0.25, "fillMethod": "vertical", "fillOrigin": 1, "color": "green"}}]}})";
  std::string error;
  ObjectHandle h = BuildScreen(engine, json, options, &canvas->GetObject(), &error);
  ASSERT_TRUE(h) << error;
  Dialog* d = h->GetComponent<Dialog>();
  // title is set only in OnCreate, so finding it here shows that the behaviour is created after
  // the children and their components.
  ASSERT_TRUE(d && d->title) << "the behaviour saw its children";
  EXPECT_EQ(d->title->GetText(), "Hi \xc3\xa9");
  EXPECT_NEAR(d->title->GetColor().a, 128 / 255.0f, 1e-4f);
  RectTransform& box = *h->FindChild("Box")->GetComponent<RectTransform>();
  EXPECT_EQ(box.SizeDelta(), Vec2(-10, -20));
  EXPECT_EQ(box.AnchoredPosition(), Vec2(1, 2));
  Image& bar = *h->FindChild("Bar")->GetComponent<Image>();
  // The description names no image type; giving a fill is enough to make it a filled image.
  EXPECT_EQ(bar.Type(), ImageType::Filled);
  EXPECT_EQ(bar.FillAmount(), 0.25f);
  EXPECT_EQ(bar.GetFillMethod(), FillMethod::Vertical);
}

TEST_F(Screens, EachWidgetKindHasItsReader) {
  // The scroll names its rows and bar, which are children of the same node, so those names can be
  // resolved only after the children are built. An empty object, as in "mask": {}, still adds the
  // component.
  const char* json = R"({"root": {"name": "Options", "size": [400, 300], "children": [
    {"name": "List", "size": [200, 200], "mask": {},
     "scroll": {"content": "Rows", "horizontal": false, "movement": "clamped", "forwardUnused": true,
                "elasticity": 0.3, "deceleration": 0.5, "sensitivity": 12, "verticalScrollbar": "Bar",
                "scrollbarVisibility": "autoHideAndExpandViewport", "scrollbarSpacing": 3},
     "children": [{"name": "Rows", "size": [200, 600]},
                  {"name": "Bar", "image": {}, "scrollbar": {"direction": "vertical", "value": 1, "size": 0.5},
                   "children": [{"name": "Handle", "image": {}}]}]},
    {"name": "Order", "image": {}, "dropdown": {"options": ["Name", {"text": "Cost"}], "value": 1, "itemHeight": 28},
     "children": [{"name": "Label", "stretch": true, "text": {}}]},
    {"name": "Help", "image": {}, "tooltip": {"text": "What it does", "delay": 1.5}},
    {"name": "Sound", "image": {}, "toggle": {"isOn": true}},
    {"name": "Volume", "image": {}, "slider": {"min": 0, "max": 10, "value": 4, "wholeNumbers": true}},
    {"name": "Name", "image": {}, "input": {"limit": 12, "password": true},
     "children": [{"name": "Text", "stretch": true, "text": {}}]}]}})";
  std::string error;
  ObjectHandle h = BuildScreen(engine, json, options, &canvas->GetObject(), &error);
  ASSERT_TRUE(h) << error;
  auto* list = h->FindChild("List");
  ASSERT_TRUE(list->GetComponent<Mask>());
  ScrollRect* scroll = list->GetComponent<ScrollRect>();
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->Content(), list->FindChild("Rows")->GetComponent<RectTransform>());
  EXPECT_FALSE(scroll->Horizontal());
  EXPECT_EQ(scroll->Movement(), MovementType::Clamped);
  EXPECT_TRUE(scroll->ForwardUnusedEvents());
  EXPECT_FLOAT_EQ(scroll->Elasticity(), 0.3f);
  EXPECT_FLOAT_EQ(scroll->DecelerationRate(), 0.5f);
  EXPECT_FLOAT_EQ(scroll->ScrollSensitivity(), 12);
  Scrollbar* bar = list->FindChild("Bar")->GetComponent<Scrollbar>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(scroll->VerticalScrollbar(), bar);
  EXPECT_EQ(scroll->GetScrollbarVisibility(1), ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
  EXPECT_EQ(scroll->ScrollbarSpacing(1), 3);
  EXPECT_EQ(bar->GetDirection(), Scrollbar::Direction::BottomToTop);
  // The description does not name the handle; the child called Handle is taken for it.
  EXPECT_EQ(bar->HandleRect(), list->FindChild("Bar")->FindChild("Handle")->GetComponent<RectTransform>());
  Dropdown* order = h->FindChild("Order")->GetComponent<Dropdown>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->Options().size(), 2u);
  EXPECT_EQ(order->Value(), 1);
  EXPECT_EQ(order->ItemHeight(), 28);
  // The value counts from 0, so 1 picks "Cost", and the dropdown writes it into the child Label,
  // which is given no text of its own.
  EXPECT_EQ(h->FindChild("Order")->FindChild("Label")->GetComponent<Text>()->GetText(), "Cost");
  Tooltip* help = h->FindChild("Help")->GetComponent<Tooltip>();
  ASSERT_TRUE(help);
  EXPECT_EQ(help->GetText(), "What it does");
  EXPECT_FLOAT_EQ(help->Delay(), 1.5f);
  EXPECT_TRUE(h->FindChild("Sound")->GetComponent<Toggle>()->IsOn());
  Slider* volume = h->FindChild("Volume")->GetComponent<Slider>();
  EXPECT_EQ(volume->MaxValue(), 10);
  EXPECT_EQ(volume->Value(), 4);
  InputField* name = h->FindChild("Name")->GetComponent<InputField>();
  name->SetText("a secret name, long");
  // The first 12 characters stay, spaces included, and the child called Text shows one star for
  // each.
  EXPECT_EQ(name->GetText(), "a secret nam");
  EXPECT_EQ(h->FindChild("Name")->FindChild("Text")->GetComponent<Text>()->GetText(), "************");

  // These descriptions use known keys with a wrong word or a wrong type. The message gives the
  // whole path from screen down to the key.
  EXPECT_FALSE(BuildScreen(engine, R"({"root": {"scroll": {"content": "X", "movement": "bouncy"}}})", options,
                           nullptr, &error));
  EXPECT_NE(error.find("screen.root.scroll.movement"), std::string::npos) << error;
  EXPECT_FALSE(BuildScreen(engine, R"({"root": {"slider": {"max": "ten"}}})", options, nullptr, &error));
  EXPECT_NE(error.find("screen.root.slider.max: a number expected"), std::string::npos) << error;
}

TEST_F(Screens, InvalidDescriptionsBuildNothingAndSayWhere) {
  // `where` is a piece of the expected message, so a case fails when the build stops for some
  // other reason than the one meant.
  struct Case {
    const char* json;
    const char* where;
  };
  // Out of range covers several limits: 1e300 does not fit a float, and with two options the
  // dropdown's highest value is 1. A template named twice is refused, not overwritten. No theme is
  // set yet, which the style case relies on.
  const Case cases[] = {
      {R"({"root": {"name": "a", "colour": "#fff"}})", "unknown key 'colour'"},
      {R"({"root": {"text": {"size": 2147483647}}})", "screen.root.text.size: out of range"},
      {R"({"root": {"size": [1e300, 2]}})", "screen.root.size: out of range"},
      {R"({"root": {"size": [1]}})", "two numbers"},
      {R"({"root": {"image": {"color": "#12"}}})", "screen.root.image.color"},
      {R"({"root": {"children": [{"layout": {"kind": "spiral"}}]}})", "screen.root.children[0].layout.kind"},
      {R"({"root": {"layout": {"kind": "grid", "cellSize": [0, 10]}}})", "cellSize"},
      {R"({"root": {"behaviours": ["Nobody"]}})", "unknown behaviour 'Nobody'"},
      {R"({"root": {"image": {"sprite": "../../etc/passwd"}}})", "no image"},
      {R"({"root": {"image": {"fill": 2}}})", "fill: out of range"},
      {R"({"root": {"text": {"size": 12.5}}})", "whole number"},
      {R"({"root": {}} trailing)", "text after the value"},
      {R"({"root": {"name": "a)", "end of text in the text begun"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", "nesting deeper than 64 levels"},
      {R"({"canvas": {"mode": "sideways"}, "root": {}})", "screen.canvas.mode"},
      {R"({"canvas": {}})", "no root"},
      {R"({"root": {"dropdown": {"options": ["a", "b"], "value": 2}}})", "screen.root.dropdown.value: out of range"},
      {R"({"root": {"dropdown": {"options": [{"colour": 1}]}}})", "screen.root.dropdown.options[0]: unknown key"},
      {R"({"root": {"tooltip": {"delay": 1}}})", "screen.root.tooltip: a text or a key expected"},
      {R"({"root": {"scrollbar": {"direction": "diagonal"}}})", "screen.root.scrollbar.direction"},
      {R"({"root": {"scroll": {"content": "X", "scrollbarVisibility": "sometimes"}}})", "scrollbarVisibility"},
      {R"({"root": {"children": [{"style": "Title"}]}})", "screen.root.children[0].style: no theme"},
      {R"({"root": {"image": {"spriteName": "Coin"}}})", "screen.root.image.spriteName: no sprites"},
      {R"({"root": {"image": {"sprite": "Textures/Noise", "spriteName": "Coin"}}})", "sprite or spriteName"},
      {R"({"root": {}, "templates": {"Row": {}, "Row": {}}})", "screen.templates.Row: a second template"},
      {R"({"root": {}, "templates": {"Row": {"colour": "#fff"}}})", "screen.templates.Row: unknown key 'colour'"},
  };
  for (const Case& c : cases) {
    std::size_t roots = engine.RootCount();
    std::string error;
    EXPECT_FALSE(BuildScreen(engine, c.json, options, nullptr, &error)) << c.json;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.json << " -> " << error;
    // No parent is given, so anything built would be a new root; an unchanged count shows that a
    // failed build leaves no root behind.
    EXPECT_EQ(engine.RootCount(), roots) << c.json;
  }
  std::string error;
  // Only now, after the loop, because a style case there expects the message about a missing
  // theme.
  WithTheGamesTheme();
  EXPECT_FALSE(BuildScreen(engine, R"({"root": {"style": "NoSuchStyle"}})", options, nullptr, &error));
  EXPECT_NE(error.find("screen.root.style: no style 'NoSuchStyle'"), std::string::npos) << error;
  EXPECT_FALSE(LoadScreen(engine, assets, "NoSuchScreen", options, nullptr, &error));
  EXPECT_NE(error.find("NoSuchScreen"), std::string::npos);
}

TEST_F(Screens, AStyleGivesWhatTheNodeDoesNotSetItself) {
  auto theme = std::make_shared<Theme>();
  theme->styles = Codec::ParseJson(R"({"Label": {"text": {"size": 22, "color": "#ff0000"}, "size": [200, 30]},
                                       "Tile": {"image": {"color": "#00ff00"}}})");
  options.theme = theme;
  std::string error;
  // The merge goes key by key, inside nested objects too: A keeps its own text and size 12, takes
  // the red from the style's text and the 200 by 30 from the style itself. B sets its own size, so
  // only the font size 22 and the colour come from the style.
  ObjectHandle h = BuildScreen(engine, R"({"root": {"children": [
      {"name": "A", "style": "Label", "text": {"text": "own", "size": 12}},
      {"name": "B", "style": "Label", "size": [50, 50], "text": {"text": "styled"}, "image": {}},
      {"name": "C", "style": "Tile", "image": {"color": "#0000ff"}}]}})",
                               options, &canvas->GetObject(), &error);
  ASSERT_TRUE(h) << error;
  engine.Frame();
  Text* a = h->FindChild("A")->GetComponent<Text>();
  EXPECT_EQ(a->FontSize(), 12) << "the node's own value";
  EXPECT_NEAR(a->GetColor().r, 1, 1e-4f) << "the style's, for a key the node leaves out";
  EXPECT_NEAR(h->FindChild("A")->GetComponent<RectTransform>()->Size().x, 200, 1e-3f);
  EXPECT_EQ(h->FindChild("B")->GetComponent<Text>()->FontSize(), 22);
  EXPECT_NEAR(h->FindChild("B")->GetComponent<RectTransform>()->Size().x, 50, 1e-3f);
  EXPECT_TRUE(h->FindChild("B")->GetComponent<Image>()) << "a kind only the node has";
  EXPECT_NEAR(h->FindChild("C")->GetComponent<Image>()->GetColor().b, 1, 1e-4f);
  EXPECT_NEAR(h->FindChild("C")->GetComponent<Image>()->GetColor().g, 0, 1e-4f);

  // A theme made in code may name a style in a style, which would go unread: refused.
  theme->styles = Codec::ParseJson(R"({"A": {"style": "B"}, "B": {"style": "A"}})");
  // `theme` and options.theme are the same object, so the new styles count here without being set
  // again.
  EXPECT_FALSE(BuildScreen(engine, R"({"root": {"style": "A"}})", options, nullptr, &error));
  EXPECT_NE(error.find("screen.root.style: the style 'A' names a style"), std::string::npos) << error;
}

TEST_F(Screens, RowTemplatesBuildAsManyIndependentRowsAsAsked) {
  std::string error;
  ObjectHandle h = BuildScreen(engine, R"({"root": {"name": "List", "children": [{"name": "Rows"}]},
      "templates": {"Row": {"name": "Row", "size": [100, 20], "button": {}, "image": {},
                            "children": [{"name": "Label", "text": {"text": "-"}}]}}})",
                               options, &canvas->GetObject(), &error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->FindChild("Rows")->ChildCount(), 0u) << "templates are not part of the tree";
  // The templates sit in a component on the screen's root object and are looked up by their key
  // under "templates".
  ScreenTemplates* rows = h->GetComponent<ScreenTemplates>();
  ASSERT_TRUE(rows && rows->Has("Row"));
  EXPECT_FALSE(rows->Has("Line"));
  Object& parent = *h->FindChild("Rows");
  ObjectHandle first = rows->Instantiate("Row", parent), second = rows->Instantiate("Row", parent);
  ASSERT_TRUE(first && second);
  // An unknown name gives an empty handle and adds no child, as the count of 2 below confirms.
  EXPECT_FALSE(rows->Instantiate("Line", parent));
  EXPECT_EQ(parent.ChildCount(), 2u);
  // Changing one row's label must not reach the other, which still has the "-" from the template.
  first->FindChild("Label")->GetComponent<Text>()->SetText("first");
  EXPECT_EQ(second->FindChild("Label")->GetComponent<Text>()->GetText(), "-");
  EXPECT_TRUE(second->GetComponent<Button>());
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
