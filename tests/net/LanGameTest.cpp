// A whole Lan game over loopback: the LAN host in this process and two devices, each a
// process of its own (this test binary again, running LanDevice.PlaysItsSeat), that join
// through the lobby, hand the saved game over, and play their human seats with the
// computer players' strategy. After every hand-over of the turn both devices write what
// their world holds; the two must agree. One device then drops; the other must see it and
// the host must go on serving.
#include <gtest/gtest.h>

#include <iostream>
#include <mutex>
#include <optional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ai/CombatSystem.h"
#include "ai/Offers.h"
#include "ai/UnitTurn.h"
#include "codec/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/units/Unit.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "net/VDNServer.h"
#include "render/UITerritories.h"
#include "tests/net/HostTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "world/HexWorld.h"
#include "world/NetReplay.h"
#include "world/UIEndOfTurn.h"
#include "world/WorldScene.h"
#include "tests/engine/TempDir.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Net {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kCreatorId = 1;
constexpr int kJoinerId = 2;
const char* const kCreatorDevice = "device-creator";
const char* const kJoinerDevice = "device-joiner";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// What both devices must hold alike: every player's treasury and research, and its
// units and cities where they stand.
std::string Digest(const Game::Party& party) {
  std::ostringstream o;
  for (const auto& p : party.players) {
    if (!p) continue;
    o << "player " << p->id << '/' << p->deviceId << " gold " << p->gold << " techs " << p->technologies.size()
      << " research " << (p->currentResearch ? static_cast<int>(p->currentResearch->type) : -1) << " points "
      << p->searchPoints << '\n';
    std::vector<std::string> units;
    for (const auto& h : p->units)
      if (const Game::Unit* u = h.Get()) {
        std::ostringstream l;
        const Hex::HexCell* c = u->Location();
        l << "  unit " << u->id << " type " << (u->type ? static_cast<int>(u->type->type) : -1) << " at "
          << (c ? c->xPos : -1) << ';' << (c ? c->zPos : -1) << " hp " << u->CurrentHitPoints() << '/'
          << u->HitPoints();
        units.push_back(l.str());
      }
    std::sort(units.begin(), units.end());
    for (const auto& l : units) o << l << '\n';
    std::vector<std::string> cities;
    for (const auto& h : p->cities)
      if (const Game::City* c = h.Get()) {
        std::ostringstream l;
        const Hex::HexCell* at = c->location.Get();
        l << "  city " << c->id << " at " << (at ? at->xPos : -1) << ';' << (at ? at->zPos : -1) << " size "
          << c->size;
        cities.push_back(l.str());
      }
    std::sort(cities.begin(), cities.end());
    for (const auto& l : cities) o << l << '\n';
  }
  return o.str();
}

// The connected-players strip as far as a headless device needs it: it lifts the
// network start's input lock once everyone plays and the first turn is the user's, and
// notes a player gone.
struct Strip : Game::NetworkPanelsSlot {
  Engine::Registration registration = Register(*this);
  bool started = false;
  bool sawPlayerGone = false;
  bool disconnected = false;
  void RefreshStatus() override {
    const Game::Party* party = Game::Global::party.get();
    Game::HexWorld* world = Game::HexWorld::Instance();
    if (!party || !world || !world->isStarted) return;
    bool allPlaying = true;
    for (const auto& p : party->players) {
      if (!p || p->control == Game::PlayerControlEnum::Barbarian) continue;
      if (p->deviceId == kCreatorDevice || p->deviceId == kJoinerDevice) {
        if (p->status == Game::PlayerStatusEnum::None && started) sawPlayerGone = true;
        if (p->status != Game::PlayerStatusEnum::Playing) allPlaying = false;
      }
    }
    if (!started && allPlaying && party->playerTurn == party->userPlayer) {
      started = true;
      world->isEndOfTurn = false;
    }
  }
  void ShowDisconnection(const std::string&, std::function<void()>) override { disconnected = true; }
};

// The scene's subscription drops every earlier subscriber of the client, and what arrives
// while the world still loads waits for it in the main-thread queue: a counter of what
// was received subscribes right after the scene, or it misses what came during the load.
class CountingSession : public NetworkSession {
 public:
  using NetworkSession::NetworkSession;
  std::function<void()> subscribed;
  void InitNetwork(bool loadingSavedGame) override {
    NetworkSession::InitNetwork(loadingSavedGame);
    if (subscribed) subscribed();
  }
};

// One device: its own engine, game scene, protocol client and network session.
class Device {
 public:
  Device(bool creator, int port, fs::path dir, int turns)
      : creator_(creator), port_(port), dir_(std::move(dir)), turns_(turns), engine_(Config(log_)) {
    Game::Global::tempFolder = (dir_ / "temp").string();
    Game::Global::savedGameFolder = (dir_ / "saved").string();
    fs::create_directories(Game::Global::tempFolder);
    fs::create_directories(Game::Global::savedGameFolder);
    rules_ = Game::LoadGameData(fs::path(VDN_SOURCE_DIR) / "data" / "rules");
    Game::GameData::Install(rules_);
    engine_.CreateObject("Dispatcher").AddComponent<Utils::MainThreadDispatcher>();
    digests_.open(dir_ / "digests.txt");
    session_.subscribed = [this] {
      client_.CombatEngaged.Subscribe([this](int, const PlayerRef&, int, int, const PlayerRef&, const Record&) {
        ++combats_;
      });
    };
    out_.open(dir_ / "result.txt");
  }

  int Run() {
    auto party = std::make_shared<Game::Party>();
    party->mode = Game::PartyModeEnum::Lan;
    auto me = std::make_shared<Game::Player>();
    me->id = creator_ ? kCreatorId : kJoinerId;
    me->deviceId = creator_ ? kCreatorDevice : kJoinerDevice;
    me->name = creator_ ? "Creator" : "Joiner";
    party->players.push_back(me);
    party->userPlayer = me;
    if (creator_) party->creator = me;
    party->numHumans = 2;  // the host seats two humans
    Game::Global::party = party;

    std::atomic<bool> initialized = false, created = false, joined = false;
    std::mutex lock;
    std::vector<std::string> partyIds;
    std::optional<std::string> savedGame;
    Record lobbyParty;
    // The read thread fills the locals above: whatever way this returns, it ends first.
    struct Hangup {
      VDNClient& client;
      ~Hangup() { client.Disconnect(); }
    } hangup{client_};
    client_.ClientInitialized.Subscribe([&] { initialized = true; });
    client_.PartyCreated.Subscribe([&] { created = true; });
    client_.GetPartiesReceived.Subscribe([&](const Records& r) {
      std::lock_guard g(lock);
      for (const Record& p : r)
        if (const Codec::JsonValue* id = p->Find("id")) partyIds.push_back(id->AsString());
    });
    client_.PartyJoined.Subscribe([&](const std::string&, bool ok, const std::string&) { joined = ok; });
    client_.PartyInfoReceived.Subscribe([&](const Record& r) {
      std::lock_guard g(lock);
      lobbyParty = r;
    });
    client_.SavedPartyReceived.Subscribe([&](const std::string& data) {
      std::lock_guard g(lock);
      savedGame = data;
    });
    if (!client_.Connect("127.0.0.1", port_)) return Fail("no connection to the host");
    client_.InitPlayer(*me);
    if (!Wait([&] { return initialized.load(); })) return Fail("not registered");

    if (creator_) {
      client_.CreateParty();
      if (!Wait([&] { return created.load(); })) return Fail("no party");
      // The joiner's seat shows in the party pushes.
      std::shared_ptr<Game::Player> other;
      if (!Wait([&] {
            std::lock_guard g(lock);
            if (!lobbyParty) return false;
            const std::shared_ptr<Game::Party> p = Game::Party::FromJson(*lobbyParty);
            for (const auto& pl : p->players)
              if (pl && pl->deviceId == kJoinerDevice) other = pl;
            return other != nullptr;
          }))
        return Fail("nobody joined");
      auto joiner = std::make_shared<Game::Player>();
      joiner->id = other->id;
      joiner->deviceId = other->deviceId;
      joiner->name = other->name;
      party->players.push_back(joiner);
      party->numAI = 1;
      party->noBarbarians = true;
      party->name = "Loopback";
      Hex::HexWorldParam& p = party->worldParam;
      // VDN_LAN_SIZE=Big measures the hand-over of a big world's saved game.
      const Hex::HexWorldSize* size = rules_->GetWorldSize(
          Env("VDN_LAN_SIZE") == "Big" ? Hex::HexWorldSizeEnum::Big : Hex::HexWorldSizeEnum::Small);
      p.xSize = size->xSize;
      p.zSize = size->zSize;
      p.worldType = Hex::HexWorldTypeEnum::Continents;
      p.climat = Hex::HexWorldClimatEnum::Normal;
      p.worldSeed = 7;
      p.resourceAmount = 25;
      p.useFogOfWar = true;
      p.SetNewGameIslandCounts(engine_.Random(), rules_->islandTypes);
      client_.StartParty();
      // The scene's start-up subscribes it to the client (dropping the lobby's).
      world_ = &BuildScene();
      if (!Wait([&] { return world_->isStarted; })) return Fail("no world");
      TapTheTurn();
      // The name of the game is asked at the end of a new network game's generation.
      world_->PartyNameEntered(UI::InputBoxResponseEnum::Ok, "Loopback");
    } else {
      if (!Wait([&] {
            client_.GetParties();
            std::this_thread::sleep_for(20ms);
            std::lock_guard g(lock);
            return !partyIds.empty();
          }))
        return Fail("no party listed");
      {
        std::lock_guard g(lock);
        client_.JoinParty(partyIds.front());
      }
      if (!Wait([&] { return joined.load(); })) return Fail("not joined");
      if (!Wait([&] {
            std::lock_guard g(lock);
            return savedGame.has_value();
          }, 120s))
        return Fail("no saved game");
      const auto start = std::chrono::steady_clock::now();
      const std::string file = Game::Global::tempFolder + "/netparty.vdnn";
      {
        std::lock_guard g(lock);
        const Codec::Bytes bytes = Codec::DecodeBase64(*savedGame);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
      }
      auto creator = std::make_shared<Game::Player>();
      creator->id = kCreatorId;
      creator->deviceId = kCreatorDevice;
      party->creator = creator;
      party->worldParam.worldType = Hex::HexWorldTypeEnum::Load;
      party->worldParam.worldMapFile = file;
      world_ = &BuildScene();
      if (!Wait([&] { return world_->isStarted; })) return Fail("saved game not loaded");
      TapTheTurn();
      out_ << "saved-game-bytes " << savedGame->size() << '\n' << "handover-ms "
           << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
           << '\n';
      client_.SetStatus(Game::PlayerStatusEnum::Playing);
    }

    // From here the seat is the computer players' to play on this device.
    const std::shared_ptr<Game::Player> user = Game::Global::party->userPlayer;
    user->control = Game::PlayerControlEnum::AI;
    bool fought = false;
    const Engine::Handle<Game::HexWorld> world(world_);
    const auto deadline = std::chrono::steady_clock::now() + 900s;
    while (std::chrono::steady_clock::now() < deadline && world) {
      engine_.Frame();
      WatchOutlines(*user);
      if (creatorTurns_ > turns_) break;
      AnswerOffers(*user);
      Game::UIEndOfTurn* button = world->uiEndOfTurn.Get();
      const Game::CombatSystem* combat = Game::CombatSystem::Instance();
      const Game::Party* now = Game::Global::party.get();
      if (!button || !now || world->isEndOfTurn || now->playerTurn != user || (combat && combat->isAttacking) ||
          Utils::MainThreadDispatcher::QueuedCount() > 0)
        continue;
      if (creator_ && !fought) {
        fought = true;
        if (!Fight(*user)) return Fail("no fight could be set up");
        continue;
      }
      if (!seatPlayed_) {
        PlaySeat(user);
        continue;
      }
      seatPlayed_ = false;
      pressedAt_ = std::chrono::steady_clock::now().time_since_epoch().count();
      button->DoEndOfTurn();
    }
    if (creatorTurns_ <= turns_) return Fail("the game stopped after " + std::to_string(creatorTurns_) + " turns");
    out_ << "turns " << turns_ << '\n' << "combats-replayed " << combats_.load() << '\n';
    int late = 0;
    for (const auto& [id, r] : received_)
      if (r.outlinedAfter < 0 || r.outlinedAfter > kOutlineFrames) {
        ++late;
        out_ << "city-not-outlined " << id << " after " << r.outlinedAfter << '\n';
      }
    out_ << "cities-received " << received_.size() << '\n' << "cities-outlined-late " << late << '\n';
    {
      std::lock_guard g(handOverLock_);
      std::sort(handOverNs_.begin(), handOverNs_.end());
      if (!handOverNs_.empty())
        out_ << "turn-handover-median-ms " << handOverNs_[handOverNs_.size() / 2] / 1000000.0 << '\n';
    }
    if (!creator_) {
      out_ << "done\n";
      out_.flush();
      client_.Disconnect();
      return 0;
    }
    // The other device goes; this one must be told.
    const bool seen = Wait([&] { return strip_.sawPlayerGone; }, 30s);
    out_ << (seen ? "saw-player-gone\n" : "did-not-see-player-gone\n") << "done\n";
    out_.flush();
    client_.Disconnect();
    return 0;
  }

 private:
  static Engine::EngineConfig Config(Engine::Log& log) {
    Engine::EngineConfig c;
    c.log = &log;
    return c;
  }
  // The world scene as the drawn program builds it as far as outlines go: the
  // territories before the world, whose start-up builds their graph.
  Game::HexWorld& BuildScene() {
    engine_.CreateObject("Territories").AddComponent<Hex::UITerritories>();
    return Game::BuildWorldScene(engine_);
  }

  // Each city of another device's players, from the frame it is first here: it must
  // have its territory outline within a few frames, without a reload.
  static constexpr int kOutlineFrames = 3;
  struct Received {
    int seenAt = 0;
    int outlinedAfter = -1;  // frames until it had its outline; -1 while it has none
  };
  void WatchOutlines(const Game::Player& user) {
    ++frames_;
    const Game::Party* party = Game::Global::party.get();
    const Hex::UITerritories* territories = Hex::UITerritories::Instance();
    if (!party) return;
    for (const auto& p : party->players) {
      if (!p || p->deviceId == user.deviceId) continue;
      for (const auto& h : p->cities) {
        const Game::City* city = h.Get();
        if (!city) continue;
        Received& r = received_.try_emplace(city->id, Received{frames_}).first->second;
        if (r.outlinedAfter >= 0 || !territories) continue;
        if (const auto outlines = territories->CityOutlines(city->id); outlines && !outlines->empty())
          r.outlinedAfter = frames_ - r.seenAt;
      }
    }
  }

  int Fail(const std::string& why) {
    out_ << "failed " << why << '\n';
    out_.flush();
    return 1;
  }
  template <class P>
  bool Wait(P&& done, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      engine_.Frame();
    }
    return done();
  }

  // Every hand-over of the turn: what the world holds once everything sent before it has
  // been applied, written before the hand-over itself.
  void TapTheTurn() {
    client_.EndOfTurnReceived.Reset();
    client_.EndOfTurnReceived.Subscribe([this](int playerId, const std::string& device) {
      // From the press of the button (the save, its Base64 and the host's answer) to
      // the host naming the next player.
      if (const auto pressed = pressedAt_.exchange(0)) {
        std::lock_guard g(handOverLock_);
        handOverNs_.push_back(std::chrono::steady_clock::now().time_since_epoch().count() - pressed);
      }
      Utils::MainThreadDispatcher::Enqueue(std::function<void()>([this, device] {
        if (const Game::Party* party = Game::Global::party.get())
          digests_ << "== " << ++handOvers_ << '\n' << Digest(*party) << std::flush;
        if (device == kCreatorDevice) ++creatorTurns_;
      }));
      Utils::MainThreadDispatcher::Enqueue([playerId, device]() -> Engine::Routine {
        return Game::NetReplay::Replay([=] { return Game::NetReplay::EndOfTurn(playerId, device); }, nullptr);
      });
    });
  }

  // The units of the seat take the computer players' decisions. Their unit routine
  // leaves the user's units to the user, so the seat is lent to an observer meanwhile;
  // the main-thread queue is held back so that no echo of this device's own commands is
  // applied while the seat is lent.
  void PlaySeat(const std::shared_ptr<Game::Player>& user) {
    Game::Party* party = Game::Global::party.get();
    Utils::MainThreadDispatcher* dispatcher = &Utils::MainThreadDispatcher::Instance();
    if (!party || dispatcher->IsRunning()) return;
    dispatcher->SetEnabled(false);
    const auto observer = std::make_shared<Game::Player>();
    party->userPlayer = observer;
    Engine::RoutineHandle routine = world_->StartRoutine(PlayUnits(user->units), "PlaySeat");
    Wait([&] { return !routine.IsRunning(); }, 600s);
    party->userPlayer = user;
    dispatcher->SetEnabled(true);
    seatPlayed_ = true;
  }

  // The units in turn; the list is the routine's own copy.
  static Engine::Routine PlayUnits(std::vector<Engine::Handle<Game::Unit>> units) {
    for (const auto& h : units)
      if (h) co_await AI::DoEndOfTurn(h);
  }

  // The seat's negotiation window, played by the computer players' strategy.
  void AnswerOffers(Game::Player& user) {
    auto& shown = world_->shownPropositions;
    for (auto it = shown.begin(); it != shown.end();) {
      Game::DiplomacyProposition& p = **it;
      if (p.toPlayer.get() == &user && !p.isAccepted) {
        AI::ReceiveDiplomacyProposition(user, p);
        client_.SendDiplomacyResult(p);
      } else if (p.fromPlayer.get() == &user && p.isAccepted) {
        client_.SendDiplomacyEnd();
      }
      it = shown.erase(it);
    }
  }

  // A warrior of the user's, placed next to a unit of the other device's player, attacks
  // it: the fight is drawn here and replayed there.
  bool Fight(Game::Player& user) {
    const Game::Party* party = Game::Global::party.get();
    Hex::HexGrid* grid = Hex::HexGrid::Instance();
    Game::CombatSystem* combat = Game::CombatSystem::Instance();
    const Game::UnitType* warrior = rules_->GetUnitType(Game::UnitTypeEnum::Warrior);
    if (!party || !grid || !combat || !warrior) return false;
    for (const auto& p : party->players) {
      if (!p || p->deviceId != kJoinerDevice) continue;
      for (const auto& h : p->units) {
        Game::Unit* target = h.Get();
        // The settler is left to found the seat's first city.
        if (!target || !target->Location() || (target->type && target->type->type == Game::UnitTypeEnum::Settler))
          continue;
        for (Hex::HexCell* cell : grid->GetCellsInRadius(target->Location(), 1)) {
          if (!cell || cell == target->Location() || cell->IsUnderwater() || !cell->units.empty() || cell->city)
            continue;
          Game::Unit* attacker = world_->PlaceUnit(*warrior, cell->xPos, cell->zPos, user, std::nullopt, false);
          if (!attacker) continue;
          combat->Attack(*attacker, *target, true);
          out_ << "fought " << attacker->id << " against " << target->id << '\n';
          return true;
        }
      }
    }
    return false;
  }

  bool creator_;
  int port_;
  fs::path dir_;
  int turns_;
  // Written by the client's read thread: declared before it, so they outlive it.
  std::atomic<long long> pressedAt_{0};
  std::atomic<int> combats_{0};
  std::mutex handOverLock_;
  std::vector<long long> handOverNs_;
  Engine::Log log_;
  Engine::Engine engine_;
  std::shared_ptr<Game::GameData> rules_;
  VDNClient client_;
  CountingSession session_{client_};
  Strip strip_;
  Game::HexWorld* world_ = nullptr;
  std::ofstream digests_;
  std::ofstream out_;
  int handOvers_ = 0;
  int creatorTurns_ = 0;
  bool seatPlayed_ = false;
  int frames_ = 0;
  std::map<int, Received> received_;
};

TEST(LanDevice, PlaysItsSeat) {
  const std::string role = Env("VDN_LAN_ROLE");
  if (role.empty()) GTEST_SKIP() << "run by LanGame.TwoDevicesPlayInStepThroughTheHost";
  Device device(role == "creator", std::stoi(Env("VDN_LAN_PORT")), Env("VDN_LAN_DIR"), std::stoi(Env("VDN_LAN_TURNS")));
  EXPECT_EQ(device.Run(), 0);
}

pid_t Spawn(const std::string& role, int port, const fs::path& dir, int turns) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("VDN_LAN_ROLE", role.c_str(), 1);
    setenv("VDN_LAN_PORT", std::to_string(port).c_str(), 1);
    setenv("VDN_LAN_DIR", dir.c_str(), 1);
    setenv("VDN_LAN_TURNS", std::to_string(turns).c_str(), 1);
    const std::string log = (dir / "log.txt").string();
    if (FILE* f = freopen(log.c_str(), "w", stdout)) (void)f;
    if (FILE* f = freopen(log.c_str(), "a", stderr)) (void)f;
    execl(self.c_str(), self.c_str(), "--gtest_filter=LanDevice.PlaysItsSeat", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// "== n" blocks of a device's digests file, by n.
std::map<int, std::string> Digests(const fs::path& file) {
  std::map<int, std::string> out;
  std::ifstream in(file);
  std::string line;
  int current = -1;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) current = std::stoi(line.substr(3));
    else if (current >= 0) out[current] += line + '\n';
  }
  return out;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Turns() {
  const std::string t = Env("VDN_LAN_GAME_TURNS");
  return t.empty() ? 30 : std::stoi(t);
}

// Both devices' seats played for `turns` turns through the host; each device's
// results, digests and log are in its folder under `root`.
struct Played {
  fs::path creatorDir, joinerDir;
  int creatorStatus = -1, joinerStatus = -1;
  std::string creatorOut, joinerOut;
};
Played Play(const VDNServer& host, const fs::path& root, int turns) {
  Played r;
  r.creatorDir = root / "creator";
  r.joinerDir = root / "joiner";
  fs::create_directories(r.creatorDir);
  fs::create_directories(r.joinerDir);
  const pid_t creator = Spawn("creator", host.Port(), r.creatorDir, turns);
  std::this_thread::sleep_for(300ms);  // the creator's party exists before the joiner lists
  const pid_t joiner = Spawn("joiner", host.Port(), r.joinerDir, turns);
  auto reap = [](pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  };
  r.joinerStatus = reap(joiner);
  r.creatorStatus = reap(creator);
  r.creatorOut = Slurp(r.creatorDir / "result.txt");
  r.joinerOut = Slurp(r.joinerDir / "result.txt");
  return r;
}

// The number after "key " in a device's results; -1 without the line.
int Figure(const std::string& out, const std::string& key) {
  const auto at = out.find(key + ' ');
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + key.size() + 1);
}

TEST(LanGame, TwoDevicesPlayInStepThroughTheHost) {
  if (!Env("VDN_LAN_ROLE").empty()) GTEST_SKIP();
  VDNServer host(&Testing::LoopbackOnly);
  ASSERT_TRUE(host.Start(0));
  Engine::Testing::TempDir temp;
  const fs::path root = temp.path;
  const int turns = Turns();
  const Played played = Play(host, root, turns);
  const fs::path& creatorDir = played.creatorDir;
  const fs::path& joinerDir = played.joinerDir;
  const std::string& creatorOut = played.creatorOut;
  const std::string& joinerOut = played.joinerOut;
  EXPECT_EQ(played.creatorStatus, 0) << creatorOut << Slurp(creatorDir / "log.txt");
  EXPECT_EQ(played.joinerStatus, 0) << joinerOut << Slurp(joinerDir / "log.txt");

  // After every hand-over both worlds hold the same.
  const auto a = Digests(creatorDir / "digests.txt");
  const auto b = Digests(joinerDir / "digests.txt");
  EXPECT_GE(std::min(a.size(), b.size()), static_cast<std::size_t>(turns * 3)) << "a hand-over a player";
  int compared = 0;
  for (const auto& [n, text] : a) {
    const auto other = b.find(n);
    if (other == b.end()) continue;
    ASSERT_EQ(text, other->second) << "after hand-over " << n;
    ++compared;
  }
  EXPECT_GE(compared, turns * 3);

  // The creator's fight was replayed on the joiner, with the same outcome (the digests
  // hold the hit points).
  EXPECT_NE(creatorOut.find("fought "), std::string::npos) << creatorOut;
  EXPECT_EQ(joinerOut.find("combats-replayed 0"), std::string::npos) << joinerOut;
  // The joiner's drop reached the creator, and the host still serves.
  EXPECT_NE(creatorOut.find("saw-player-gone"), std::string::npos) << creatorOut;
  EXPECT_TRUE(host.IsStarted());
  Testing::Device late(host.Port());
  ASSERT_TRUE(late.connected);
  late.Register(9, "Late", "device-late");
  std::cout << "creator:\n" << creatorOut << "joiner:\n" << joinerOut;
  host.Stop();
  if (!Env("VDN_LAN_KEEP").empty()) {
    std::cout << "kept in " << root << '\n';
    temp.path.clear();  // nothing for the folder's owner to remove
  }
}

// A city founded on one device is drawn with its territory outline on the other within
// a few frames of its arrival, without a reload: each device's territories watch the
// cities of the other device's players (the joiner's seat founds its first city in its
// first turn, the creator's and the computer player's theirs).
TEST(LanGame, ACityFoundedOnOneDeviceIsOutlinedOnTheOtherAtOnce) {
  if (!Env("VDN_LAN_ROLE").empty()) GTEST_SKIP();
  VDNServer host(&Testing::LoopbackOnly);
  ASSERT_TRUE(host.Start(0));
  Engine::Testing::TempDir temp;
  const Played played = Play(host, temp.path, 3);
  ASSERT_EQ(played.creatorStatus, 0) << played.creatorOut << Slurp(played.creatorDir / "log.txt");
  ASSERT_EQ(played.joinerStatus, 0) << played.joinerOut << Slurp(played.joinerDir / "log.txt");
  for (const std::string* out : {&played.creatorOut, &played.joinerOut}) {
    EXPECT_GE(Figure(*out, "cities-received"), 1) << *out;
    EXPECT_EQ(Figure(*out, "cities-outlined-late"), 0) << *out;
  }
  std::cout << "creator:\n" << played.creatorOut << "joiner:\n" << played.joinerOut;
  host.Stop();
}

}  // namespace
}  // namespace Kelvarin::Net
