#include <benchmark/benchmark.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Renderers.h"
#include "engine/backend/OffscreenBackend.h"

namespace Kelvarin::Engine {
namespace {

std::shared_ptr<Mesh> Box() {
  auto m = std::make_shared<Mesh>("box");
  std::vector<Vec3> v;
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  m->SetVertices(v);
  m->SetIndices({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
  return m;
}

// A grid of boxes in front of a camera looking down on it; a quarter of them behind
// it, so culling has work. `materials` distinct materials are spread over them.
void Populate(Engine& engine, int count, int materials) {
  Graphics& g = engine.GetGraphics();
  g.SetAssets(Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
  Object& cam = engine.CreateObject("camera");
  cam.GetTransform().SetPosition({0, 60, -20});
  cam.GetTransform().LookAt({0, 0, 40});
  cam.AddComponent<Camera>();
  std::vector<std::shared_ptr<Material>> mats;
  for (int i = 0; i < materials; ++i) {
    mats.push_back(g.CreateMaterial("Unlit/Color"));
    mats.back()->SetMainColor({i / float(materials), 0.5f, 1 - i / float(materials), 1});
  }
  auto box = Box();
  int side = 1;
  while (side * side < count) ++side;
  for (int i = 0; i < count; ++i) {
    Object& o = engine.CreateObject("box");
    o.GetTransform().SetPosition({(i % side - side / 2) * 1.5f, 0, (i / side - side / 4) * 1.5f});
    o.AddComponent<MeshFilter>().SetSharedMesh(box);
    o.AddComponent<MeshRenderer>().SetSharedMaterial(mats[i % materials]);
  }
}

// Walking the scene's renderers into a culled, sorted list: no drawing API involved.
void BM_BuildRenderList(benchmark::State& state) {
  Log log{Log::Silent{}};
  EngineConfig config;
  config.log = &log;
  Engine engine(std::move(config));
  Populate(engine, static_cast<int>(state.range(0)), 16);
  Graphics& g = engine.GetGraphics();
  Camera* camera = g.MainCamera();
  RenderList list;
  for (auto _ : state) {
    g.BuildRenderList(*camera, list);
    benchmark::DoNotOptimize(list.items.data());
  }
  state.counters["drawn"] = static_cast<double>(list.items.size());
  state.counters["culled"] = static_cast<double>(list.culled);
}
BENCHMARK(BM_BuildRenderList)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Whole frames drawn off-screen (software renderer where no GPU is), 640 x 360.
void BM_OffscreenFrame(benchmark::State& state) {
  Log log{Log::Silent{}};
  std::string why;
  auto backend = OffscreenBackend::Create(log, 640, 360, &why);
  if (!backend) {
    state.SkipWithError(("no off-screen drawing: " + why).c_str());
    return;
  }
  OffscreenBackend* b = backend.get();
  EngineConfig config;
  config.log = &log;
  config.backend = std::move(backend);
  Engine engine(std::move(config));
  Populate(engine, static_cast<int>(state.range(0)), 16);
  engine.Frame();  // uploads
  for (auto _ : state) {
    engine.Frame();
    b->ReadFrame();  // waits for the frame to be finished
  }
  state.counters["draw_calls"] = static_cast<double>(b->LastFrameStats().drawCalls);
}
BENCHMARK(BM_OffscreenFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kelvarin::Engine
