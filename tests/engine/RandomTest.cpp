/*
 * Checks the random generator's range rules, its repeatable streams and its place in the engine.
 * Seeds are fixed, so a failure repeats on every run. The range tests draw many values and look at
 * the extremes, and the last test swaps the engine's generator for a scripted one.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

TEST(Random, IntegerRangesExcludeTheUpperBound) {
  struct Case {
    int a, b;
    int lo, hi;  // every value in [lo, hi] must appear, nothing else
  };
  // The second bound is the excluded one even when it is the lower: (4, 0) gives 1 to 4. Equal
  // bounds return that value.
  for (Case c : {Case{0, 1, 0, 0}, Case{0, 4, 0, 3}, Case{-3, 2, -3, 1}, Case{5, 5, 5, 5},
                 Case{4, 0, 1, 4}}) {
    XorShiftRandom r(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.RangeInt(c.a, c.b);
      ASSERT_GE(v, c.lo) << c.a << ".." << c.b;
      ASSERT_LE(v, c.hi) << c.a << ".." << c.b;
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo + 1)) << c.a << ".." << c.b;
  }
}

// The distance from the lowest to the highest int is 4294967295, which does not fit in an int.
TEST(Random, IntegerRangeOverTheWholeIntSpanDoesNotOverflow) {
  XorShiftRandom r(1);
  for (int i = 0; i < 1000; ++i) {
    int v = r.RangeInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(v, std::numeric_limits<int>::max());
  }
}

TEST(Random, FloatRangeStaysInsideAndReachesBothEnds) {
  XorShiftRandom r(7);
  for (auto [a, b] : {std::pair{0.0f, 1.0f}, std::pair{-2.5f, 2.5f}, std::pair{3.0f, 1.0f}}) {
    float lo = std::min(a, b), hi = std::max(a, b);
    for (int i = 0; i < 5000; ++i) {
      float v = r.RangeFloat(a, b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
    }
  }
  EXPECT_EQ(r.RangeFloat(2.0f, 2.0f), 2.0f);
  // Both ends are reachable: scan states for the extreme bit patterns.
  bool sawZero = false, sawOne = false;
  // The loop stops once both ends have been seen; the cap only bounds a run that never meets them.
  XorShiftRandom s(0);
  for (int i = 0; i < 40'000'000 && !(sawZero && sawOne); ++i) {
    float v = s.RangeFloat(0, 1);
    sawZero |= v == 0.0f;
    sawOne |= v == 1.0f;
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);
}

TEST(Random, SameSeedSameStreamAndStateRestores) {
  XorShiftRandom a(123), b(123), c(124);
  std::vector<int> va, vb, vc;
  for (int i = 0; i < 20; ++i) {
    va.push_back(a.RangeInt(0, 1000));
    vb.push_back(b.RangeInt(0, 1000));
    vc.push_back(c.RangeInt(0, 1000));
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);

  RandomState saved = a.State();
  float f1 = a.RangeFloat(0, 10);
  int i1 = a.RangeInt(0, 100);
  // One more draw moves the state further on, so the repeats below can only come from SetState.
  a.RangeInt(0, 5);
  a.SetState(saved);
  EXPECT_EQ(a.RangeFloat(0, 10), f1);
  EXPECT_EQ(a.RangeInt(0, 100), i1);

  a.SetState(RandomState{});  // never stuck on zeros
  EXPECT_NE(a.State(), RandomState{});
}

class Scripted : public RandomGenerator {
 public:
  void Seed(std::int32_t) override {}
  RandomState State() const override { return {}; }
  void SetState(const RandomState&) override {}
  float RangeFloat(float a, float) override { return a; }
  int RangeInt(int, int b) override { return b - 1; }
};

TEST(Random, EngineGeneratorIsSeededAndInjectable) {
  Testing::LogCapture capture;
  EngineConfig config = Testing::QuietConfig(capture);
  config.randomSeed = 99;
  Engine engine(std::move(config));
  XorShiftRandom reference(99);
  // The wide range makes a match by chance unlikely if the seed were not passed on.
  EXPECT_EQ(engine.Random().RangeInt(0, 1 << 30), reference.RangeInt(0, 1 << 30));
  engine.SetRandom(std::make_unique<Scripted>());
  EXPECT_EQ(engine.Random().RangeInt(0, 6), 5);
  EXPECT_EQ(Engine::Current(), &engine);
}

}  // namespace
}  // namespace Kelvarin::Engine
