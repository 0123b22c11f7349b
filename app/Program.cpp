#include "app/Program.h"

#include <chrono>
#include <optional>
#include <ostream>

#include "app/Display.h"
#include "app/GameScreens.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Version.h"
#include "engine/backend/MixerAudio.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "net/web/DropBoxClient.h"
#include "net/web/OnlineSettings.h"
#include "net/web/VDNAPI.h"
#include "net/web/WebAPI.h"
#include "ui/menus/MainMenuScene.h"
#include "ui/menus/MemInfo.h"
#include "ui/menus/UIMainMenu.h"

namespace Kelvarin::App {

Program::Program() : log_(std::make_unique<Engine::Log>()) {}

Program::~Program() {
  // As the platform tells a quitting application: the chat, the protocol client, a host
  // and an announcement of this device close before the scenes go.
  if (engine_ && Utils::MainThreadDispatcher::Exists()) Utils::MainThreadDispatcher::Instance().OnApplicationQuit();
  if (attached_) {
    Net::DropBoxClient::Attach(nullptr);
    Game::Settings::Attach(nullptr, nullptr);
  }
  // The sound closes before the window's backend, whose end quits all of SDL.
  if (engine_) engine_->GetAudio().SetOutput(nullptr);
  sound_.reset();
}

bool Program::MenuStarted() const {
  return UI::UIMainMenu::Instance() && UI::UIMainMenu::Instance()->initStep == 4;
}

std::unique_ptr<Program> Program::Start(Context& ctx) {
  const Options& o = ctx.options;
  const Engine::Folders folders = Engine::ResolveFolders(ctx.env, o.dataDir);
  ctx.out << "vdn " << Engine::kVersion << "\n";

  std::unique_ptr<Program> p(new Program());
  Engine::Log& log = *p->log_;
  std::optional<Display> display = OpenDisplay(ctx, log, "vdn");
  if (!display) return nullptr;
  p->offscreen_ = display->offscreen;
  ctx.out << "mode: " << display->mode << "\n";
  ctx.out << "data folder: " << folders.data.string() << "\n"
          << "config folder: " << folders.config.string() << "\n"
          << "engine: scene objects, components, step routines, templates, scenes,\n"
          << "        random generator, preferences, secret store, text assets, log,\n"
          << "        meshes, textures, materials, cameras, drawing\n";
  // A drawn game is heard: through the sound device, or SDL's dummy driver where there is
  // none. Headless the clips only count their length on the engine's clock.
  const bool drawn = display->backend != nullptr;
  if (drawn) {
    std::string why;
    p->sound_ = Engine::MixerAudio::Open(log, &why);
    if (p->sound_)
      ctx.out << "sound: " << p->sound_->Driver() << "\n";
    else
      ctx.out << "sound: none (" << why << ")\n";
  }

  // Each game draws a different stream; tests and `vdn generate` give their own seeds.
  Engine::EngineConfig config;
  config.backend = std::move(display->backend);
  config.log = &log;
  config.randomSeed = static_cast<std::int32_t>(
      std::chrono::system_clock::now().time_since_epoch().count() & 0x7fffffff);
  p->engine_ = std::make_unique<Engine::Engine>(std::move(config));
  Engine::Engine& engine = *p->engine_;
  // Long waits (a turn's end, a new or loaded world, leaving it) cost their work, not a
  // drawn frame per city or unit.
  engine.SetWorkBudget(Engine::Engine::kFrameWorkBudget);
  if (p->sound_) engine.GetAudio().SetOutput(p->sound_.get());
  std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot();
  if (!assets) {
    ctx.err << "vdn: no assets folder found (give --assets-dir DIR or set VDN_ASSETS_DIR)\n";
    return nullptr;
  }
  engine.GetGraphics().SetAssets(Engine::Assets(*assets));

  // The process-wide services, once per run: preferences (the stored volumes among
  // them), memory size, texts, rules.
  p->preferences_ = std::make_unique<Engine::Preferences>(folders.config / "preferences.txt", &log);
  p->secrets_ = std::make_unique<Engine::SecretStore>(folders.config / "secrets.txt", &log);
  Game::Settings::Attach(p->preferences_.get(), p->secrets_.get(), ctx.env);
  p->attached_ = true;
  Game::Settings::LoadPlayerPrefs();
  // The online services: their addresses, then the stored session (checked by the
  // main menu's start, only when the service's key is set).
  Net::ApplyOnlineSettings(*p->preferences_, p->secrets_.get());
  Net::WebAPI::Init();
  Net::VDNAPI::Init();
  // The cloud storage keeps its token in the same protected store; its hosts and app
  // key are deployment settings, so a build without them never calls out.
  Net::DropBoxClient::Attach(p->secrets_.get());
  Game::Global::systemMemorySize = UI::MemInfo::SystemMemorySize();
  Utils::TranslationManager::SetAssets(Engine::Assets(*assets));
  Utils::TranslationManager::LoadJson(Game::Settings::language);
  if (!Game::Global::party) Game::Global::party = std::make_shared<Game::Party>();
  UI::MainMenuSetup setup{Engine::Assets(*assets), Game::InstallRules(*assets / "rules"), {}};
  // Drawn, the game's scene brings the map's drawing, the pieces' art and the window's
  // interface (loading overlay, dialogs, the interface over the map).
  if (engine.GetBackend().Windowed() || p->offscreen_) {
    setup.buildWorld = [root = *assets](Engine::Engine& e) { BuildPlayedWorldScene(e, root); };
    setup.drawnMapEditor = true;
  }
  UI::RegisterGameScenes(engine, std::move(setup));
  // The network threads' work reaches every scene through the one dispatcher, kept
  // across scene loads from the first: the chat room's events from the main menu on.
  if (!Utils::MainThreadDispatcher::Exists())
    engine.CreateObject("MainThreadDispatcher").AddComponent<Utils::MainThreadDispatcher>();
  engine.LoadScene("MainMenu");
  return p;
}

}  // namespace Kelvarin::App
