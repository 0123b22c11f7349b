#pragma once

#include <cstdint>

namespace Kelvarin::Shared::Utils {

// The deterministic generator behind everything that must come out the same for the
// same world seed. The arithmetic is part of the save compatibility: a 32-bit product
// that wraps, then a remainder by 2^31 - 1. A state of 0 stays 0 for ever.
// Every draw first advances the state, then derives its result from the new state.
class Random {
 public:
  explicit Random(std::uint32_t seed) : seed(seed) {}
  // Seeded from the low 32 bits of the local time in 100-nanosecond ticks.
  Random();

  std::uint32_t NextInt() { return Gen(); }
  std::uint32_t Gen();
  // In [0, 1).
  double NextDouble();
  // The state rounded to float, times 2^-31: in [0, 1], since states within 64 of 2^31
  // round up to 2^31 and give exactly 1.
  float NextFloat();
  // An integer from min to max, both included (each end with a slightly smaller share);
  // with max < min the result lies between max and min.
  int NextIntRange(double min, double max);
  // NextIntRange's value as unsigned; a negative value gives 0.
  std::uint32_t NextUIntRange(double min, double max);
  double NextDoubleRange(double min, double max);
  float NextFloatRange(float min, float max);

  std::uint32_t seed;

 private:
  double RoundedRange(double min, double max);
};

}  // namespace Kelvarin::Shared::Utils
