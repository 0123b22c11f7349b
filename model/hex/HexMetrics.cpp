#include "model/hex/HexMetrics.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace Kelvarin::Hex {

std::shared_ptr<const NoiseTexture> HexMetrics::noiseSource;
float HexMetrics::wrapWidth = 0;
std::vector<HexHash> HexMetrics::hashGrid_;

Engine::Vec4 NoiseTexture::Sample(float u, float v) const {
  if (!texture_) return {};
  Engine::Color c = texture_->GetPixelBilinear(u, v);
  return {c.r, c.g, c.b, c.a};
}

Engine::Vec4 HexMetrics::SampleNoise(Engine::Vec3 position) {
  if (!noiseSource) return {};
  const float v = position.z * noiseScale;
  const float width = wrapWidth;
  if (!(width > 0) || !std::isfinite(position.x)) return noiseSource->Sample(position.x * noiseScale, v);
  // One period, [0, width): the map's own noise, but for a band before its end that
  // turns into the noise just west of 0, which is what the period starts from again.
  float x = position.x - std::floor(position.x / width) * width;
  if (x >= width) x -= width;
  const float blend = std::min(wrapBlend, width * 0.5f);
  const Engine::Vec4 home = noiseSource->Sample(x * noiseScale, v);
  if (x <= width - blend) return home;
  const float t = (x - (width - blend)) / blend;
  const Engine::Vec4 west = noiseSource->Sample((x - width) * noiseScale, v);
  auto mix = [t](float a, float b) { return a + (b - a) * t; };
  return {mix(home.x, west.x), mix(home.y, west.y), mix(home.z, west.z), mix(home.w, west.w)};
}

Engine::Vec3 HexMetrics::Perturb(Engine::Vec3 position) {
  const Engine::Vec4 s = SampleNoise(position);
  // Without noise the map is drawn undisplaced rather than shifted by -4 everywhere.
  if (!noiseSource) return position;
  position.x += (s.x * 2 - 1) * cellPerturbStrength;
  position.z += (s.z * 2 - 1) * cellPerturbStrength;
  return position;
}

HexHash HexHash::Create() {
  if (Engine::Engine* engine = Engine::Engine::Current()) return Create(engine->Random());
  Engine::XorShiftRandom random;
  return Create(random);
}

HexHash HexHash::Create(Engine::RandomGenerator& random) {
  HexHash hash;
  hash.a = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.b = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.c = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.d = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.e = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  return hash;
}

void HexMetrics::InitializeHashGrid(int seed) {
  hashGrid_.assign(static_cast<std::size_t>(hashGridSize) * hashGridSize, HexHash{});
  Engine::Engine* engine = Engine::Engine::Current();
  if (!engine) {
    Engine::XorShiftRandom random(seed);
    for (HexHash& entry : hashGrid_) entry = HexHash::Create(random);
    return;
  }
  // The grid comes from the seed alone; the engine's stream goes on as if untouched.
  Engine::RandomGenerator& random = engine->Random();
  Engine::RandomState saved = random.State();
  random.Seed(seed);
  for (HexHash& entry : hashGrid_) entry = HexHash::Create(random);
  random.SetState(saved);
}

HexHash HexMetrics::SampleHashGrid(Engine::Vec3 position) {
  if (hashGrid_.empty()) return {};
  auto entry = [](float v) {
    // Truncation toward zero, then a remainder that is never negative.
    float scaled = v * hashGridScale;
    if (!(scaled > -1.0e9f && scaled < 1.0e9f)) scaled = 0;
    int i = static_cast<int>(scaled) % hashGridSize;
    return i < 0 ? i + hashGridSize : i;
  };
  return hashGrid_[static_cast<std::size_t>(entry(position.x) + entry(position.z) * hashGridSize)];
}

}  // namespace Kelvarin::Hex
