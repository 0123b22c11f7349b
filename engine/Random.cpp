#include "engine/Random.h"

namespace Kelvarin::Engine {

void XorShiftRandom::Seed(std::int32_t seed) {
  // Spread the seed over the four words with a multiplicative recurrence, so that
  // neighbouring seeds give unrelated streams.
  std::uint32_t x = static_cast<std::uint32_t>(seed);
  for (auto& w : state_.s) {
    x = 1812433253u * (x ^ (x >> 30)) + 1u;
    w = x;
  }
  if (state_ == RandomState{}) state_.s[0] = 1;
}

void XorShiftRandom::SetState(const RandomState& state) {
  if (state == RandomState{}) {
    Seed(0);
    return;
  }
  state_ = state;
}

std::uint32_t XorShiftRandom::NextBits() {
  auto& s = state_.s;
  std::uint32_t t = s[0] ^ (s[0] << 11);
  s[0] = s[1];
  s[1] = s[2];
  s[2] = s[3];
  s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
  return s[3];
}

float XorShiftRandom::RangeFloat(float a, float b) {
  // 23 bits over 2^23 - 1 steps: 0 and 1 are both reachable.
  constexpr std::uint32_t kMax = (1u << 23) - 1;
  float t = static_cast<float>(NextBits() & kMax) / static_cast<float>(kMax);
  float v = a + (b - a) * t;
  // Rounding must not leave the interval.
  float lo = a < b ? a : b, hi = a < b ? b : a;
  return v < lo ? lo : (v > hi ? hi : v);
}

int XorShiftRandom::RangeInt(int a, int b) {
  if (a == b) return a;
  std::int64_t lo = a, hi = b;
  std::uint64_t span = static_cast<std::uint64_t>(hi > lo ? hi - lo : lo - hi);
  std::uint64_t r = NextBits() % span;
  return static_cast<int>(hi > lo ? lo + static_cast<std::int64_t>(r)
                                  : lo - static_cast<std::int64_t>(r));
}

}  // namespace Kelvarin::Engine
