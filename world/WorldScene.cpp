/*
 * Assembles the game scene's objects under one root and drives a computer-only party through it.
 * Each AutoplayGame constructor seeds the random generator, installs the rules, fills a party,
 * publishes it as Global::party and only then builds the scene, whose controller starts on its
 * first frame. Start and PlayTurn advance the engine until a flag or counter on the scene's
 * objects changes; Figures and LoadError read the results between those runs.
 */
#include "model/services/ViewRefresh.h"
#include "world/WorldScene.h"

#include <filesystem>
#include <optional>

#include "engine/Paths.h"
#include "world/AdvisorScene.h"

#include "ai/CombatSystem.h"
#include "engine/Random.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/City.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "world/HexWorld.h"
#include "world/Store.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "engine/Engine.h"

namespace Kelvarin::Game {

HexWorld& BuildWorldScene(Engine::Engine& engine) {
  Engine::Object& root = engine.CreateObject("World");
  HexWorld& world = root.AddComponent<HexWorld>();
  world.startOnFirstFrame = true;
  // Owned by the controller, so the registration lasts as long as the controller holds it.
  world.computerPlayers = std::make_unique<AI::ComputerPlayerRegistration>();
  engine.CreateObject("HexGrid", &root).AddComponent<Hex::HexGrid>();
  world.worldGenerator = &engine.CreateObject("HexWorldGenerator", &root).AddComponent<Hex::HexWorldGenerator>();
  world.combatSystem = &engine.CreateObject("CombatSystem", &root).AddComponent<CombatSystem>();
  world.uiEndOfTurn = &engine.CreateObject("UIEndOfTurn", &root).AddComponent<UIEndOfTurn>();
  engine.CreateObject("ViewRefresh", &root).AddComponent<ViewRefresh>();
  engine.CreateObject("Store", &root).AddComponent<WorldStore>();
  // The advisor's events: what a saved game records as shown.
  auto& advisor = engine.CreateObject("AdvisorData", &root).AddComponent<AdvisorDataComponent>();
  if (std::optional<std::filesystem::path> assets = Engine::ProcessAssetsRoot()) {
    const std::filesystem::path events = *assets / "rules" / "advisorEvents.json";
    std::error_code ec;
    // This overload reports a failed lookup as false instead of throwing, so an absent or
    // unreachable file just leaves the advisor without loaded events.
    if (std::filesystem::exists(events, ec)) advisor.Load(events);
  }
  return world;
}

void RegisterWorldScene(Engine::Engine& engine) {
  engine.RegisterScene("World", [](Engine::Engine& e) { BuildWorldScene(e); });
}

void AutoplayGame::CreateParty(std::shared_ptr<GameData> rules, std::uint32_t seed) {
  // Comes first because the new-game constructor draws from this generator for its island counts.
  // A seed above 2147483647 wraps to a negative value: 4294967295 becomes -1.
  engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(static_cast<std::int32_t>(seed)));
  GameData::Install(std::move(rules));
  party = std::make_shared<Party>();
  party->mode = PartyModeEnum::Standalone;
  party->onlyAI = true;
  auto observer = std::make_shared<Player>();
  observer->name = "Observer";
  observer->control = PlayerControlEnum::Human;
  observer->id = 1;
  party->userPlayer = observer;
  party->creator = observer;
}

AutoplayGame::AutoplayGame(Engine::Engine& e, std::shared_ptr<GameData> rules, AutoplaySetup setup) : engine(e) {
  // Passes a copy of the pointer, since the rules are still read below for the size and the island
  // types.
  CreateParty(rules, setup.seed);
  party->numAI = setup.players;
  party->numHumans = 0;
  party->noBarbarians = !setup.barbarians;
  Hex::HexWorldParam& p = party->worldParam;
  // Without rules, or with a size they don't list, the party keeps the world dimensions it was
  // created with.
  if (const Hex::HexWorldSize* size = rules ? rules->GetWorldSize(setup.size) : nullptr) {
    p.xSize = size->xSize;
    p.zSize = size->zSize;
  }
  p.worldType = setup.type;
  p.climat = Hex::HexWorldClimatEnum::Normal;
  p.worldSeed = setup.seed;
  p.resourceAmount = 25;
  p.useFogOfWar = true;
  p.SetNewGameIslandCounts(engine.Random(), rules ? rules->islandTypes : std::vector<Hex::HexIslandType>{});
  Global::party = party;
  world = &BuildWorldScene(engine);
}

AutoplayGame::AutoplayGame(Engine::Engine& e, std::shared_ptr<GameData> rules, AutoplayLoad load) : engine(e) {
  CreateParty(std::move(rules), load.seed);
  // What the file does not say is the new game's: the reader sets the rest.
  Hex::HexWorldParam& p = party->worldParam;
  p.worldType = Hex::HexWorldTypeEnum::Load;
  p.worldMapFile = std::move(load.file);
  p.worldSeed = load.seed;
  p.resourceAmount = 25;
  Global::party = party;
  world = &BuildWorldScene(engine);
}

AutoplayGame::~AutoplayGame() {
  // Replaced only while it is still this game's, so a party published later is left alone; a new
  // empty one keeps the pointer non-null.
  if (Global::party == party) Global::party = std::make_shared<Party>();
}

bool AutoplayGame::Start(std::uint64_t maxFrames) {
  const Engine::Handle<HexWorld> w(world);
  // A world destroyed during the wait also ends it, and the last test turns that case into false.
  return engine.RunUntil([&] { return !w || w->isStarted; }, maxFrames) && w;
}

bool AutoplayGame::PlayTurn(std::uint64_t maxFrames) {
  const Engine::Handle<HexWorld> w(world);
  UIEndOfTurn* button = w ? w->uiEndOfTurn.Get() : nullptr;
  if (!button) return false;
  const Engine::Handle<UIEndOfTurn> b(button);
  const int before = b->turnsEnded;
  const std::uint64_t start = engine.Time().frameCount;
  // If 3 turns had ended before, the wait stops once the counter reaches 4 or the button is gone.
  const bool done = engine.RunUntil([&] { return !b || b->turnsEnded > before; }, maxFrames);
  // Set even when the turn didn't finish; it then holds the frames spent waiting.
  framesLastTurn = engine.Time().frameCount - start;
  return done && b;
}

int AutoplayGame::TurnNumber() const { return party ? party->turnNumber : 0; }

std::string AutoplayGame::LoadError() const {
  const Engine::Handle<HexWorld> w(world);
  // The result is also empty when the world or its generator no longer exists.
  const Hex::HexWorldGenerator* gen = w ? w->worldGenerator.Get() : nullptr;
  return gen ? gen->lastError : std::string();
}

int AutoplayGame::Score(const Player& p) { return p.powerScore + p.researchScore + p.widerScore + p.biggerScore; }

std::vector<PlayerFigures> AutoplayGame::Figures() const {
  std::vector<PlayerFigures> out;
  if (!party) return out;
  for (const auto& p : party->players) {
    if (!p) continue;
    PlayerFigures f;
    f.name = p->control == PlayerControlEnum::Barbarian ? "Barbarians" : p->name;
    // Null entries don't count: a list of three with one null gives 2.
    for (const auto& c : p->cities) f.cities += c ? 1 : 0;
    for (const auto& u : p->units) f.units += u ? 1 : 0;
    f.gold = p->gold;
    f.technologies = static_cast<int>(p->technologies.size());
    f.research = p->currentResearch ? p->currentResearch->name : "-";
    f.score = Score(*p);
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace Kelvarin::Game
