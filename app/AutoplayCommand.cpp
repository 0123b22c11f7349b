/*
 * Runs a whole game between computer players from the command line and reports each turn and the
 * final standing. AutoplayCommand turns the arguments into options, and RunAutoplay loads the
 * rules, builds the engine and the game, plays the turns and then writes what was asked for:
 * statistics, a screenshot, a saved game. Engine, game, drawing and statistics refer to one
 * another, so the order in which RunAutoplay declares them, and thus destroys them, matters.
 */
#include "app/AutoplayCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iomanip>

#include "app/AutoplayStats.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/RulesLoader.h"
#include "render/GameDrawing.h"
#include "world/HexWorld.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::App {

namespace {

constexpr int kMaxPlayers = 12;  // the civilizations and colours a party can hand out
constexpr int kMaxTurns = 100000;

// The whole text must be a number: "12x", an empty text and a value too large for the type all
// fail. The output may have been written even when the result is false.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && out >= low && out <= high;
}

}  // namespace

// Returns the error text, or nothing when all went well. Options read before an error stay in the
// result, and an option given twice keeps its last value.
std::optional<std::string> ParseAutoplayOptions(const std::vector<std::string>& args, AutoplayOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    static const char* const known[] = {"--seed", "--players", "--turns", "--size", "--type", "--save", "--load", "--stats"};
    // Tested before the value is looked for, so a mistyped last option is reported as unknown and
    // not as lacking a value.
    if (std::find(std::begin(known), std::end(known), arg) == std::end(known)) return "unknown option " + arg;
    if (i + 1 >= args.size()) return arg + " needs a value";
    // Takes the next argument as it stands and moves past it, even if it starts with dashes.
    const std::string& v = args[++i];
    long long n = 0;
    if (arg == "--seed") {
      if (!ParseInt(v, 1, 2147483646, n)) return "--seed needs a number from 1 to 2147483646";
      o.setup.seed = static_cast<std::uint32_t>(n);
    } else if (arg == "--players") {
      if (!ParseInt(v, 1, kMaxPlayers, n)) return "--players needs a number from 1 to " + std::to_string(kMaxPlayers);
      o.setup.players = static_cast<int>(n);
    } else if (arg == "--turns") {
      if (!ParseInt(v, 1, kMaxTurns, n)) return "--turns needs a number from 1 to " + std::to_string(kMaxTurns);
      o.turns = static_cast<int>(n);
    } else if (arg == "--size") {
      std::optional<Hex::HexWorldSizeEnum> s = ParseEnum<Hex::HexWorldSizeEnum>(v);
      if (!s) return "unknown size '" + v + "' (VerySmall, Small, Medium, Big, Custom)";
      o.setup.size = *s;
    } else if (arg == "--type") {
      std::optional<Hex::HexWorldTypeEnum> t = ParseEnum<Hex::HexWorldTypeEnum>(v);
      // Both are real names of the enum and would parse, so they have to be turned away by hand.
      if (!t || *t == Hex::HexWorldTypeEnum::Custom || *t == Hex::HexWorldTypeEnum::Load)
        return "unknown world type '" + v + "' (Random, Continents, Fractal, SeaInCenter, Europe, Earth)";
      if (*t == Hex::HexWorldTypeEnum::Water) return "a Water world has no land for the players' cities";
      o.setup.type = *t;
    } else if (arg == "--save") {
      if (v.empty()) return "--save needs a file name";
      o.save = v;
    } else if (arg == "--stats") {
      if (v.empty()) return "--stats needs a file name";
      o.stats = v;
    } else if (arg == "--load") {
      if (v.empty()) return "--load needs a file name";
      o.load = v;
    }
  }
  // Checked after the loop so that the order of the options does not matter. A seed may go with a
  // loaded game, which receives it.
  if (o.load)
    for (const std::string& arg : args)
      if (arg == "--players" || arg == "--size" || arg == "--type")
        return arg + " cannot go with --load: the saved game gives its players and world";
  return std::nullopt;
}

// Returns 0 on success and 1 on the first failure, with the reason on the error stream.
int RunAutoplay(const AutoplayOptions& o, std::ostream& out, std::ostream& err) {
  std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot();
  if (!assets) {
    err << "vdn autoplay: no assets folder found (give --assets-dir DIR or set VDN_ASSETS_DIR)\n";
    return 1;
  }
  std::shared_ptr<Game::GameData> rules = Game::InstallRules(*assets / "rules");

  Engine::Log log(Engine::Log::Silent{});
  std::vector<std::string> problems;
  // The log itself prints nothing; errors are gathered here and listed after the standing, so they
  // do not break up the turn lines.
  log.AddSink([&](Engine::LogLevel level, std::string_view m) {
    if (level == Engine::LogLevel::Error) problems.emplace_back(m);
  });
  Engine::EngineConfig config;
  config.log = &log;
  // A plain view of the backend, which the engine owns once it is moved into the configuration.
  // Being non-null also serves below as the sign that a screenshot was asked for.
  Engine::OffscreenBackend* offscreen = nullptr;
  if (o.screenshot) {
    std::string why;
    auto b = Engine::OffscreenBackend::Create(log, 1280, 720, &why);
    if (!b) {
      err << "vdn autoplay: cannot draw off-screen for the screenshot: " << why << "\n";
      return 1;
    }
    offscreen = b.get();
    config.backend = std::move(b);
  }
  // Built after the log it points to and before the game and drawing that use it, so it goes away
  // after them and before the log.
  Engine::Engine engine(std::move(config));
  // As in the game: the turns are played in work steps, whether frames are drawn or not.
  engine.SetWorkBudget(o.workBudget);
  if (offscreen) engine.GetGraphics().SetAssets(Engine::Assets(*assets));
  std::optional<Game::AutoplayGame> game;
  if (o.load)
    game.emplace(engine, rules, Game::AutoplayLoad{*o.load, o.setup.seed});
  else
    game.emplace(engine, rules, o.setup);
  // Nothing is drawn while the game plays: the camera comes after the last turn.
  std::optional<Game::GameDrawing> drawing;
  if (offscreen) drawing.emplace(engine, *rules);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  if (!game->Start()) {
    err << "vdn autoplay: the world did not start\n";
    return 1;
  }
  // A load can fail although Start succeeded, so the error text is asked for separately.
  if (std::string error = game->LoadError(); !error.empty()) {
    err << "vdn autoplay: " << error << "\n";
    return 1;
  }
  // Applies to new worlds only. With 8 players of whom 6 received units the run stops here with "6
  // of 8 placed"; barbarians are not counted.
  if (!o.load) {
    // A player with nothing to found a city with would only watch the others play.
    std::size_t placed = 0, players = 0;
    for (const auto& p : game->party->players) {
      if (!p || p->control == Game::PlayerControlEnum::Barbarian) continue;
      ++players;
      if (!p->units.empty()) ++placed;
    }
    if (placed < players) {
      err << "vdn autoplay: this world has no cell where a city can stand for every player (" << placed << " of "
          << players << " placed); try another seed, type or size, or fewer players\n";
      return 1;
    }
  }
  const double startSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  const Hex::HexWorldParam& param = game->party->worldParam;
  out << std::fixed << std::setprecision(3);
  if (o.load)
    out << "autoplay: " << *o.load << ", turn " << game->TurnNumber() << ", " << game->party->players.size()
        << " players, " << EnumName(param.worldType) << " world " << param.xSize << " x " << param.zSize
        << ", loaded in " << startSeconds << " s\n";
  else
    out << "autoplay: seed " << o.setup.seed << ", " << o.setup.players << " computer players"
        << (o.setup.barbarians ? " and the barbarians" : "") << ", " << EnumName(o.setup.type) << " world "
        << param.xSize << " x " << param.zSize << ", started in " << startSeconds << " s\n";
  double slowest = 0;
  int slowestTurn = 0;
  std::optional<AutoplayStats> stats;
  std::string statsLines;
  if (o.stats) {
    stats.emplace(*rules);
    // Taken once the world stands and before the first turn. Units made during the start do not
    // come through the hook set below, only those created afterwards.
    stats->Begin(*game->party);
    game->world->unitCreated = [&stats](const Game::Unit& unit) { stats->UnitCreated(unit); };
  }
  // The world outlives the statistics it reports to.
  struct Unhook {
    Game::HexWorld* world;
    ~Unhook() {
      if (world) world->unitCreated = nullptr;
    }
  } unhook{game->world};
  // Written whole at the end, also after a turn that did not end, so a report can read
  // the game up to where it stopped.
  const auto writeStats = [&]() {
    // Counts as success when no statistics were asked for, so callers need not test for that.
    if (!o.stats || Engine::WriteFileAtomic(*o.stats, statsLines)) return true;
    err << "vdn autoplay: Error: cannot write " << *o.stats << "\n";
    return false;
  };
  for (int t = 0; t < o.turns; ++t) {
    // Read before the turn is played, because playing it moves the number on.
    const int turn = game->TurnNumber();
    const auto t0 = Clock::now();
    // Nobody watches the map between the turns: the observer's pause is skipped (the
    // game played is the same; only frames go by in it).
    if (game->world) game->world->timeToWait = 0;
    if (!game->PlayTurn()) {
      err << "vdn autoplay: turn " << turn << " did not end\n";
      // The result is not needed: the run fails either way, and a write error prints its own
      // message.
      writeStats();
      return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Strictly greater, so of two equally slow turns the earlier one is named.
    if (seconds > slowest) {
      slowest = seconds;
      slowestTurn = turn;
    }
    if (stats) statsLines += stats->Turn(*game->party, turn) + "\n";
    out << "turn " << turn;
    for (const Game::PlayerFigures& f : game->Figures())
      out << " | " << f.name << ": cities " << f.cities << ", units " << f.units << ", gold " << f.gold
          << ", research " << f.research << " (" << f.technologies << " known), score " << f.score;
    out << " | time " << seconds << " s\n";
  }
  // Measured from before the start of the game, so it includes building or loading the world and
  // is more than the sum of the turn times.
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  out << "summary: " << o.turns << " turns in " << total << " s, slowest turn " << slowestTurn << " (" << slowest
      << " s)\n";
  std::vector<Game::PlayerFigures> figures = game->Figures();
  // Stable, so players with equal scores keep the order in which the game lists them.
  std::stable_sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  for (const Game::PlayerFigures& f : figures)
    out << "  " << f.name << ": score " << f.score << ", cities " << f.cities << ", units " << f.units
        << ", technologies " << f.technologies << ", gold " << f.gold << "\n";
  const std::size_t eliminated = game->party->removedPlayers.size();
  out << "  eliminated: " << eliminated << "\n";
  for (const std::string& m : problems) out << "logged: " << m << "\n";
  // Written before the screenshot and the save, so a failure in either does not cost the
  // statistics.
  if (!writeStats()) return 1;
  if (offscreen) {
    Hex::HexGrid* grid = Hex::HexGrid::Instance();
    const Hex::HexCell* cell = grid ? Game::BusiestCell(*grid, 3) : nullptr;
    if (!cell) {
      err << "vdn autoplay: the world has no map to draw\n";
      return 1;
    }
    // The drawing exists whenever the off-screen backend does, so it needs no test of its own.
    drawing->ShowCell(*grid, *cell, 1.0f);
    // The camera has only been placed so far; these frames produce the picture that is then saved.
    engine.RunFrames(2);
    if (!offscreen->SaveScreenshot(*o.screenshot)) {
      err << "vdn autoplay: could not write the screenshot " << *o.screenshot << "\n";
      return 1;
    }
    out << "screenshot: " << *o.screenshot << "\n";
  }
  // Comes last: if the statistics or the screenshot fail, the run ends before the game is saved.
  if (o.save) {
    try {
      game->world->SaveParty(*o.save);
    } catch (const std::exception& e) {
      err << "vdn autoplay: Error: " << e.what() << "\n";
      return 1;
    }
    out << "saved: " << *o.save << "\n";
  }
  return 0;
}

// Bad options end with 2, a failed run with 1, so a script can tell them apart.
int AutoplayCommand(Context& ctx) {
  AutoplayOptions o;
  if (auto error = ParseAutoplayOptions(ctx.options.commandArgs, o)) {
    ctx.err << "vdn autoplay: " << *error << "\n";
    return 2;
  }
  // The screenshot is an option of the whole program, not of this command, so it is copied over
  // after the parsing.
  o.screenshot = ctx.options.screenshot;
  return RunAutoplay(o, ctx.out, ctx.err);
}

}  // namespace Kelvarin::App
