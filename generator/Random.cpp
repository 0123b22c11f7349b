#include "generator/Random.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace Kelvarin::Shared::Utils {

namespace {

constexpr std::uint32_t kMultiplier = 16807u;
constexpr std::uint32_t kModulus = 2147483647u;
constexpr double kModulusD = 2147483647.0;
constexpr float kTwoPowMinus31 = 0x1p-31f;

// Ties go to the even neighbour; anything else rounds as floor(x + 0.5), mirrored for
// negative values. Written out rather than left to the FPU rounding mode.
double RoundHalfEven(double x) {
  if (x >= 0) {
    double f = std::floor(x);
    if (x - f == 0.5) return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
    return std::floor(x + 0.5);
  }
  double c = std::ceil(x);
  if (c - x == 0.5) return std::fmod(c, 2.0) == 0.0 ? c : c - 1.0;
  return std::ceil(x - 0.5);
}

// Truncating conversions that saturate instead of overflowing (NaN gives 0).
int ToInt(double v) {
  if (!(v == v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

std::uint32_t ToUInt(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

}  // namespace

Random::Random() {
  using namespace std::chrono;
  // Ticks count from midnight of 1 January of year 1, in local time.
  constexpr std::int64_t kTicksToUnixEpoch = 621355968000000000LL;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  std::int64_t ticks = since / 100 + kTicksToUnixEpoch + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000LL;
  seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks));
}

std::uint32_t Random::Gen() {
  // uint32 arithmetic on purpose: the product wraps at 2^32 before the remainder.
  std::uint32_t product = seed * kMultiplier;
  seed = product % kModulus;
  return seed;
}

double Random::NextDouble() { return Gen() / kModulusD; }

float Random::NextFloat() { return static_cast<float>(Gen()) * kTwoPowMinus31; }

double Random::RoundedRange(double min, double max) {
  double r = Gen() / kModulusD;
  double lo = min + -0.4999;
  double hi = max + 0.4999;
  return RoundHalfEven(lo + (hi - lo) * r);
}

int Random::NextIntRange(double min, double max) { return ToInt(RoundedRange(min, max)); }

std::uint32_t Random::NextUIntRange(double min, double max) { return ToUInt(RoundedRange(min, max)); }

double Random::NextDoubleRange(double min, double max) { return (max - min) * (Gen() / kModulusD) + min; }

float Random::NextFloatRange(float min, float max) { return (max - min) * NextFloat() + min; }

}  // namespace Kelvarin::Shared::Utils
