#include "model/hex/HexMetrics.h"

#include "engine/Engine.h"

namespace Kelvarin::Hex {

std::shared_ptr<const NoiseTexture> HexMetrics::noiseSource;
std::vector<HexHash> HexMetrics::hashGrid_;

HexHash HexHash::Create() {
  Engine::RandomGenerator& random = Engine::Engine::Current()->Random();
  HexHash hash;
  hash.a = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.b = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.c = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.d = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  hash.e = random.RangeFloat(0.0f, 1.0f) * 0.999f;
  return hash;
}

void HexMetrics::InitializeHashGrid(int seed) {
  Engine::RandomGenerator& random = Engine::Engine::Current()->Random();
  hashGrid_.assign(static_cast<std::size_t>(hashGridSize) * hashGridSize, HexHash{});
  Engine::RandomState saved = random.State();
  random.Seed(seed);
  for (HexHash& entry : hashGrid_) entry = HexHash::Create();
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
