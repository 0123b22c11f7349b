/*
 * Checks how templates build objects and how scene loads replace them. Templates come from a
 * builder function or from data, and either way component callbacks wait until the whole object is
 * set up. A scene is a registered builder function: LoadScene accepts or refuses the name at once,
 * but the switch happens at the end of the next frame, so the tests call RunFrames before looking.
 * The Journal shows the order of callbacks across a switch.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::Journal;
using Testing::LogCapture;
using Testing::Probe;
using Testing::QuietConfig;
using Lines = std::vector<std::string>;

// Records the value of hp at the moment OnCreate runs, which shows whether configuration came
// first. A recorded -1 means OnCreate has not run yet.
class Health : public Component {
 public:
  int hp = 0;
  int hpSeenAtCreate = -1;
  // A missing property falls back to 1; text that is not a number makes stoi throw.
  void Configure(const TemplateProperties& p) override { hp = std::stoi(p.Get("hp", "1")); }

 protected:
  void OnCreate() override { hpSeenAtCreate = hp; }
};

struct Templates : ::testing::Test {
  LogCapture capture;
  Engine engine{QuietConfig(capture)};
};

TEST_F(Templates, MissingNameGivesAnEmptyHandle) {
  EXPECT_FALSE(engine.Instantiate("Nope"));
  Object& parent = engine.CreateObject("parent");
  EXPECT_FALSE(engine.Instantiate("Nope", {1, 2, 3}, Quat::Identity(), &parent));
  EXPECT_EQ(parent.ChildCount(), 0u);
  // The one root is the parent made here, so neither failed attempt left an object behind. Each
  // attempt adds one warning.
  EXPECT_EQ(engine.RootCount(), 1u);
  EXPECT_EQ(capture.warnings.size(), 2u);
}

TEST_F(Templates, CodeBuiltTemplateRunsCallbacksAfterTheBuilder) {
  // AddComponent on an active object would normally run OnCreate at once, before hp is assigned.
  // During Instantiate it is held back until the builder returns, so the components see 30 and 5.
  engine.RegisterTemplate("Unit", [](Object& root) {
    root.GetTransform().SetLocalPosition({0, 1, 0});
    root.AddComponent<Health>().hp = 30;
    Object& model = root.GetEngine().CreateObject("Model", &root);
    model.AddComponent<Health>().hp = 5;
  });
  Object& parent = engine.CreateObject("units");
  parent.GetTransform().SetPosition({10, 0, 0});
  ObjectHandle unit = engine.Instantiate("Unit", &parent);
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->Name(), "Unit");
  EXPECT_EQ(unit->Parent(), &parent);
  EXPECT_EQ(unit->GetTransform().Position(), Vec3(10, 1, 0));  // local placement kept
  EXPECT_EQ(unit->GetComponent<Health>()->hpSeenAtCreate, 30);
  EXPECT_EQ(unit->FindChild("Model")->GetComponent<Health>()->hpSeenAtCreate, 5);

  // This overload takes a world placement, which replaces the template's own (0, 1, 0) and is not
  // shifted by the parent's 10 along x.
  ObjectHandle placed = engine.Instantiate("Unit", {3, 0, 4}, Quat::FromEuler({0, 90, 0}), &parent);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->GetTransform().Position(), Vec3(3, 0, 4));
  EXPECT_NEAR(placed->GetTransform().EulerAngles().y, 90, 1e-3);
}

TEST_F(Templates, DataBuiltTemplateNamesRegisteredComponentTypes) {
  engine.RegisterComponentType<Health>("Health");
  TemplateNode node;
  node.name = "Tree";
  node.layer = 3;
  node.components.push_back({"Health", {{{"hp", "12"}}}});
  // An unregistered type costs a warning, but the rest of the tree is still built.
  node.components.push_back({"Unknown", {}});
  TemplateNode leaves;
  leaves.name = "Leaves";
  leaves.active = false;
  leaves.localPosition = {0, 2, 0};
  leaves.components.push_back({"Health", {}});
  node.children.push_back(leaves);
  engine.RegisterTemplate("Tree", node);
  EXPECT_TRUE(engine.HasTemplate("Tree"));

  ObjectHandle tree = engine.Instantiate("Tree");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->Name(), "Tree");
  EXPECT_EQ(tree->Layer(), 3);
  EXPECT_EQ(tree->GetComponent<Health>()->hpSeenAtCreate, 12);
  Object* l = tree->FindChild("Leaves");
  ASSERT_NE(l, nullptr);
  EXPECT_FALSE(l->ActiveSelf());
  EXPECT_EQ(l->GetComponent<Health>()->hpSeenAtCreate, -1);  // inactive: not created yet
  l->SetActive(true);
  // Activation runs the create call that was held back. Leaves gave no hp property, so Configure
  // left the default of 1.
  EXPECT_EQ(l->GetComponent<Health>()->hpSeenAtCreate, 1);
  EXPECT_EQ(capture.warnings.size(), 1u);  // the unknown component type
}

TEST_F(Templates, ThrowingBuilderLeavesNothingBehind) {
  engine.RegisterTemplate("Broken", [](Object& root) {
    root.AddComponent<Health>();
    throw std::runtime_error("bad data");
  });
  EXPECT_FALSE(engine.Instantiate("Broken"));
  // Instantiate catches the exception, logs one error and removes the half-built root at once; no
  // frame has run here.
  EXPECT_EQ(engine.RootCount(), 0u);
  EXPECT_EQ(capture.errors.size(), 1u);
}

// The builders are only stored here and run when their scene loads. They write to the Journal
// through this fixture, so it is declared before the engine and outlives it.
struct Scenes : ::testing::Test {
  LogCapture capture;
  Journal j;
  Engine engine{QuietConfig(capture)};

  void SetUp() override {
    engine.RegisterScene("MainMenu", [this](Engine& e) {
      e.CreateObject("Menu").AddComponent<Probe>(&j, "menu");
    });
    engine.RegisterScene("World", [this](Engine& e) {
      Object& w = e.CreateObject("World");
      e.CreateObject("Grid", &w).AddComponent<Probe>(&j, "grid");
    });
  }
};

TEST_F(Scenes, LoadClearsObjectsButKeepsSurvivors) {
  Object& keeper = engine.CreateObject("Services");
  keeper.KeepAcrossSceneLoads();
  Handle<Probe> services = keeper.AddComponent<Probe>(&j, "services");
  ASSERT_TRUE(engine.LoadScene("MainMenu"));
  engine.RunFrames(1);
  EXPECT_EQ(engine.SceneName(), "MainMenu");
  ObjectHandle menu = engine.FindRoot("Menu");
  ASSERT_TRUE(menu);
  Object& stray = engine.CreateObject("stray");
  stray.KeepAcrossSceneLoads();
  Object& child = engine.CreateObject("child", menu.Get());
  child.GetTransform().SetLocalPosition({1, 2, 3});
  menu->GetTransform().SetLocalPosition({10, 0, 0});
  child.KeepAcrossSceneLoads();  // leaves the menu for the root level, where it stands
  ObjectHandle hchild(child);
  EXPECT_EQ(child.Parent(), nullptr);
  // Leaving the menu keeps the world position: the menu's (10, 0, 0) plus the local (1, 2, 3) is
  // (11, 2, 3).
  EXPECT_EQ(child.GetTransform().LocalPosition(), (Vec3{11, 2, 3}));

  ASSERT_TRUE(engine.LoadScene("World"));
  engine.RunFrames(1);
  EXPECT_EQ(engine.SceneName(), "World");
  EXPECT_FALSE(menu);
  EXPECT_TRUE(hchild);
  EXPECT_TRUE(services);
  EXPECT_NE(engine.FindRoot("stray"), nullptr);
  EXPECT_NE(engine.FindRoot("World"), nullptr);
  // Services, stray and child survive the switch, and World is new.
  EXPECT_EQ(engine.RootCount(), 4u);
  // The scene's objects are built at the end of frame 1 and 2, and start a frame later.
  EXPECT_EQ(j.lines, (Lines{"services.create@0", "services.enable@0", "services.start@1",
                            "menu.create@1", "menu.enable@1", "menu.start@2", "menu.disable@2",
                            "menu.destroy@2", "grid.create@2", "grid.enable@2"}));
  engine.RunFrames(1);
  EXPECT_EQ(j.lines.back(), "grid.start@3");
}

TEST_F(Scenes, UnknownSceneChangesNothing) {
  engine.LoadScene("MainMenu");
  engine.RunFrames(1);
  EXPECT_FALSE(engine.LoadScene("Galaxy"));
  // A frame has to pass before the checks, since a load that had been queued by mistake would only
  // show at its end.
  engine.RunFrames(1);
  EXPECT_EQ(engine.SceneName(), "MainMenu");
  EXPECT_NE(engine.FindRoot("Menu"), nullptr);
}

TEST_F(Scenes, RoutinesOfTheOldSceneEnd) {
  engine.LoadScene("MainMenu");
  engine.RunFrames(1);
  int ticks = 0;
  // The lambda takes the counter as a parameter and captures nothing, because the coroutine keeps
  // its parameters while the temporary lambda is gone after this statement.
  RoutineHandle h = engine.FindRoot("Menu")->GetComponent<Probe>()->StartRoutine(
      [](int* t) -> Routine {
        for (;;) {
          ++*t;
          co_await EndOfFrame();
        }
      }(&ticks));
  engine.LoadScene("World");
  engine.RunFrames(3);
  EXPECT_FALSE(h.IsRunning());
  // Three frames ran, but the switch at the end of the first destroyed the probe that started the
  // routine, so the count stops at 2.
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace Kelvarin::Engine
