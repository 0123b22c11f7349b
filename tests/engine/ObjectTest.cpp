/*
 * Checks the object tree, the handles that point into it, the component callbacks and the
 * transform arithmetic, on a headless engine built afresh for each test. Parenting, activation and
 * placement take effect inside the call, so tests compare their results at once. Destruction and
 * the start callback wait for a frame, which is what the RunFrames calls are for. Where order
 * matters, a Probe writes its callbacks to the Journal with the frame number.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::Journal;
using Testing::LogCapture;
using Testing::Probe;
using Testing::QuietConfig;
using Lines = std::vector<std::string>;

class Tag : public Component {
 public:
  explicit Tag(int v = 0) : value(v) {}
  int value;
};
class OtherTag : public Component {};

// The aliases below give this one fixture several suite names. Members are destroyed in reverse
// order, so the engine goes first; it holds a pointer to the capture's log, which therefore has to
// outlive it.
struct Fixture : ::testing::Test {
  LogCapture capture;
  Journal j;  // before the engine: components write to it until the engine goes
  Engine engine{QuietConfig(capture)};
};

using Objects = Fixture;
using Handles = Fixture;
using Activation = Fixture;
using Transforms = Fixture;

TEST_F(Objects, ChildrenKeepOrderAndCanBeFoundByName) {
  Object& root = engine.CreateObject("root");
  Object& a = engine.CreateObject("a", &root);
  Object& b = engine.CreateObject("b", &root);
  Object& c = engine.CreateObject("c", &root);
  EXPECT_EQ(root.Children(), (std::vector<Object*>{&a, &b, &c}));
  EXPECT_EQ(root.FindChild("b"), &b);
  EXPECT_EQ(root.FindChild("nope"), nullptr);
  EXPECT_EQ(root.Child(3), nullptr);
  c.SetAsFirstSibling();
  EXPECT_EQ(root.Children(), (std::vector<Object*>{&c, &a, &b}));
  // The index counts after the child has been taken out: {c, a, b} without c is {a, b}, and
  // inserting at 1 gives {a, c, b}.
  c.SetSiblingIndex(1);
  EXPECT_EQ(root.Children(), (std::vector<Object*>{&a, &c, &b}));
  a.SetAsLastSibling();
  EXPECT_EQ(root.Children(), (std::vector<Object*>{&c, &b, &a}));
  EXPECT_EQ(a.SiblingIndex(), 2u);
}

TEST_F(Objects, SetParentRefusesCycles) {
  Object& a = engine.CreateObject("a");
  Object& b = engine.CreateObject("b", &a);
  Object& c = engine.CreateObject("c", &b);
  // The chain is a > b > c, so putting a under c or under itself would close a loop. SetParent
  // returns false and leaves the tree alone.
  EXPECT_FALSE(a.SetParent(&c));
  EXPECT_FALSE(a.SetParent(&a));
  EXPECT_TRUE(c.SetParent(nullptr));
  EXPECT_EQ(c.Parent(), nullptr);
  EXPECT_EQ(engine.RootCount(), 2u);
  EXPECT_EQ(b.ChildCount(), 0u);
}

TEST_F(Objects, ComponentLookups) {
  Object& root = engine.CreateObject("root");
  Object& mid = engine.CreateObject("mid", &root);
  Object& hidden = engine.CreateObject("hidden", &mid);
  Object& leaf = engine.CreateObject("leaf", &mid);
  root.AddComponent<OtherTag>();
  Tag& hiddenTag = hidden.AddComponent<Tag>(1);
  Tag& leafTag = leaf.AddComponent<Tag>(2);
  hidden.SetActive(false);

  EXPECT_EQ(root.GetComponent<Tag>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Tag>(), &leafTag);
  // hidden was created before leaf, so its tag comes first once inactive objects are included.
  EXPECT_EQ(root.GetComponentInChildren<Tag>(true), &hiddenTag);
  EXPECT_EQ(root.GetComponentsInChildren<Tag>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Tag>(true), (std::vector<Tag*>{&hiddenTag, &leafTag}));
  EXPECT_NE(leaf.GetComponentInParent<OtherTag>(), nullptr);
  EXPECT_EQ(leaf.GetComponentInParent<Tag>(), &leafTag);  // itself first
  EXPECT_EQ(engine.FindComponents<Tag>().size(), 1u);
  EXPECT_EQ(engine.FindComponents<Tag>(true).size(), 2u);
  EXPECT_NE(root.GetComponent<Component>(), nullptr);
}

TEST_F(Handles, ReadEmptyOnlyAfterTheFrameOfDestruction) {
  Object& o = engine.CreateObject("o");
  Tag& t = o.AddComponent<Tag>();
  ObjectHandle ho(o);
  Handle<Tag> ht(t);
  Handle<Component> hc = ht;
  engine.Destroy(&o);
  EXPECT_TRUE(ho);  // still there until the frame ends
  EXPECT_TRUE(o.DestroyPending());
  engine.RunFrames(1);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(ht);
  EXPECT_FALSE(hc);
  EXPECT_EQ(ho.Get(), nullptr);
  EXPECT_TRUE(ho == nullptr);
  // Going through -> on an empty handle throws, while Get() returns null.
  EXPECT_THROW((void)ho->Name(), MissingObjectError);
  EXPECT_EQ(engine.RootCount(), 0u);
}

// If Destroy removed children at once, dropping c0 would slide c1 into index 0, and the loop would
// go on at index 1 with c2, missing c1.
TEST_F(Handles, DestroyingChildrenWhileWalkingThem) {
  Object& root = engine.CreateObject("root");
  std::vector<ObjectHandle> handles;
  for (int i = 0; i < 6; ++i) {
    Object& c = engine.CreateObject("c" + std::to_string(i), &root);
    c.AddComponent<Tag>(i);
    engine.CreateObject("grandchild", &c).AddComponent<Tag>(100 + i);
    handles.emplace_back(c);
  }
  std::vector<Handle<Tag>> grandTags;
  for (Object* c : root.Children()) grandTags.emplace_back(c->Child(0)->GetComponent<Tag>());
  // Walk by index while destroying every other child: the list does not move under us.
  for (std::size_t i = 0; i < root.ChildCount(); ++i)
    if (i % 2 == 0) root.Child(i)->Destroy();
  EXPECT_EQ(root.ChildCount(), 6u);
  engine.RunFrames(1);
  ASSERT_EQ(root.ChildCount(), 3u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(static_cast<bool>(handles[i]), i % 2 == 1) << i;
    EXPECT_EQ(static_cast<bool>(grandTags[i]), i % 2 == 1) << i;
  }
  EXPECT_EQ(root.Child(0)->Name(), "c1");
  // Twelve tags were made, six on the children and six on the grandchildren. c0, c2 and c4 take
  // their grandchildren with them, which leaves 12 - 6 = 6.
  EXPECT_EQ(engine.FindComponents<Tag>().size(), 6u);
}

TEST_F(Handles, DestroyOneComponentKeepsTheObject) {
  Object& o = engine.CreateObject("o");
  Probe& p = o.AddComponent<Probe>(&j, "p");
  Tag& t = o.AddComponent<Tag>();
  Handle<Probe> hp(p);
  engine.RunFrames(1);
  p.Destroy();
  p.Destroy();  // twice is harmless
  engine.RunFrames(1);
  EXPECT_FALSE(hp);
  EXPECT_EQ(o.ComponentCount(), 1u);
  EXPECT_EQ(o.GetComponent<Tag>(), &t);
  // Create and enable run inside AddComponent, before the first frame, hence @0. Start waits for
  // frame 1. The destruction is carried out in frame 2, disable before destroy, and the second
  // Destroy call adds no lines.
  EXPECT_EQ(j.lines, (Lines{"p.create@0", "p.enable@0", "p.start@1", "p.disable@2",
                            "p.destroy@2"}));
}

TEST_F(Handles, EqualityFollowsTheLivingTarget) {
  Object& a = engine.CreateObject("a");
  Object& b = engine.CreateObject("b");
  ObjectHandle ha(a), ha2(&a), hb(b), empty;
  EXPECT_TRUE(ha == ha2);
  EXPECT_FALSE(ha == hb);
  EXPECT_TRUE(empty == nullptr);
  // Comparison looks at what the handles reach now, not at what they were made from, so handles
  // stop telling objects apart once their targets have gone.
  engine.Destroy(&a);
  engine.Destroy(&b);
  engine.RunFrames(1);
  EXPECT_TRUE(ha == hb);  // both empty now
}

// The component registers itself when created. The static member outlives the test's engine, so it
// is a handle; a raw pointer would dangle once the owner is destroyed.
class Controller : public Component {
 public:
  static inline Handle<Controller> instance;
  void OnCreate() override { instance = this; }
};

TEST_F(Handles, SingletonInstanceClearsWhenItsOwnerGoes) {
  Object& o = engine.CreateObject("controller");
  o.AddComponent<Controller>();
  EXPECT_TRUE(Controller::instance);
  o.Destroy();
  engine.RunFrames(1);
  EXPECT_FALSE(Controller::instance);
}

TEST_F(Handles, HandleCast) {
  Object& o = engine.CreateObject("o");
  Handle<Component> c(o.AddComponent<Tag>(7));
  EXPECT_EQ(HandleCast<Tag>(c)->value, 7);
  EXPECT_FALSE(HandleCast<OtherTag>(c));
}

// ---- activation ----

TEST_F(Activation, CallbacksFollowTheHierarchy) {
  Object& parent = engine.CreateObject("parent");
  Object& child = engine.CreateObject("child", &parent);
  parent.SetActive(false);
  child.AddComponent<Probe>(&j, "c");
  EXPECT_TRUE(j.lines.empty());  // not created while inactive
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  engine.RunFrames(1);
  EXPECT_TRUE(j.lines.empty());
  // This first makes the child active, so the create call held back until now comes within
  // SetActive, right before enable.
  parent.SetActive(true);
  EXPECT_EQ(j.lines, (Lines{"c.create@1", "c.enable@1"}));
  child.SetActive(false);
  parent.SetActive(false);  // already inactive below: no second disable
  // The child's own switch is still off, so this changes nothing for it. The next line makes it
  // active again and adds one enable, but no second create.
  parent.SetActive(true);
  child.SetActive(true);
  EXPECT_EQ(j.lines, (Lines{"c.create@1", "c.enable@1", "c.disable@1", "c.enable@1"}));
}

TEST_F(Activation, ReparentingUnderInactiveParentDisables) {
  Object& hidden = engine.CreateObject("hidden");
  hidden.SetActive(false);
  Object& o = engine.CreateObject("o");
  o.AddComponent<Probe>(&j, "p");
  o.SetParent(&hidden);
  EXPECT_FALSE(o.ActiveInHierarchy());
  EXPECT_EQ(j.lines.back(), "p.disable@0");
}

TEST_F(Activation, DisabledComponentIsCreatedButNotEnabled) {
  Object& o = engine.CreateObject("o");
  o.SetActive(false);
  Probe& p = o.AddComponent<Probe>(&j, "p");
  // The component's own switch holds back enable, start and updates, but not create, which waits
  // only for the object to be active.
  p.SetEnabled(false);
  o.SetActive(true);
  EXPECT_EQ(j.lines, (Lines{"p.create@0"}));
  engine.RunFrames(1);
  EXPECT_EQ(p.updates, 0);
  // Enable follows at once, still stamped with frame 1. Start and the first update both come in
  // the next frame, so updates is 1 after it.
  p.SetEnabled(true);
  engine.RunFrames(1);
  EXPECT_EQ(j.lines, (Lines{"p.create@0", "p.enable@1", "p.start@2"}));
  EXPECT_EQ(p.updates, 1);
}

TEST_F(Activation, DestroyingAnInactiveObjectSkipsDisable) {
  Object& o = engine.CreateObject("o");
  o.AddComponent<Probe>(&j, "p");
  o.SetActive(false);
  o.Destroy();
  engine.RunFrames(1);
  EXPECT_EQ(j.lines, (Lines{"p.create@0", "p.enable@0", "p.disable@0", "p.destroy@1"}));
}

TEST_F(Activation, ComponentNeverActiveGetsNoDestroyCall) {
  Object& o = engine.CreateObject("o");
  o.SetActive(false);
  o.AddComponent<Probe>(&j, "p");
  o.Destroy();
  engine.RunFrames(1);
  // Destroy pairs with create: the object was inactive all along, so create never ran and there is
  // nothing to undo.
  EXPECT_TRUE(j.lines.empty());
}

// ---- transforms ----

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(Transforms, WorldAndLocalThroughAParentChain) {
  Object& parent = engine.CreateObject("parent");
  Transform& pt = parent.GetTransform();
  pt.SetLocalPosition({10, 0, 0});
  pt.SetLocalEulerAngles({0, 90, 0});  // +Z turns to +X
  pt.SetLocalScale({2, 2, 2});
  Object& child = engine.CreateObject("child", &parent);
  Transform& ct = child.GetTransform();
  ct.SetLocalPosition({0, 0, 1});
  // Scale comes first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns to
  // (2, 0, 0) and lands at (12, 0, 0).
  ExpectNear(ct.Position(), {12, 0, 0});
  ExpectNear(ct.Forward(), {1, 0, 0});
  ExpectNear(ct.LossyScale(), {2, 2, 2});
  ExpectNear(ct.InverseTransformPoint(ct.TransformPoint({1, 2, 3})), {1, 2, 3});
  ExpectNear(pt.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // Directions only turn, vectors turn and scale, and neither picks up the parent's position.
  ExpectNear(pt.TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(pt.TransformVector({0, 0, 1}), {2, 0, 0});
  ct.SetPosition({10, 5, 0});
  // The parent is undone in reverse: (10, 5, 0) less its position is (0, 5, 0), the turn about y
  // changes nothing, and halving gives (0, 2.5, 0).
  ExpectNear(ct.LocalPosition(), {0, 2.5f, 0});
  ExpectNear(ct.LocalToWorldMatrix().MultiplyPoint({}), {10, 5, 0});
  ExpectNear(ct.WorldToLocalMatrix().MultiplyPoint({10, 5, 0}), {});
}

TEST_F(Transforms, ReparentKeepingWorldOrLocalPlacement) {
  Object& parent = engine.CreateObject("parent");
  parent.GetTransform().SetLocalPosition({5, 0, 0});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  Object& a = engine.CreateObject("a");
  a.GetTransform().SetLocalPosition({1, 2, 3});
  Object& b = engine.CreateObject("b");
  b.GetTransform().SetLocalPosition({1, 2, 3});
  a.SetParent(&parent, true);
  b.SetParent(&parent, false);
  ExpectNear(a.GetTransform().Position(), {1, 2, 3});
  EXPECT_NEAR(AngleBetween(a.GetTransform().Rotation(), Quat::Identity()), 0, 1e-3);
  ExpectNear(b.GetTransform().LocalPosition(), {1, 2, 3});
  // The quarter turn sends (1, 2, 3) to (3, 2, -1), and adding the parent's (5, 0, 0) gives (8, 2,
  // -1).
  ExpectNear(b.GetTransform().Position(), {8, 2, -1});
}

// World values read once must follow every later change above them.
TEST_F(Transforms, WorldValuesFollowChangesAnywhereUpTheChain) {
  Object& root = engine.CreateObject("root");
  Object& mid = engine.CreateObject("mid", &root);
  Object& leaf = engine.CreateObject("leaf", &mid);
  mid.GetTransform().SetLocalPosition({0, 0, 1});
  leaf.GetTransform().SetLocalPosition({0, 0, 1});
  Transform& lt = leaf.GetTransform();
  ExpectNear(lt.Position(), {0, 0, 2});  // now known down the chain

  // One change and the leaf's world values after it. Steps are cumulative, so reordering or
  // dropping one changes the values expected of those after it.
  struct Step {
    const char* what;
    std::function<void()> change;
    Vec3 position;
    Vec3 forward;
    Vec3 scale;
  };
  Object& other = engine.CreateObject("other");
  other.GetTransform().SetLocalPosition({100, 0, 0});
  // With root turned, mid sits at (11, 0, 0) and the leaf 1 unit further along x, or 3 once mid
  // grows, hence 14. Moving the leaf to (10, 0, 7) puts it (-1, 0, 7) from mid. Mid's local
  // rotation, which cancelled root's turn, then acts alone under the other parent: the offset
  // becomes (-7, 0, -1), and from mid at (100, 0, 1) that gives (93, 0, 0).
  const Step steps[] = {
      {"root moves", [&] { root.GetTransform().SetLocalPosition({10, 0, 0}); }, {10, 0, 2}, {0, 0, 1}, {1, 1, 1}},
      {"root turns", [&] { root.GetTransform().SetLocalEulerAngles({0, 90, 0}); }, {12, 0, 0}, {1, 0, 0}, {1, 1, 1}},
      {"mid grows", [&] { mid.GetTransform().SetLocalScale({3, 3, 3}); }, {14, 0, 0}, {1, 0, 0}, {3, 3, 3}},
      {"mid turns in world", [&] { mid.GetTransform().SetRotation(Quat::Identity()); }, {11, 0, 3}, {0, 0, 1}, {3, 3, 3}},
      {"leaf moves in world", [&] { lt.SetPosition({10, 0, 7}); }, {10, 0, 7}, {0, 0, 1}, {3, 3, 3}},
      {"mid changes parent", [&] { mid.SetParent(&other, false); }, {93, 0, 0}, {-1, 0, 0}, {3, 3, 3}},
      {"mid becomes a root", [&] { mid.SetParent(nullptr, false); }, {-7, 0, 0}, {-1, 0, 0}, {3, 3, 3}},
  };
  for (const Step& s : steps) {
    s.change();
    SCOPED_TRACE(s.what);
    ExpectNear(lt.Position(), s.position);
    ExpectNear(lt.Forward(), s.forward);
    ExpectNear(lt.LossyScale(), s.scale);
    ExpectNear(lt.LocalToWorldMatrix().MultiplyPoint({}), s.position);
  }
}

TEST_F(Transforms, EulerAnglesRoundTrip) {
  struct Case {
    Vec3 euler;
  };
  for (Case c : {Case{{0, 0, 0}}, Case{{30, 0, 0}}, Case{{0, 300, 0}}, Case{{10, 20, 30}},
                 Case{{350, 45, 5}}, Case{{0, 180, 0}}}) {
    Quat q = Quat::FromEuler(c.euler);
    Vec3 back = q.Euler();
    EXPECT_NEAR(AngleBetween(Quat::FromEuler(back), q), 0, 0.1)
        << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    // The angles must come back too, not just the rotation: 300 stays 300 and does not become -60.
    // No case has a pitch of 90, where yaw and roll merge.
    ExpectNear(back, c.euler, 1e-2f);
  }
}

TEST_F(Transforms, LookAtAndRotate) {
  Object& o = engine.CreateObject("o");
  Transform& t = o.GetTransform();
  t.SetPosition({1, 0, 1});
  t.LookAt({1, 0, 5});
  ExpectNear(t.Forward(), {0, 0, 1});
  t.LookAt({4, 0, 1});
  ExpectNear(t.Forward(), {1, 0, 0});
  ExpectNear(t.Up(), {0, 1, 0});
  t.LookAt({1, 10, 1});  // straight up: still a valid rotation
  ExpectNear(t.Forward(), {0, 1, 0});
  t.SetRotation(Quat::Identity());
  t.Rotate(Vec3::Up(), 90);
  ExpectNear(t.Forward(), {1, 0, 0});
  t.Rotate(Vec3::Right(), 90, Space::Self);  // pitch about its own right axis (-Z now)
  ExpectNear(t.Forward(), {0, -1, 0});
  t.SetRotation(Quat::Identity());
  t.Rotate(Vec3::Right(), 90, Space::World);
  ExpectNear(t.Forward(), {0, -1, 0});
  // A positive pitch looks down. At exactly 90, yaw and roll turn about the same line, and both
  // are expected to read 0.
  ExpectNear(t.EulerAngles(), {90, 0, 0});
}

}  // namespace
}  // namespace Kelvarin::Engine
