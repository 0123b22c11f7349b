/*
 * Draws the catalogue's models into picture files through a UIModelisation component in an
 * off-screen engine. Once the art templates are registered, the passes run in turn with one shared
 * camera: each places it, starts its generator and runs a number of frames worked out from its
 * shots. The component's counters then tell whether the pass was complete.
 */
#include "app/ModeliseCommand.h"

#include <filesystem>
#include <ostream>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "render/MapDressingArt.h"
#include "render/PieceArt.h"
#include "ui/menus/UIModelisation.h"

namespace Kelvarin::App {

namespace {

// Square pictures, large enough to cut icons from.
constexpr int kPictureSize = 256;

// One batch of pictures: the function that starts it and the number of shots expected, which sets
// both the frames to run and the success test.
struct Pass {
  const char* what;
  void (UI::UIModelisation::*start)();
  std::size_t shots;
  // Where the camera stands for this pass's models; they all sit at the origin.
  Engine::Vec3 eye, target;
};

}  // namespace

int ModeliseCommand(Context& ctx) {
  const Options& o = ctx.options;
  // A leading dash is taken for an option and refused, so a folder named -icons must be given as
  // ./-icons.
  if (o.commandArgs.size() != 1 || o.commandArgs.front().rfind("-", 0) == 0) {
    ctx.err << "vdn modelise: give the one folder the pictures go to (vdn modelise FOLDER)\n";
    return 2;
  }
  const std::filesystem::path folder = o.commandArgs.front();
  std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot();
  if (!assets) {
    ctx.err << "vdn modelise: no assets folder found (give --assets-dir DIR or set VDN_ASSETS_DIR)\n";
    return 1;
  }
  Engine::Log log{Engine::Log::Silent{}};
  std::string why;
  auto backend = Engine::OffscreenBackend::Create(log, kPictureSize, kPictureSize, &why);
  if (!backend) {
    ctx.err << "vdn modelise: cannot draw off-screen: " << why << "\n";
    return 1;
  }
  Engine::EngineConfig config;
  config.backend = std::move(backend);
  config.log = &log;
  Engine::Engine engine(std::move(config));
  engine.GetGraphics().SetAssets(Engine::Assets(*assets));
  const std::shared_ptr<Game::GameData> rules = Game::InstallRules(*assets / "rules");
  // The models are the ones the drawn game places: the pieces' and the resources'.
  const std::shared_ptr<Game::PieceArt> pieces = Game::PieceArt::Create(engine);
  pieces->RegisterTemplates(engine, *rules);
  // If Load returns nothing the run goes on, and only the counts below can mark it as incomplete.
  if (const auto resources = Hex::MapDressingArt::Load(engine, *rules)) resources->RegisterTemplates(engine, *rules);

  Engine::Object& eye = engine.CreateObject("Modelisation Camera");
  Engine::Camera& camera = eye.AddComponent<Engine::Camera>();
  camera.backgroundColor = Engine::Color(0, 0, 0, 0);
  UI::UIModelisation& modelisation = engine.CreateObject("Modelisation").AddComponent<UI::UIModelisation>();
  modelisation.folder = folder;
  // A raw pointer: `rules` keeps the data alive while the passes run.
  modelisation.gameData = rules.get();

  const Pass passes[] = {
      {"units", &UI::UIModelisation::GenerateUnitIcons, UI::UIModelisation::UnitShots(*rules).size(), {0, 11, -20}, {0, 4, 0}},
      {"cities", &UI::UIModelisation::GenerateCityIcons, UI::UIModelisation::CityShots(*rules).size(), {0, 45, -60}, {0, 10, 0}},
      {"resources", &UI::UIModelisation::GenerateResourceIcons,
       UI::UIModelisation::ResourceShots(*rules, "").size(), {0, 6, -9}, {0, 0.5f, 0}},
  };
  bool complete = true;
  for (const Pass& pass : passes) {
    eye.GetTransform().SetPosition(pass.eye);
    eye.GetTransform().LookAt(pass.target);
    // The counters run on across passes, so each pass is judged by the difference.
    const int before = modelisation.written, failedBefore = modelisation.failed;
    (modelisation.*pass.start)();
    // One pass at a time: each shot takes five frames, the pass one more to begin.
    engine.RunFrames(static_cast<int>(pass.shots) * 5 + 4);
    // Ten shots, for example, were given 10 * 5 + 4 = 54 frames: 50 for the shots, one to begin
    // and three to spare.
    const int written = modelisation.written - before;
    ctx.out << pass.what << ": " << written << " of " << pass.shots << " pictures\n";
    // An incomplete pass does not stop the later ones; it is remembered and makes the exit status
    // 1.
    if (modelisation.failed != failedBefore || written != static_cast<int>(pass.shots)) complete = false;
  }
  ctx.out << "pictures in " << folder.string() << "\n";
  if (!complete) ctx.err << "vdn modelise: some models could not be placed or written\n";
  return complete ? 0 : 1;
}

}  // namespace Kelvarin::App
