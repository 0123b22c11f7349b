#pragma once

// The engine's random generator: one stream for the whole game, seedable, with its
// state readable and restorable (so a generation step can draw a reproducible sequence
// and put the stream back). Game logic and map dressing draw from the same stream, so
// the order of draws is part of the result.
//
// Engine::Random() returns the current generator; tests inject their own with
// Engine::SetRandom (a scripted subclass, or a seeded XorShiftRandom).

#include <array>
#include <cstdint>

namespace Kelvarin::Engine {

struct RandomState {
  std::array<std::uint32_t, 4> s{};
  bool operator==(const RandomState&) const = default;
};

class RandomGenerator {
 public:
  virtual ~RandomGenerator() = default;

  virtual void Seed(std::int32_t seed) = 0;
  virtual RandomState State() const = 0;
  virtual void SetState(const RandomState& state) = 0;

  // Uniform in [a, b]; both ends can come out. a > b is allowed (same interval).
  virtual float RangeFloat(float a, float b) = 0;
  // Uniform in [a, b): b itself never comes out; a when b == a. With b < a the
  // interval is (b, a], still including a and excluding b.
  virtual int RangeInt(int a, int b) = 0;
};

// xorshift128: small, fast and fully determined by its 128-bit state.
class XorShiftRandom : public RandomGenerator {
 public:
  explicit XorShiftRandom(std::int32_t seed = 0) { Seed(seed); }

  void Seed(std::int32_t seed) override;
  RandomState State() const override { return state_; }
  // An all-zero state would only ever yield zeros; it is replaced by the state of seed 0.
  void SetState(const RandomState& state) override;
  float RangeFloat(float a, float b) override;
  int RangeInt(int a, int b) override;

  std::uint32_t NextBits();

 private:
  RandomState state_;
};

}  // namespace Kelvarin::Engine
