/*
 * Takes raw arguments to an exit code: they are split into the program's options and one command
 * with its own arguments, help and version are answered, the folders are set, and the command's
 * function is called through a table. Wrong usage gives 2 and a failure while starting or running
 * gives 1; otherwise the command's own result is returned. The folders are set before the command
 * runs so that it finds them ready. Starting the game itself is just another entry in the table,
 * taken when no command is named.
 */
#include "app/Cli.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ostream>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/Version.h"
#include "app/AutoplayCommand.h"
#include "app/GalaxyCommand.h"
#include "app/ModeliseCommand.h"
#include "app/Program.h"
#include "app/GenerateCommand.h"
#include "app/HostCommand.h"
#include "app/SaveInfoCommand.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "ui/menus/UIMainMenu.h"

namespace Kelvarin::App {

namespace {

// The whole text must be one decimal number: "12x" fails because parsing stops at the x, and a
// value beyond 64 bits fails through the error code. out may already have been written when the
// result is false, so use it only on success.
bool ParseCount(const std::string& text, std::uint64_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

void PrintHelp(std::ostream& out) {
  out << "vdn " << Engine::kVersion << "\n"
      << "A turn-based strategy game on a wrapping hex map of islands.\n\n"
      << "Usage: vdn [options] [command [arguments...]]\n"
      << "Options may also follow the command; vdn COMMAND --help explains one command.\n\n"
      << "Options:\n"
      << "  --help           show this text\n"
      << "  --version        print the version\n"
      << "  --headless       run without a window (also when no display is available)\n"
      << "  --frames N       stop after N frames, N from 1 (run, galaxy)\n"
      << "  --screenshot F   draw off-screen (no display needed) and write the last\n"
      << "                   frame as a PNG file F (one frame unless --frames says;\n"
      << "                   with autoplay, the busiest part of the map after the game)\n"
      << "  --data-dir DIR   keep saved games, autosaves and maps in DIR (else\n"
      << "                   $VDN_DATA_DIR, else $XDG_DATA_HOME/vdn, else\n"
      << "                   ~/.local/share/vdn); the log goes to standard error\n"
      << "  --assets-dir DIR read the game's rules, maps and texts from DIR (else\n"
      << "                   $VDN_ASSETS_DIR, else the installed share/vdn, else data/\n"
      << "                   beside the program or in the source tree it was built from)\n\n"
      << "Commands:\n";
  // Pads names to a column of 17, so "autoplay" gets 9 spaces. The subtraction is unsigned: a
  // command name longer than 17 characters would wrap to a huge count, and one of exactly 17 would
  // touch its summary.
  for (const Command& c : Commands()) out << "  " << c.name << std::string(17 - c.name.size(), ' ') << c.summary << "\n";
}

// Runs in one of three ways: a screenshot without --frames waits for the menu and draws two more
// frames, a run without window or frame count reports the menu and ends, and anything else runs
// the engine for the given frames or without a limit.
int RunGame(Context& ctx) {
  const Options& o = ctx.options;
  // Options the program does not know also arrive here when they follow the name, so "vdn run
  // --foo" is refused with "--foo" as the unexpected argument.
  if (!o.commandArgs.empty()) {
    ctx.err << "vdn run: unexpected argument '" << o.commandArgs.front() << "'\n";
    return 2;
  }
  std::unique_ptr<Program> program = Program::Start(ctx);
  if (!program) return 1;
  Engine::Engine& engine = program->GetEngine();
  Engine::OffscreenBackend* offscreen = program->Offscreen();

  std::optional<std::uint64_t> frames = o.frames;
  auto menuStarted = [&] { return program->MenuStarted(); };
  if (o.screenshot && !frames) {
    // The picture of the menu once it stands: its screens open in the first frame and are
    // drawn from the next.
    engine.RunUntil(menuStarted, 100);
    // Having a count also keeps the next branch from ending the run before the picture is written,
    // as drawing off-screen opens no window either.
    frames = 2;
  }
  if (!frames && !engine.GetBackend().Windowed()) {
    // Headless, the menu starts up and says what it offers; nobody could press a button.
    engine.RunUntil(menuStarted, 100);
    // The wait above can end without the menu having come up, so the instance is checked before
    // its text is read.
    if (!UI::UIMainMenu::Instance()) {
      ctx.err << "vdn: the main menu did not open\n";
      return 1;
    }
    ctx.out << "main menu: New game, Continue, Load a game, Join a LAN game, Play online, Map editor, Settings, Quit\n"
            << "continue: " << UI::UIMainMenu::Instance()->AutoSaveText() << "\n";
    return 0;
  }
  // Zero stands for no limit, which is why the parser refuses --frames 0.
  const std::uint64_t ran = engine.Run(frames.value_or(0));
  if (frames) ctx.out << "ran " << ran << " frame(s), " << engine.Time().time << " s of game time\n";
  // With no frame run there is no picture to save, so that counts as a failure too. The file name
  // is read without a check: an off-screen backend must exist only when --screenshot was given.
  if (offscreen) {
    if (ran == 0 || !offscreen->SaveScreenshot(*o.screenshot)) {
      ctx.err << "vdn: could not write the screenshot " << *o.screenshot << "\n";
      return 1;
    }
    ctx.out << "screenshot: " << *o.screenshot << "\n";
  }
  return 0;
}

}  // namespace

// The table is built on the first call and the same vector is returned from then on, so iterators
// and references into it stay valid, and begin() and end() from separate calls belong together.
// Help lists the commands in this order; a new entry needs a name, a summary, a function and the
// usage text shown by its --help.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"run", "start the game (the default)", RunGame,
       "Usage: vdn [options] [run]\n\n"
       "Starts the game on its main menu (New game, Continue, Load a game, Join a LAN\n"
       "game, Play online, Map editor, Settings, Quit); headless\n"
       "it prints what the menu offers and ends, or runs --frames N frames.\n"
       "The program's options (vdn --help) go before or after the name:\n"
       "--headless, --frames N, --screenshot F, --data-dir DIR, --assets-dir DIR.\n"},
      {"generate", "make a world headless and write it as a map file", GenerateCommand,
       "Usage: vdn generate [--seed N] [--size NAME] [--type NAME] [--climate NAME] [--out FILE.vdnm]\n\n"
       "  --seed N        world seed, 1 to 2147483646 (default 1)\n"
       "  --size NAME     VerySmall, Small, Medium, Big, Custom (default Small)\n"
       "  --type NAME     Random, Continents, Fractal, SeaInCenter, Europe, Earth, Water\n"
       "                  (default Random)\n"
       "  --climate NAME  Barren, Normal, Wet, Random (default Normal); Random draws the\n"
       "                  share of each biome from the seed\n"
       "  --out FILE      write the world as a map file (default: report only)\n"},
      {"autoplay", "play a whole game of computer players headless", AutoplayCommand,
       "Usage: vdn autoplay [--seed N] [--players K] [--turns T] [--size NAME] [--type NAME]\n"
       "                    [--save FILE] [--stats FILE]\n"
       "       vdn autoplay --load FILE [--seed N] [--turns T] [--save FILE] [--stats FILE]\n\n"
       "  --seed N        1 to 2147483646 (default 1)\n"
       "  --players K     computer players, 1 to 12 (default 4), and the barbarians\n"
       "  --turns T       turns to play, 1 to 100000 (default 20)\n"
       "  --size NAME     VerySmall, Small, Medium, Big, Custom (default Small)\n"
       "  --type NAME     Random, Continents, Fractal, SeaInCenter, Europe, Earth\n"
       "                  (default Continents)\n"
       "  --save FILE     write the game as a saved game at the end\n"
       "  --stats FILE    write one JSON line of figures per turn\n"
       "  --load FILE     continue a saved game; it gives the players and the world\n"
       "Autosaves go to the data folder (--data-dir DIR).\n"},
      {"save-info", "show what a saved game holds (version, party, players, turn)", SaveInfoCommand,
       "Usage: vdn save-info FILE\n\n"
       "Prints the version, party, mode, turn, grid and players of the saved game FILE;\n"
       "exits 1 with \"Error: ...\" for a damaged, newer or other kind of file.\n"},
      {"host", "run the LAN game host headless until SIGINT or SIGTERM", HostCommand,
       "Usage: vdn host [--port N] [--no-announce]\n\n"
       "  --port N        port to listen on, 0 to 65535; 0 picks a free one (default 42495)\n"
       "  --no-announce   do not announce the host on the network; join by address only\n"},
      {"galaxy", "open the galaxy prototype over the shipped galaxy", GalaxyCommand,
       "Usage: vdn [--headless] [--frames N] [--screenshot F] galaxy\n\n"
       "Opens the galaxy over data/galaxy in a window, or off-screen with --screenshot F,\n"
       "or headless, where it loads and prints a summary. It asks the space-layer service\n"
       "at 127.0.0.1:7636 for its player and says so when none runs.\n"},
      {"modelise", "draw the rules' unit, city and resource models into pictures for icons", ModeliseCommand,
       "Usage: vdn modelise FOLDER\n\n"
       "Draws every unit type, every city stage of every era and every map resource that\n"
       "has a model off-screen, one at a time, and writes one PNG of each into FOLDER:\n"
       "<unit type>.png, <era>_<stage size>.png, <resource>_<yyyyMMdd-HHmmss>.png.\n"},
  };
  return commands;
}

// Looks only at the two variables and opens no connection, so a display that is named but does not
// answer still counts as present.
bool NoDisplay(const Engine::Environment& env) {
  return !env("DISPLAY") && !env("WAYLAND_DISPLAY");
}

// The first argument without "--" names the command, and later ones are its own. "--frames 5
// autoplay --seed=7 --headless" gives frames 5, the command autoplay with the single argument
// "--seed=7", and headless. Parsing stops at the first error, with the options filled only up to
// there.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // The program's options may come before or after the command name; every other
  // argument after it is the command's own.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Only a leading "--" makes an option, so "-h" is taken as a command name or argument. A value
    // such as the 7 in "autoplay --seed 7" also passes through here and keeps its place behind
    // "--seed".
    if (arg.rfind("--", 0) != 0) {
      if (o.command.empty())
        o.command = arg;
      else
        o.commandArgs.push_back(arg);
      continue;
    }
    std::optional<std::string> inlineValue;
    std::string name = arg;
    // Splits at the first '=' only, so "--data-dir=a=b" names the folder "a=b". "--data-dir="
    // gives an empty value, which is not the same as none and is refused further down.
    if (auto eq = arg.find('='); eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      name = arg.substr(0, eq);
    }
    const bool takesValue = name == "--frames" || name == "--data-dir" || name == "--screenshot" ||
                            name == "--assets-dir";
    const bool programOption = takesValue || name == "--help" || name == "--version" || name == "--headless";
    // The argument is handed on whole, with its "=value", for the command to parse. Before a
    // command is named there is nobody to hand it to, and it ends as an unknown option.
    if (!programOption && !o.command.empty()) {
      o.commandArgs.push_back(arg);
      continue;
    }
    // Moves i past the argument it takes, so call it at most once per option. It takes the next
    // argument whatever it looks like: "--data-dir --headless" names a folder "--headless" and
    // does not set the flag.
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    // Without this, "--headless=no" would switch headless on.
    if (inlineValue && !takesValue) {
      r.error = "option " + name + " takes no value";
      return r;
    }
    if (name == "--help") {
      o.help = true;
    } else if (name == "--version") {
      o.version = true;
    } else if (name == "--headless") {
      o.headless = true;
    } else if (name == "--frames") {
      auto v = value();
      std::uint64_t n = 0;
      // No frame at all would be a loop that never ends.
      if (!v || !ParseCount(*v, n) || n == 0) {
        r.error = "--frames needs a number of frames from 1";
        return r;
      }
      o.frames = n;
    } else if (name == "--data-dir") {
      auto v = value();
      if (!v || v->empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = *v;
    } else if (name == "--screenshot") {
      auto v = value();
      if (!v || v->empty()) {
        r.error = "--screenshot needs a file";
        return r;
      }
      o.screenshot = *v;
    } else if (name == "--assets-dir") {
      auto v = value();
      if (!v || v->empty()) {
        r.error = "--assets-dir needs a folder";
        return r;
      }
      o.assetsDir = *v;
    } else {
      r.error = "unknown option " + name;
      return r;
    }
  }
  // Checked after the loop because the command may come after --version.
  if (o.version && (!o.command.empty() || !o.commandArgs.empty())) {
    r.error = "--version takes no argument, not '" + (o.command.empty() ? o.commandArgs.front() : o.command) + "'";
    return r;
  }
  return r;
}

namespace {
// Belongs to the whole process, not to one call of Main: it starts false and, once set, stays
// true.
bool processEndsAfterCommand = false;
}

void SetProcessEndsAfterCommand() { processEndsAfterCommand = true; }
bool ProcessEndsAfterCommand() { return processEndsAfterCommand; }

// All output and every environment lookup made in this function go through the parameters, so a
// caller can supply its own streams and variables.
int Main(const std::vector<std::string>& args, const Engine::Environment& env, std::ostream& out,
         std::ostream& err) {
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    err << "vdn: " << parsed.error << " (see vdn --help)\n";
    return 2;
  }
  const Options& o = parsed.options;
  // General help only when no command is named; with one, the answer waits until the name has been
  // looked up.
  if (o.help && o.command.empty()) {
    PrintHelp(out);
    return 0;
  }
  // Has to come before the default name is filled in, or --version alone would start the game.
  if (o.version) {
    out << "vdn " << Engine::kVersion << "\n";
    return 0;
  }
  std::string name = o.command.empty() ? "run" : o.command;
  const auto command = std::find_if(Commands().begin(), Commands().end(), [&](const Command& c) { return c.name == name; });
  if (command == Commands().end()) {
    err << "vdn: unknown command '" << name << "' (see vdn --help)\n";
    return 2;
  }
  // After the lookup, so "vdn nosuch --help" reports the unknown command, and before the check of
  // misplaced options, so "vdn generate --frames 3 --help" still explains generate.
  if (o.help) {
    out << command->usage;
    return 0;
  }
  // Drawing options belong to the commands that draw.
  const bool drawn = name == "run" || name == "galaxy";
  // Names the first option that does not fit, in this order. "autoplay --frames 5" is refused with
  // --frames, "host --headless" with --headless, while autoplay keeps --screenshot because it
  // draws a map after the game.
  const char* misplaced = !drawn && o.frames       ? "--frames"
                          : !drawn && name != "autoplay" && o.screenshot ? "--screenshot"
                          : !drawn && o.headless   ? "--headless"
                                                   : nullptr;
  if (misplaced) {
    err << "vdn " << name << ": " << misplaced << " belongs to vdn run and vdn galaxy\n";
    return 2;
  }
  // Saved games, autosaves, the log and the device's lasting identifier live in the
  // folders the command line and environment chose, whatever the command.
  const Engine::Folders folders = Engine::ResolveFolders(env, o.dataDir);
  Game::Global::SetPersistentDataFolder(folders.data.string());
  Game::SetDeviceIdentifierFolder(folders.config);
  // Stays empty without --assets-dir. A relative folder is resolved against the current directory
  // at this point, so a later change of directory does not move it.
  std::optional<std::filesystem::path> given;
  if (o.assetsDir) given = std::filesystem::absolute(*o.assetsDir);
  std::optional<std::filesystem::path> assets = Engine::FindAssetsRoot(Engine::DefaultAssetsSearch(env, given));
  // Only a folder asked for by name must exist. When the usual search finds nothing, the empty
  // result is passed on and the command still runs.
  if (o.assetsDir && !assets) {
    err << "vdn: no assets folder " << *o.assetsDir << "\n";
    return 1;
  }
  Engine::SetAssetsRoot(assets);
  Context ctx{o, env, out, err};
  // An exception derived from std::exception that leaves a command becomes a message under the
  // command's name and exit code 1, so commands may throw instead of reporting a failure
  // themselves.
  try {
    return command->run(ctx);
  } catch (const std::exception& e) {
    err << "vdn " << name << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace Kelvarin::App
