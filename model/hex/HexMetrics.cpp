#include "model/hex/HexMetrics.h"

#include "engine/Engine.h"

namespace Kelvarin::Hex {

std::shared_ptr<const NoiseTexture> HexMetrics::noiseSource;
std::vector<HexHash> HexMetrics::hashGrid_;

Engine::Vec4 NoiseTexture::Sample(float u, float v) const {
  if (!texture_) return {};
  Engine::Color c = texture_->GetPixelBilinear(u, v);
  return {c.r, c.g, c.b, c.a};
}

Engine::Vec4 HexMetrics::SampleNoise(Engine::Vec3 position) {
  if (!noiseSource) return {};
  return noiseSource->Sample(position.x * noiseScale, position.z * noiseScale);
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
