// The program as `vdn run` starts it. It is heard: its drawn game opens the sound output
// (SDL's dummy driver here), and the menu's music, the game's playlist, a unit's move and
// a weapon's shot reach the mixer at the volumes the preferences stored. And its end is
// the application's quit: the chat and the network of this device close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/Cli.h"
#include "app/Program.h"
#include "ai/CombatSceneSlots.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/backend/MixerAudio.h"
#include "engine/backend/OffscreenBackend.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/units/Unit.h"
#include "model/units/UnitAnimation.h"
#include "net/NetworkSession.h"
#include "net/VDNChat.h"
#include "net/VDNClient.h"
#include "tests/net/ChatServiceStandIn.h"
#include "tests/engine/TempDir.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/SoundManager.h"
#include "ui/hud/UIWorldWindow.h"
#include "ui/menus/UIMainMenu.h"
#include "world/HexWorld.h"
#include "world/Orders.h"

namespace Kelvarin::App {
namespace {

// Rules and assets are read from the source tree, while everything a test writes goes to its
// temporary folder.
const std::filesystem::path kData = std::filesystem::path(VDN_SOURCE_DIR) / "data";

// The program started off-screen over folders of the test's own, whose preferences
// store the two volumes.
struct StartedProgram : ::testing::Test {
  // The paths given to the program in SetUp (settings, screenshot, saved data) lie in this folder.
  // Declared first, it is destroyed last, after the program and its context.
  Engine::Testing::TempDir home;
  // Read when the fixture is constructed, so before SetUp redirects the global; TearDown puts it
  // back for the tests that follow.
  std::string oldData = Game::Global::persistentDataPath;
  std::map<std::string, std::string> vars;
  // The lookup goes to the map on each call, so variables that SetUp adds later are found. A name
  // that is not in the map counts as unset, even if the real process has it.
  Engine::Environment env = [this](std::string_view n) -> std::optional<std::string> {
    auto it = vars.find(std::string(n));
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
  Options options;
  std::ostringstream out, err;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<Program> program;

  // The order matters: the variables, the stored volumes and the data folders must all be in place
  // before Program::Start. A skip or a failed assertion here keeps the test's body from running,
  // so the bodies use the program without checking it.
  void SetUp() override {
    if (!Engine::OffscreenBackend::Available()) GTEST_SKIP() << "no off-screen drawing here";
    // SDL reads the process's own environment, not the map above, so this one has to be set for
    // real.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    vars["XDG_CONFIG_HOME"] = (home / "config").string();
    vars["HOME"] = home.path.string();
    {
      // The folder is the XDG_CONFIG_HOME given above plus "vdn". The two volumes differ on
      // purpose: 0.5 can only be the music's and 0.25 only the sounds', so a mix-up of the two
      // shows in the tests. The inner scope ends this Preferences object before the program
      // starts.
      std::filesystem::create_directories(home / "config" / "vdn");
      Engine::Preferences stored(home / "config" / "vdn" / "preferences.txt");
      stored.SetFloat("vdn_music_volume", 0.5f);
      stored.SetFloat("vdn_sound_volume", 0.25f);
      ASSERT_TRUE(stored.Save());
    }
    options.screenshot = (home / "menu.png").string();
    options.dataDir = (home / "data").string();
    Game::Global::SetPersistentDataFolder((home / "data").string());
    Engine::SetAssetsRoot(kData);
    ctx = std::make_unique<Context>(Context{options, env, out, err});
    program = Program::Start(*ctx);
    ASSERT_TRUE(program) << err.str();
  }
  void TearDown() override {
    // The program ends first, while the party and the data folder it ran with are still in place.
    // If the test's body has already ended it, or SetUp never started it, this does nothing.
    program.reset();
    // The party is global: without a new one, the game started by one test would still be there in
    // the next.
    Game::Global::party = std::make_shared<Game::Party>();
    Game::Global::SetPersistentDataFolder(oldData);
  }
  Engine::Engine& E() { return program->GetEngine(); }
};

TEST_F(StartedProgram, OpensTheSoundAndPlaysTheMenuMusicAtTheStoredVolume) {
  Engine::MixerAudio* sound = program->Sound();
  ASSERT_TRUE(sound) << out.str();
  EXPECT_EQ(E().GetAudio().Output(), sound) << "the engine's sound goes to the mixer";
  EXPECT_EQ(sound->Driver(), "dummy");
  EXPECT_NE(out.str().find("sound: dummy"), std::string::npos) << out.str();

  // The menu's instance and its music are looked up only once the menu reports that it has
  // started.
  ASSERT_TRUE(E().RunUntil([&] { return program->MenuStarted(); }, 100));
  UI::UIMainMenu* menu = UI::UIMainMenu::Instance();
  ASSERT_TRUE(menu && menu->music);
  Engine::AudioSource* music = menu->musicAudio.Get();
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->IsPlaying());
  // The mixer is asked by the clip's name and gives no value for a sound it does not have, hence
  // the assertion before the value is read. The 0.5 expected is the stored music volume.
  const std::optional<float> volume = sound->VolumeOf(menu->music->Name());
  ASSERT_TRUE(volume) << "the menu music sounds on the mixer";
  EXPECT_FLOAT_EQ(*volume, 0.5f);
}

TEST_F(StartedProgram, TheGameIsHeardThePlaylistAMoveAndAShot) {
  Engine::MixerAudio* sound = program->Sound();
  ASSERT_TRUE(sound);
  ASSERT_TRUE(E().RunUntil([&] { return program->MenuStarted(); }, 100));
  // Into a new game of one person, as the wizard's last screen starts it.
  Game::Global::party = UI::NewGameForOnePerson(*Game::InstallRules(kData / "rules"), 7);
  // The party has to be set before this, since the world scene starts from the global one.
  E().LoadScene("World");
  // The instance is tested first because there may be no world yet while the scene loads.
  ASSERT_TRUE(E().RunUntil([] { return Game::HexWorld::Instance() && Game::HexWorld::Instance()->isStarted; }, 20000));
  if (UI::UIInputBox* question = UI::UIInputBox::Instance(); question && question->IsShown()) question->ForceCloseNoEnd();
  E().RunFrames(3);

  // The playlist.
  const std::vector<UI::SoundManager*> playlists = E().FindComponents<UI::SoundManager>();
  ASSERT_EQ(playlists.size(), 1u);
  Engine::AudioSource* track = playlists.front()->audioSource.Get();
  ASSERT_TRUE(track && track->clip);
  EXPECT_TRUE(track->IsPlaying());
  std::optional<float> volume = sound->VolumeOf(track->clip->Name());
  ASSERT_TRUE(volume) << "the playlist sounds on the mixer";
  EXPECT_FLOAT_EQ(*volume, 0.5f);

  // A move of one of the user's units to a cell beside it.
  Game::Unit* moved = nullptr;
  // Takes the first unit that has a move sound and stands on a cell, and tries its six neighbours
  // in turn. A neighbour can be null, so that is checked before the destination. Only an order
  // that comes back as Done sets the moved unit and ends both loops; a refused one leads to the
  // next direction.
  for (const auto& h : Game::Global::party->userPlayer->units) {
    Game::Unit* u = h.Get();
    if (!u || !u->type || u->type->moveSound.empty() || !u->location.Get()) continue;
    for (int d = 0; d < 6 && !moved; ++d) {
      Hex::HexCell* next = u->location.Get()->GetNeighbor(static_cast<Hex::HexDirection>(d));
      if (next && u->IsValidDestination(next) && Game::Orders::Move(*u, *next) == Game::OrderOutcome::Done) moved = u;
    }
    if (moved) break;
  }
  ASSERT_TRUE(moved) << "no unit of the user could step aside";
  // No frame is run between the order and these checks, so the sound must be playing by the time
  // Move returns.
  auto* walk = dynamic_cast<Game::UnitSound*>(moved->audioSource.Get());
  ASSERT_TRUE(walk);
  EXPECT_TRUE(walk->IsPlaying());
  // The clip is held by the plain audio source on the same object, and its name is the key for the
  // mixer.
  const Engine::AudioSource* steps = walk->GetObject().GetComponent<Engine::AudioSource>();
  ASSERT_TRUE(steps && steps->clip);
  volume = sound->VolumeOf(steps->clip->Name());
  ASSERT_TRUE(volume) << "the move sounds on the mixer";
  // A quarter is the stored sound volume; the music's half here would mean the wrong preference
  // was applied.
  EXPECT_FLOAT_EQ(*volume, 0.25f);

  // A shot, as the fights play it.
  Game::CombatSceneSlot* fights = Game::CombatSceneSlot::Instance();
  ASSERT_TRUE(fights);
  // The same path starts the sound and then finds it on the mixer.
  fights->PlayCameraSound("Sounds/Weapons/Sword");
  volume = sound->VolumeOf("Sounds/Weapons/Sword");
  ASSERT_TRUE(volume) << "the shot sounds on the mixer";
  EXPECT_FLOAT_EQ(*volume, 0.25f);
}

TEST_F(StartedProgram, ItsEndClosesTheChatWithTheNetwork) {
  ASSERT_TRUE(E().RunUntil([&] { return program->MenuStarted(); }, 100));
  ASSERT_TRUE(Utils::MainThreadDispatcher::Exists()) << "the network's work has its dispatcher from the start";
  // A chat room's connection and this device's network session, as a LAN party makes it.
  Net::Testing::ChatServiceStandIn service;
  Net::VDNChat chat;
  chat.connectedUser = []() -> std::optional<Net::ChatUser> { return Net::ChatUser{7, "Ann", "fr", "French"}; };
  Net::Testing::Inbox<bool> introduced, closed;
  // The handlers are in place before Connect, so no event is missed. The connection triggers Init,
  // and the answer to Init fills the first inbox; the test goes on only after that, with a user
  // the service knows.
  chat.ClientConnected.Subscribe([&] { chat.Init(); });
  chat.ClientInitialized.Subscribe([&](const std::vector<Net::ChatUser>&) { introduced.Put(true); });
  chat.ClientDisconnected.Subscribe([&] { closed.Put(true); });
  ASSERT_TRUE(chat.Connect("127.0.0.1", service.Port()));
  ASSERT_EQ(introduced.Take(), true);
  Net::VDNClient client;
  auto session = std::make_unique<Net::NetworkSession>(client);

  // Nothing in the test disconnects the chat, which is still alive here, so the closing event can
  // only come from the program's end.
  program.reset();
  EXPECT_EQ(closed.Take(), true);
  EXPECT_FALSE(chat.IsConnected());
}

}  // namespace
}  // namespace Kelvarin::App
