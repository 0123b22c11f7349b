#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "tests/engine/TempDir.h"
#include "engine/ui/Text.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/UIMessageBox.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;
using Testing::ScreenFixture;

// A screen that binds a child its layout does not have.
class Misbound : public UIScreen {
 public:
  void Bind(Bindings& b) override {
    b.Get<Ui::Text>("Box/Nothing");
    b.Get<Ui::Button>("Box/Title");  // there, but no button
  }
};

TEST_F(ScreenFixture, TheMessageBoxShowsOverItsCallerAndItsButtonClosesIt) {
  UIMessageBox* box = stack->Open<UIMessageBox>("MessageBox");
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->IsShown()) << "opened hidden";
  int closed = 0;
  box->Show("Peace", "The Northern tribes have made peace with you for ten turns.", 5, true, [&closed] { ++closed; },
            false);
  EXPECT_EQ(stack->Top(), box);
  Picture(*box);

  // The title's glyphs lie inside the box, and the box inside the screen.
  Ui::RectTransform& boxRect = Ui::RequireRect(Find("MessageBox/Box"));
  Ui::Rect r = boxRect.ScreenRect();
  EXPECT_GT(r.height, 100);
  EXPECT_TRUE(Ui::Rect({0, 0, 1280, 720}).Contains(r.Min()) && Ui::Rect({0, 0, 1280, 720}).Contains(r.Max()));

  Click("MessageBox/Box/Close");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(box->IsShown());
  EXPECT_EQ(stack->Top(), nullptr);
  Click("MessageBox/Box/Close");
  EXPECT_EQ(closed, 1) << "a hidden screen takes no clicks";
}

TEST_F(ScreenFixture, ABindingThatDoesNotResolveBuildsNothingAndSaysWhich) {
  std::string error;
  EXPECT_EQ(stack->Open<Misbound>("MessageBox", &error), nullptr);
  EXPECT_NE(error.find("no child 'Box/Nothing'"), std::string::npos) << error;
  EXPECT_NE(error.find("'Box/Title' lacks"), std::string::npos) << error;
  EXPECT_EQ(stack->Open<UIMessageBox>("NoSuchLayout", &error), nullptr);
  EXPECT_NE(error.find("NoSuchLayout"), std::string::npos) << error;
  engine->Frame();
  EXPECT_EQ(stack->GetObject().ChildCount(), 1u) << "only the stack's own blocker is left";
  EXPECT_EQ(capture.errors.size(), 2u) << "each refusal is logged";
  capture.errors.clear();
}

// Four buttons in a two by two grid: A B over C D.
constexpr const char* kMenu = R"({"root": {"name": "Menu", "stretch": true, "children": [
  {"name": "Grid", "size": [420, 140],
   "layout": {"kind": "grid", "cellSize": [200, 60], "spacing": [20, 20], "columns": 2},
   "children": [
     {"name": "A", "image": {"color": "#335577"}, "button": {}},
     {"name": "B", "image": {"color": "#335577"}, "button": {}},
     {"name": "C", "image": {"color": "#335577"}, "button": {}},
     {"name": "D", "image": {"color": "#335577"}, "button": {}}]}]}})";

class Menu : public UIScreen {
 public:
  std::string clicked;
  void Bind(Bindings& b) override {
    for (const char* name : {"A", "B", "C", "D"})
      if (Ui::Button* button = b.Get<Ui::Button>(std::string("Grid/") + name).Get())
        button->onClick.AddListener(*this, [this, name] { clicked += name; });
  }
};

struct Stacked : ScreenFixture {
  Engine::Testing::TempDir dir;
  Engine::Assets layouts{dir.path};
  Stacked() {
    std::filesystem::create_directories(dir / "ui");
    std::ofstream(dir / "ui/Menu.json") << kMenu;
    for (const char* file : {"MessageBox.json", "Theme.json"})
      std::filesystem::copy_file(std::filesystem::path(VDN_SOURCE_DIR) / "data/ui" / file, dir / "ui" / file);
    stack->options.assets = &layouts;
  }
  std::string Focus() const {
    Engine::Object* o = events->Selected();
    return o ? o->Name() : "";
  }
};

TEST_F(Stacked, ShowFromHidesTheCallerAModalBlocksItAndEscapeGoesBack) {
  Menu* menu = stack->Open<Menu>("Menu");
  Menu* options = stack->Open<Menu>("Menu");
  UIMessageBox* box = stack->Open<UIMessageBox>("MessageBox");
  ASSERT_TRUE(menu && options && box);
  options->GetObject().SetName("Options");  // two screens of one layout
  menu->Show();
  engine->Frame();
  Click("Menu/Grid/A");
  EXPECT_EQ(menu->clicked, "A");

  // A modal box over the menu: the menu stays shown but takes no pointer.
  box->Show(&menu->GetObject());
  EXPECT_TRUE(menu->IsShown());
  Engine::Vec2 b = Centre("Menu/Grid/B");
  events->InjectMove(b);
  events->InjectDown(b);
  events->InjectUp(b);
  engine->Frame();
  EXPECT_EQ(menu->clicked, "A") << "the modal box blocks what lies below it";
  Press(Ui::Key::Tab);
  EXPECT_EQ(Focus(), "Close") << "the focus stays within the modal box";
  Press(Ui::Key::Escape);
  EXPECT_FALSE(box->IsShown());
  EXPECT_TRUE(menu->IsShown());
  EXPECT_EQ(Focus(), "") << "the focus left with the box";
  events->InjectMove(b);
  events->InjectDown(b);
  events->InjectUp(b);
  engine->Frame();
  EXPECT_EQ(menu->clicked, "AB");

  // A screen shown from the menu replaces it; back brings the menu again.
  options->Show(&menu->GetObject());
  EXPECT_FALSE(menu->IsShown());
  EXPECT_EQ(stack->Top(), options);
  Press(Ui::Key::Escape);
  EXPECT_FALSE(options->IsShown());
  EXPECT_TRUE(menu->IsShown());
  EXPECT_EQ(stack->Top(), menu);
  Press(Ui::Key::Escape);
  EXPECT_EQ(stack->Top(), nullptr);
  EXPECT_FALSE(stack->Back()) << "nothing left to go back from";
}

TEST_F(Stacked, TabAndTheArrowsMoveTheFocusAmongTheTopScreensSelectables) {
  Menu* menu = stack->Open<Menu>("Menu");
  ASSERT_TRUE(menu);
  menu->Show();
  engine->Frame();
  struct Step {
    Ui::Key key;
    const char* focus;
  };
  const Step steps[] = {
      {Ui::Key::Tab, "A"},   {Ui::Key::Tab, "B"},  {Ui::Key::Tab, "C"},   {Ui::Key::Tab, "D"},
      {Ui::Key::Tab, "A"},   {Ui::Key::Right, "B"}, {Ui::Key::Down, "D"},  {Ui::Key::Left, "C"},
      {Ui::Key::Up, "A"},    {Ui::Key::Up, "A"},   {Ui::Key::Left, "A"},  {Ui::Key::Down, "C"},
  };
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(Focus(), s.focus);
  }
  Press(Ui::Key::Return);
  EXPECT_EQ(menu->clicked, "C") << "return submits the focused button";
}

// A scene with a second stack beside the first (the game's window and its world menu): a
// modal box on either holds the pointer of both, whichever stack the scene calls current,
// and of two boxes the one shown last is on top.
TEST_F(Stacked, AModalBoxHoldsThePointerOfEveryStackOfTheScene) {
  ScreenStack& other = engine->CreateObject("Other").AddComponent<ScreenStack>();
  other.options.assets = &layouts;
  engine->Frame();
  ScreenStack* const stacks[] = {stack, &other};
  Menu* menus[2] = {};
  UIMessageBox* boxes[2] = {};
  for (int i = 0; i < 2; ++i) {
    menus[i] = stacks[i]->Open<Menu>("Menu");
    boxes[i] = stacks[i]->Open<UIMessageBox>("MessageBox");
    ASSERT_TRUE(menus[i] && boxes[i]);
    menus[i]->Show();
  }
  // The second menu's buttons above the first's.
  Ui::RequireRect(*FindPath(other.GetObject(), "Menu/Grid")).SetAnchoredPosition({0, 200});
  auto tap = [&](int i, std::string_view path) {
    stack = stacks[i];
    Click(path);
  };
  auto tapBothMenus = [&] {
    for (int i = 0; i < 2; ++i) {
      menus[i]->clicked.clear();
      tap(i, "Menu/Grid/A");
    }
    return menus[0]->clicked + "|" + menus[1]->clicked;
  };
  ASSERT_EQ(tapBothMenus(), "A|A");
  struct Case {
    const char* what;
    std::vector<int> shown;  // the stacks whose box is shown, in that order
  };
  const Case cases[] = {
      {"the first stack's box", {0}},
      {"the second stack's box", {1}},
      {"the second's box, then the first's", {1, 0}},
      {"the first's box, then the second's", {0, 1}},
  };
  for (const Case& c : cases) {
    for (int i : c.shown) boxes[i]->Show("Peace", "The tribes have made peace.", 60, true, nullptr, false);
    EXPECT_EQ(tapBothMenus(), "|") << c.what;
    if (c.shown.size() > 1) {
      tap(c.shown.front(), "MessageBox/Box/Close");
      EXPECT_TRUE(boxes[c.shown.front()]->IsShown()) << c.what << ": the box below took the tap";
    }
    for (auto i = c.shown.rbegin(); i != c.shown.rend(); ++i) {
      tap(*i, "MessageBox/Box/Close");
      EXPECT_FALSE(boxes[*i]->IsShown()) << c.what << ": the box on top does not close";
    }
    EXPECT_EQ(tapBothMenus(), "A|A") << c.what << ": the boxes closed";
  }
}

// Two stacks of one scene, as in the played game: a key goes to one of them only, the
// one drawn over the other with a screen up, and a box shown again with another mind
// about blocking takes or frees the other stack's pointer at once.
struct TwoStacks : Stacked {
  ScreenStack* stacks[2] = {};
  Menu* menus[2] = {};
  UIMessageBox* boxes[2] = {};
  TwoStacks() {
    ScreenStack& other = engine->CreateObject("Other").AddComponent<ScreenStack>();
    other.options.assets = &layouts;
    engine->Frame();
    stacks[0] = stack;
    stacks[1] = &other;
    for (int i = 0; i < 2; ++i) {
      menus[i] = stacks[i]->Open<Menu>("Menu");
      boxes[i] = stacks[i]->Open<UIMessageBox>("MessageBox");
      // Clear of the box in the middle.
      if (menus[i]) Ui::RequireRect(*FindPath(menus[i]->GetObject(), "Grid")).SetAnchoredPosition({0, 200});
    }
  }
  // Taps the menu's first button on stack i; whether it took the tap.
  bool TapMenu(int i) {
    stack = stacks[i];
    menus[i]->clicked.clear();
    Click("Menu/Grid/A");
    return menus[i]->clicked == "A";
  }
};

TEST_F(TwoStacks, EscapeClosesTheBoxOverAPanelOfTheOtherStackAloneThenThePanel) {
  ASSERT_TRUE(menus[0] && menus[1] && boxes[0] && boxes[1]);
  struct Case {
    const char* what;
    int box;          // the stack of the box; the panel is on the other
    bool panelFirst;  // the panel shown before the box
  };
  const Case cases[] = {
      {"box on the first stack over the second's panel", 0, true},
      {"box on the second stack over the first's panel", 1, true},
      {"panel shown after the box", 0, false},
  };
  for (const Case& c : cases) {
    Menu* panel = menus[1 - c.box];
    UIMessageBox* box = boxes[c.box];
    if (c.panelFirst) panel->Show();
    box->Show("Quit", "Leave the game?", 60, true, nullptr, false);
    if (!c.panelFirst) panel->Show();
    engine->Frame();
    Press(Ui::Key::Escape);
    EXPECT_FALSE(box->IsShown()) << c.what;
    EXPECT_TRUE(panel->IsShown()) << c.what << ": one Escape closed the panel too";
    Press(Ui::Key::Escape);
    EXPECT_FALSE(panel->IsShown()) << c.what << ": the second Escape is the panel's";
    EXPECT_EQ(ScreenStack::KeyOwner(*engine), nullptr) << c.what;
  }
}

TEST_F(TwoStacks, ABoxShownAgainBlockingOrNotTakesOrFreesTheOtherStacksPointerAtOnce) {
  ASSERT_TRUE(menus[0] && menus[1] && boxes[0] && boxes[1]);
  struct Case {
    int box;  // the stack of the box; the menu is on the other
    bool blockingFirst;
  };
  const Case cases[] = {{0, false}, {0, true}, {1, false}, {1, true}};
  for (const Case& c : cases) {
    const int other = 1 - c.box;
    const std::string what = "box on stack " + std::to_string(c.box) + (c.blockingFirst ? ", blocking" : ", not blocking");
    menus[other]->Show();
    bool blocking = c.blockingFirst;
    for (int show = 0; show < 3; ++show, blocking = !blocking) {
      boxes[c.box]->Show("Peace", "The tribes have made peace.", 60, blocking, nullptr, false);
      EXPECT_EQ(TapMenu(other), !blocking) << what << ", shown " << show + 1 << " times";
      EXPECT_EQ(ScreenStack::KeyOwner(*engine), blocking ? stacks[c.box] : stacks[1]) << what << ", shown " << show + 1 << " times";
    }
    boxes[c.box]->ForceCloseNoEnd();
    menus[other]->Hide();
  }
}

TEST_F(ScreenFixture, AListenerEndsWithItsOwner) {
  Engine::Object& panel = engine->CreateObject("Panel", &stack->GetObject());
  Ui::RequireRect(panel).Stretch();
  panel.AddComponent<Ui::Image>();
  Ui::Button& button = panel.AddComponent<Ui::Button>();
  Engine::Object& owner = engine->CreateObject("Owner");
  auto& ownerComponent = owner.AddComponent<UIMessageBox>();
  int* calls = new int(0);  // outlives the owner, so the sanitizers see any late call
  button.onClick.AddListener(ownerComponent, [calls] { ++*calls; });
  button.onClick.AddListener([calls] { *calls += 10; });
  Click("Panel");
  EXPECT_EQ(*calls, 11);
  owner.Destroy();
  engine->Frame();
  Click("Panel");
  EXPECT_EQ(*calls, 21) << "only the unowned listener is left";
  EXPECT_EQ(button.onClick.ListenerCount(), 1u);
  delete calls;
}

}  // namespace
}  // namespace Kelvarin::UI
