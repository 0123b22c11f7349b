#include "app/Cli.h"

#include <charconv>
#include <chrono>
#include <ostream>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/backend/WindowBackend.h"
#include "engine/Version.h"
#include "app/AutoplayCommand.h"
#include "app/GalaxyCommand.h"
#include "app/GenerateCommand.h"
#include "app/HostCommand.h"
#include "app/SaveInfoCommand.h"
#include "app/StandIns.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "render/DrawnWorld.h"

namespace Kelvarin::App {

namespace {

bool ParseCount(const std::string& text, std::uint64_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

void PrintHelp(std::ostream& out) {
  out << "vdn " << Engine::kVersion << "\n"
      << "A turn-based strategy game on a wrapping hex map of islands.\n\n"
      << "Usage: vdn [options] [command [arguments...]]\n\n"
      << "Options:\n"
      << "  --help           show this text\n"
      << "  --version        print the version\n"
      << "  --headless       run without a window (also when no display is available)\n"
      << "  --frames N       stop after N frames\n"
      << "  --screenshot F   draw off-screen (no display needed) and write the last\n"
      << "                   frame as a PNG file F (one frame unless --frames says)\n"
      << "  --data-dir DIR   keep saved games and logs in DIR (else $VDN_DATA_DIR,\n"
      << "                   else $XDG_DATA_HOME/vdn, else ~/.local/share/vdn)\n"
      << "  --assets-dir DIR read the game's rules, maps and texts from DIR (else\n"
      << "                   $VDN_ASSETS_DIR, else the installed share/vdn, else data/\n"
      << "                   beside the program or in the source tree it was built from)\n\n"
      << "Commands:\n";
  for (const Command& c : Commands()) out << "  " << c.name << std::string(17 - c.name.size(), ' ') << c.summary << "\n";
}

int RunGame(Context& ctx) {
  const Options& o = ctx.options;
  if (!o.commandArgs.empty()) {
    ctx.err << "vdn run: unexpected argument '" << o.commandArgs.front() << "'\n";
    return 2;
  }
  Engine::Folders folders = Engine::ResolveFolders(ctx.env, o.dataDir);
  // Saved games, the log and the device's lasting identifier live in the folders the
  // command line and environment chose, never in a default baked into the model.
  Game::Global::SetPersistentDataFolder(folders.data.string());
  Game::SetDeviceIdentifierFolder(folders.config);
  ctx.out << "vdn " << Engine::kVersion << "\n";

  Engine::Log log;
  std::unique_ptr<Engine::Backend> backend;
  Engine::OffscreenBackend* offscreen = nullptr;
  std::string why;
  if (o.screenshot) {
    auto b = Engine::OffscreenBackend::Create(log, 1280, 720, &why);
    if (!b) {
      ctx.err << "vdn: cannot draw off-screen for the screenshot: " << why << "\n";
      return 1;
    }
    offscreen = b.get();
    backend = std::move(b);
    ctx.out << "mode: off-screen\n";
  } else if (o.headless || NoDisplay(ctx.env)) {
    ctx.out << "mode: headless\n";
  } else if (auto b = Engine::WindowBackend::Create(log, {}, &why)) {
    backend = std::move(b);
    ctx.out << "mode: windowed\n";
  } else {
    ctx.out << "mode: headless (no window could be opened: " << why << ")\n";
  }
  ctx.out << "data folder: " << folders.data.string() << "\n"
          << "config folder: " << folders.config.string() << "\n"
          << "engine: scene objects, components, step routines, templates, scenes,\n"
          << "        random generator, preferences, secret store, text assets, log,\n"
          << "        meshes, textures, materials, cameras, drawing\n";

  // Each game draws a different stream; tests and `vdn generate` give their own seeds.
  Engine::EngineConfig config;
  config.backend = std::move(backend);
  config.log = &log;
  config.randomSeed = static_cast<std::int32_t>(
      std::chrono::system_clock::now().time_since_epoch().count() & 0x7fffffff);
  Engine::Engine engine(std::move(config));
  std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot();
  if (assets) engine.GetGraphics().SetAssets(Engine::Assets(*assets));
  // Until the game's scenes arrive, a drawing backend shows a generated Big world under
  // the map camera: drag to pan, wheel or pinch to zoom, tap a cell to mark it.
  std::unique_ptr<Hex::DrawnWorld> world;
  if (engine.GetBackend().Windowed() || offscreen) {
    if (!assets) {
      ctx.err << "vdn: no assets folder found (give --assets-dir DIR or set VDN_ASSETS_DIR)\n";
      return 1;
    }
    Hex::DrawnWorldOptions options;
    options.mapCamera = true;
    world = std::make_unique<Hex::DrawnWorld>(engine, *assets / "rules", options);
    ctx.out << "world: generated Big world, " << world->Grid().cellCountX << " x " << world->Grid().cellCountZ
            << " cells\n";
  }
  std::optional<std::uint64_t> frames = o.frames;
  if (o.screenshot && !frames) frames = 1;
  if (frames) {
    std::uint64_t ran = engine.Run(*frames);
    ctx.out << "ran " << ran << " frame(s), " << engine.Time().time << " s of game time\n";
    if (offscreen) {
      if (ran == 0 || !offscreen->SaveScreenshot(*o.screenshot)) {
        ctx.err << "vdn: could not write the screenshot " << *o.screenshot << "\n";
        return 1;
      }
      ctx.out << "screenshot: " << *o.screenshot << "\n";
    }
    return 0;
  }
  if (world) {
    engine.Run();
    return 0;
  }
  if (!engine.HasScene("MainMenu")) {
    ctx.out << "no menus in this build yet (--frames N runs the empty frame loop); "
               "a short game of computer players on the default world:\n";
    AutoplayOptions autoplay;
    autoplay.turns = 10;
    return RunAutoplay(autoplay, ctx.out, ctx.err);
  }
  engine.LoadScene("MainMenu");
  engine.Run();
  return 0;
}

}  // namespace

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"run", "start the game (the default)", RunGame},
      {"generate", "make a world headless and write it as a map file", GenerateCommand},
      {"autoplay", "play a whole game of computer players headless", AutoplayCommand},
      {"save-info", "show what a saved game holds (version, party, players, turn)", SaveInfoCommand},
      {"host", "run the LAN game host headless until SIGINT or SIGTERM", HostCommand},
      {"galaxy", "open the galaxy prototype over the shipped galaxy", GalaxyCommand},
  };
  return commands;
}

bool NoDisplay(const Engine::Environment& env) {
  return !env("DISPLAY") && !env("WAYLAND_DISPLAY");
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (!o.command.empty()) {
      o.commandArgs.push_back(arg);
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      o.command = arg;
      continue;
    }
    std::optional<std::string> inlineValue;
    if (auto eq = arg.find('='); eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    bool takesValue = arg == "--frames" || arg == "--data-dir" || arg == "--screenshot" ||
                      arg == "--assets-dir";
    if (inlineValue && !takesValue) {
      r.error = "option " + arg + " takes no value";
      return r;
    }
    if (arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--frames") {
      auto v = value();
      std::uint64_t n = 0;
      if (!v || !ParseCount(*v, n)) {
        r.error = "--frames needs a number of frames";
        return r;
      }
      o.frames = n;
    } else if (arg == "--data-dir") {
      auto v = value();
      if (!v || v->empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = *v;
    } else if (arg == "--screenshot") {
      auto v = value();
      if (!v || v->empty()) {
        r.error = "--screenshot needs a file";
        return r;
      }
      o.screenshot = *v;
    } else if (arg == "--assets-dir") {
      auto v = value();
      if (!v || v->empty()) {
        r.error = "--assets-dir needs a folder";
        return r;
      }
      o.assetsDir = *v;
    } else {
      r.error = "unknown option " + arg;
      return r;
    }
  }
  return r;
}

int Main(const std::vector<std::string>& args, const Engine::Environment& env, std::ostream& out,
         std::ostream& err) {
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    err << "vdn: " << parsed.error << " (see vdn --help)\n";
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    PrintHelp(out);
    return 0;
  }
  if (o.version) {
    out << "vdn " << Engine::kVersion << "\n";
    return 0;
  }
  std::string name = o.command.empty() ? "run" : o.command;
  std::optional<std::filesystem::path> given;
  if (o.assetsDir) given = std::filesystem::absolute(*o.assetsDir);
  std::optional<std::filesystem::path> assets = Engine::FindAssetsRoot(Engine::DefaultAssetsSearch(env, given));
  if (o.assetsDir && !assets) {
    err << "vdn: no assets folder " << *o.assetsDir << "\n";
    return 1;
  }
  Engine::SetAssetsRoot(assets);
  for (const Command& c : Commands()) {
    if (c.name != name) continue;
    Context ctx{o, env, out, err};
    const StandIns standIns;  // for the whole run: every command sees the same hooks
    try {
      return c.run(ctx);
    } catch (const std::exception& e) {
      err << "vdn " << name << ": " << e.what() << "\n";
      return 1;
    }
  }
  err << "vdn: unknown command '" << name << "' (see vdn --help)\n";
  return 2;
}

}  // namespace Kelvarin::App
