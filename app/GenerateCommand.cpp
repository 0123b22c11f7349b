/*
 * Generates a world without a display and reports on it. The options are parsed, the rules
 * installed, an engine seeded from the world seed, and a Party with the world parameters published
 * through Game::Global before the generator runs. The summary is taken from the finished grid, the
 * islands are scanned after it, and the map file is written from those islands.
 */
#include "app/GenerateCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iomanip>
#include <memory>

#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "generator/HeadlessGeneration.h"
#include "generator/HexMapEditor.h"
#include "generator/MapFile.h"
#include "model/party/Party.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::App {

namespace {

// Leaves `out` untouched when the text names no entry.
template <class E>
bool ParseName(const std::string& text, E& out) {
  std::optional<E> v = ParseEnum<E>(text);
  if (!v) return false;
  out = *v;
  return true;
}

// Joins the entry names with commas for an error text; read from the enum's own table, the list
// follows it when entries change.
template <class E>
std::string Names() {
  std::string names;
  for (const auto& e : EnumTraits<E>::Entries()) names += (names.empty() ? "" : ", ") + std::string(e.name);
  return names;
}

}  // namespace

// Each option takes the next argument as its value, whatever it looks like: `--out --seed` takes
// --seed as the file name. An option given twice keeps the last value, and on an error the fields
// parsed before it stay changed.
std::optional<std::string> ParseGenerateOptions(const std::vector<std::string>& args, GenerateOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    static const char* const known[] = {"--seed", "--size", "--type", "--climate", "--out"};
    // Checked before the value is looked for, so a misspelt last option is reported as unknown,
    // not as lacking a value.
    if (std::find(std::begin(known), std::end(known), arg) == std::end(known))
      return "unknown option " + arg;
    if (i + 1 >= args.size()) return arg + " needs a value";
    const std::string& v = args[++i];
    if (arg == "--seed") {
      std::uint32_t seed = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
      // The number must use up the whole text: from_chars reads 12 from "12x", but stops before
      // the end, so it is refused. The upper limit lets the seed pass unchanged through the cast
      // to int32_t in RunGeneration.
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || seed == 0 || seed > 2147483646u)
        return "--seed needs a number from 1 to 2147483646";
      o.seed = seed;
    } else if (arg == "--size") {
      if (!ParseName(v, o.size)) return "unknown size '" + v + "' (" + Names<Hex::HexWorldSizeEnum>() + ")";
    } else if (arg == "--type") {
      // Custom and Load are names of the enum, so they parse and have to be turned away
      // separately.
      if (!ParseName(v, o.type) || o.type == Hex::HexWorldTypeEnum::Custom || o.type == Hex::HexWorldTypeEnum::Load)
        return "unknown world type '" + v + "' (Random, Continents, Fractal, SeaInCenter, Europe, Earth, Water)";
    } else if (arg == "--climate") {
      if (!ParseName(v, o.climate) || o.climate == Hex::HexWorldClimatEnum::Custom)
        return "unknown climate '" + v + "' (Barren, Normal, Wet, Random; a Custom climate's shares are set on "
               "the new-game screen)";
    } else if (arg == "--out") {
      if (v.empty()) return "--out needs a file name";
      o.out = Hex::ForceMapExtension(v);
    } else {
      return "unknown option " + arg;
    }
  }
  return std::nullopt;
}

int RunGeneration(const GenerateOptions& o, std::ostream& out, std::ostream& err, bool leaveWorldToProcessEnd) {
  std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot();
  if (!assets) {
    err << "vdn generate: no assets folder found (give --assets-dir DIR or set VDN_ASSETS_DIR)\n";
    return 1;
  }
  std::shared_ptr<Game::GameData> rules = Game::InstallRules(*assets / "rules");
  const Hex::HexWorldSize* size = rules->GetWorldSize(o.size);
  if (!size) {
    err << "vdn generate: the rules have no world size " << EnumName(o.size) << "\n";
    return 1;
  }

  Engine::Log log(Engine::Log::Silent{});
  std::vector<std::string> problems;
  // Errors are collected and listed at the end of the summary; a failed run returns before that
  // and shows only the generator's last error.
  log.AddSink([&](Engine::LogLevel level, std::string_view m) {
    if (level == Engine::LogLevel::Error) problems.emplace_back(m);
  });
  Engine::EngineConfig config;
  config.log = &log;
  auto engineOwned = std::make_unique<Engine::Engine>(std::move(config));
  Engine::Engine& engine = *engineOwned;
  engine.SetWorkBudget(Engine::Engine::kFrameWorkBudget);
  // Must come before the island counts and the random climate are drawn below, as both draw from
  // the engine's generator; reordering those draws would change the world a seed gives.
  engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(static_cast<std::int32_t>(o.seed)));

  auto party = std::make_shared<Game::Party>();
  Hex::HexWorldParam& p = party->worldParam;
  p.xSize = size->xSize;
  p.zSize = size->zSize;
  p.worldType = o.type;
  p.climat = o.climate;
  p.worldSeed = o.seed;
  p.resourceAmount = 25;
  p.SetNewGameIslandCounts(engine.Random(), rules->islandTypes);
  if (o.climate == Hex::HexWorldClimatEnum::Random) p.DrawRandomClimate(engine.Random());
  // HeadlessGeneration is given only the engine, so the world parameters have to be published here
  // before it is built and run.
  Game::Global::party = party;

  // Declared after `engineOwned`, so on an ordinary return it is destroyed first, while the engine
  // still exists.
  auto genOwned = std::make_unique<Hex::HeadlessGeneration>(engine);
  Hex::HeadlessGeneration& gen = *genOwned;
  const auto start = std::chrono::steady_clock::now();
  const bool finished = gen.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A run can finish and still have failed: a non-empty lastError counts as failure even when Run
  // returned true.
  if (!finished || !gen.generator->lastError.empty()) {
    err << "vdn generate: " << (finished ? gen.generator->lastError : "the generation did not finish") << "\n";
    Game::Global::party.reset();
    return 1;
  }

  // The summary describes the world as generated: the island scan that the map file
  // needs marks enclosed water as lake, so it runs afterwards.
  Hex::WorldSummary s = Hex::Summarize(*gen.grid);
  std::vector<Hex::HexIslandEditor> islands = Hex::ScanIslands(*gen.grid);
  out << "generated " << EnumName(o.type) << " world " << p.xSize << " x " << p.zSize << ", climate "
      << EnumName(o.climate) << ", seed " << o.seed << " in " << std::fixed << std::setprecision(3) << seconds
      << " s (" << gen.frames << " frames)\n";
  out << "islands: " << islands.size() << "\n";
  out << "rivers: " << s.rivers << " (" << s.riverCells << " cells)\n";
  out << "resources: " << s.resources << "\n";
  out << "cells by biome:";
  // The index is the biome's enum value; biomes without cells are left out.
  for (std::size_t b = 0; b < s.biomeCells.size(); ++b)
    if (s.biomeCells[b] > 0)
      out << " " << EnumName(static_cast<Hex::HexBiomeEnum>(b)) << " " << s.biomeCells[b];
  out << "\n";
  for (const std::string& m : problems) out << "logged: " << m << "\n";
  int status = 0;
  if (o.out) {
    // A failed write only changes the status: the summary is already printed, and the clean-up
    // below still runs.
    try {
      Hex::HexMapEditor::SaveMapInFile(*o.out, islands);
      out << "map written to " << *o.out << "\n";
    } catch (const std::exception& e) {
      err << "vdn generate: Error: " << e.what() << "\n";
      status = 1;
    }
  }
  Game::Global::party.reset();
  if (leaveWorldToProcessEnd) {
    // Still reachable from here, so a leak checker does not count it as lost.
    [[maybe_unused]] static Engine::Engine* leftToProcessEnd = nullptr;
    leftToProcessEnd = engineOwned.release();
    [[maybe_unused]] static Hex::HeadlessGeneration* generationLeft = nullptr;
    generationLeft = genOwned.release();  // its objects belong to the engine
  }
  return status;
}

// A bad option returns 2 before any rules are loaded.
int GenerateCommand(Context& ctx) {
  GenerateOptions o;
  if (auto error = ParseGenerateOptions(ctx.options.commandArgs, o)) {
    ctx.err << "vdn generate: " << *error << "\n";
    return 2;
  }
  return RunGeneration(o, ctx.out, ctx.err, ProcessEndsAfterCommand());
}

}  // namespace Kelvarin::App
