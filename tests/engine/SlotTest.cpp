#include "engine/Slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/Engine.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;
using Testing::QuietConfig;

// Two interfaces a lower layer owns; the second is declared after a base class so that
// its address within an implementer differs from the implementer's own.
class Ping : public Upward<Ping, "Test.Ping"> {
 public:
  virtual ~Ping() = default;
  virtual int Answer() const = 0;
};
class Pong : public Upward<Pong, "Test.Pong"> {
 public:
  virtual ~Pong() = default;
  virtual int Answer() const = 0;
};

class Controller : public Component, public Ping, public Pong {
 public:
  explicit Controller(int v) : value(v) {}
  int value;
  int Answer() const override { return value; }

 protected:
  void OnCreate() override {
    Ping::SetInstance(*this);
    Pong::SetInstance(*this);
  }
};

struct Plain : Ping {
  explicit Plain(int v) : value(v) {}
  int value;
  int Answer() const override { return value; }
};

std::optional<int> PingAnswer() {
  const Ping* p = Ping::Instance();
  return p ? std::optional<int>(p->Answer()) : std::nullopt;
}

std::optional<SlotState> StateOf(const std::string& name) {
  for (const SlotState& s : Slots())
    if (s.name == name) return s;
  return std::nullopt;
}

struct UpwardSlots : ::testing::Test {
  LogCapture capture;
  Engine engine{QuietConfig(capture)};
  void TearDown() override {
    Ping::ClearInstance();
    Pong::ClearInstance();
  }
};

TEST_F(UpwardSlots, AComponentsRegistrationEndsWithIt) {
  Object& o = engine.CreateObject("controller");
  Controller& c = o.AddComponent<Controller>(7);
  EXPECT_EQ(PingAnswer(), 7);
  ASSERT_NE(Pong::Instance(), nullptr);
  EXPECT_EQ(Pong::Instance()->Answer(), 7);
  EXPECT_EQ(static_cast<Controller*>(Pong::Instance()), &c);

  o.Destroy();  // it never clears its registration itself
  engine.RunFrames(1);
  EXPECT_EQ(Ping::Instance(), nullptr);
  EXPECT_EQ(Pong::Instance(), nullptr);
}

TEST_F(UpwardSlots, APlainObjectsRegistrationEndsWithItsToken) {
  Plain a(1);
  {
    Registration outer;
    {
      Registration r = Ping::Register(a);
      EXPECT_TRUE(r.Active());
      EXPECT_EQ(PingAnswer(), 1);
      outer = std::move(r);  // a moved token carries the registration
    }
    EXPECT_EQ(PingAnswer(), 1);
  }
  EXPECT_EQ(PingAnswer(), std::nullopt);

  Registration r = Ping::Register(a);
  r.Reset();
  EXPECT_EQ(PingAnswer(), std::nullopt);
}

TEST_F(UpwardSlots, TheLaterOfTwoRegistrationsHoldsAndTheEarliersEndLeavesIt) {
  Plain a(1);
  Plain b(2);
  std::optional<Registration> first(Ping::Register(a));
  Registration second = Ping::Register(b);
  EXPECT_EQ(PingAnswer(), 2);
  first.reset();
  EXPECT_EQ(PingAnswer(), 2);

  // Components: the first one's death leaves the second registered.
  Object& o1 = engine.CreateObject("one");
  o1.AddComponent<Controller>(10);
  Object& o2 = engine.CreateObject("two");
  o2.AddComponent<Controller>(20);
  EXPECT_EQ(PingAnswer(), 20);
  o1.Destroy();
  engine.RunFrames(1);
  EXPECT_EQ(PingAnswer(), 20);
}

TEST_F(UpwardSlots, ClearingByANonOwnerDoesNothing) {
  Plain a(1);
  Plain b(2);
  Ping::SetInstance(&a);  // a plain object set directly stays until it clears itself
  Ping::ClearInstance(&b);
  EXPECT_EQ(PingAnswer(), 1);

  Object& o = engine.CreateObject("controller");
  Controller& c = o.AddComponent<Controller>(5);
  Ping::ClearInstance(&a);  // no longer the registered one
  EXPECT_EQ(PingAnswer(), 5);
  Pong::ClearInstance(&c);  // through the other base: the same object
  EXPECT_EQ(Pong::Instance(), nullptr);
  Ping::ClearInstance(&c);
  EXPECT_EQ(PingAnswer(), std::nullopt);

  Ping::SetInstance(&a);
  Ping::ClearInstance(&a);
  EXPECT_EQ(PingAnswer(), std::nullopt);
  Ping::SetInstance(&a);
  Ping::ClearInstance();  // no owner named: whoever it is
  EXPECT_EQ(PingAnswer(), std::nullopt);
}

TEST_F(UpwardSlots, AStandInAnswersOnlyWhileNoImplementerIsRegistered) {
  Plain standIn(-1);
  EXPECT_EQ(StateOf("Test.Ping")->standIn, "");
  std::optional<Registration> served(Ping::SetStandIn(standIn, "PingStandIn"));
  EXPECT_EQ(PingAnswer(), -1);
  EXPECT_FALSE(Ping::Implemented());
  EXPECT_EQ(StateOf("Test.Ping")->standIn, "PingStandIn");
  EXPECT_FALSE(StateOf("Test.Ping")->implemented);

  Object& o = engine.CreateObject("controller");
  o.AddComponent<Controller>(3);
  EXPECT_EQ(PingAnswer(), 3);
  EXPECT_TRUE(StateOf("Test.Ping")->implemented);
  o.Destroy();
  engine.RunFrames(1);
  EXPECT_EQ(PingAnswer(), -1);  // back to the stand-in

  Plain real(4);
  Registration r = Ping::Register(real);
  Ping::ClearInstance(&standIn);  // a stand-in is not the implementer: nothing changes
  EXPECT_EQ(PingAnswer(), 4);
  r.Reset();
  served.reset();
  EXPECT_EQ(PingAnswer(), std::nullopt);
  EXPECT_EQ(StateOf("Test.Ping")->standIn, "");
}

// A call that finds nobody is recorded by the slot's name; one that finds the implementer
// or the stand-in is not, nor a read that only asks whether one is there.
TEST_F(UpwardSlots, EveryReadThatFindsNobodyIsRecordedByName) {
  const auto emptyCalls = [](const char* name) {
    for (const SlotState& s : EmptySlotCalls())
      if (s.name == name) return s.emptyCalls;
    return std::size_t{0};
  };
  ForgetEmptySlotCalls();
  EXPECT_EQ(PingAnswer(), std::nullopt);
  EXPECT_EQ(PingAnswer(), std::nullopt);
  EXPECT_EQ(Ping::Peek(), nullptr);
  EXPECT_EQ(emptyCalls("Test.Ping"), 2u);
  EXPECT_EQ(emptyCalls("Test.Pong"), 0u);
  EXPECT_EQ(StateOf("Test.Ping")->emptyCalls, 2u);

  Plain real(4);
  Plain standIn(-1);
  {
    Registration r = Ping::Register(real);
    EXPECT_EQ(PingAnswer(), 4);
    r.Reset();
    Registration served = Ping::SetStandIn(standIn, "PingStandIn");
    EXPECT_EQ(PingAnswer(), -1);
  }
  EXPECT_EQ(emptyCalls("Test.Ping"), 2u) << "the implementer and the stand-in each answered";

  ForgetEmptySlotCalls();
  EXPECT_EQ(emptyCalls("Test.Ping"), 0u);
  EXPECT_EQ(Pong::Instance(), nullptr);
  ASSERT_EQ(EmptySlotCalls().size(), 1u);
  EXPECT_EQ(EmptySlotCalls().front().name, "Test.Pong");
}

TEST_F(UpwardSlots, EverySlotIsListedByName) {
  const std::vector<SlotState> all = Slots();
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                             [](const SlotState& a, const SlotState& b) { return a.name < b.name; }));
  EXPECT_TRUE(StateOf("Test.Ping").has_value());
  EXPECT_TRUE(StateOf("Test.Pong").has_value());
}

}  // namespace
}  // namespace Kelvarin::Engine
