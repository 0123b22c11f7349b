// The game scene's start-up (generation, players, interface, chunks one per frame), the
// automatic end of turn of a party of computer players only, and leaving the scene.
#include <algorithm>

#include "ai/CombatSystem.h"
#include "codec/Base64.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/City.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "model/services/ViewRefresh.h"
#include "model/units/Unit.h"
#include "world/AdvisorScene.h"
#include "world/HexWorld.h"
#include "world/LoadingProgress.h"
#include "world/NetReplay.h"
#include "world/MapPanelSlots.h"
#include "world/TurnProtocolSlots.h"
#include "world/UIEndOfTurn.h"
#include "world/WaitClock.h"
#include "world/WindowSlots.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::Game {

using Kelvarin::Utils::TranslationManager;

namespace {

bool IsNetwork(const Party& party) { return party.mode == PartyModeEnum::Lan || party.mode == PartyModeEnum::Online; }

template <class T>
Engine::Handle<T> FindInScene(Engine::Object& root) {
  if (T* found = root.GetComponentInChildren<T>(true)) return Engine::Handle<T>(found);
  return {};
}

}  // namespace

void HexWorld::OnStart() {
  // The resource icons on the cells show what the user knows: they follow each change
  // of the map's view, the hand-over to another user among them.
  ViewRefresh::Listen(View::Map, *this, [] {
    if (Settings::showResOnMap) ShowResourcesOnMap();
  });
  if (startOnFirstFrame) StartRoutine(Init(), "Init");
}

void HexWorld::OnUpdate() {
  if (isGenerating) {
    loading_.RefreshWorldGeneration(worldGenerator.Get());
    return;
  }
  if (!isStarted) return;
  const Party* party = Global::party.get();
  if (!party || !party->onlyAI || isEndOfTurn) return;
  if (timeToWait > 0) {
    timeToWait -= static_cast<float>(GetEngine().Time().deltaTime);
    return;
  }
  timeToWait = 4.0f;
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->DoEndOfTurn();
}

Engine::Routine HexWorld::Init() {
  const Engine::WorkScope work;  // the world is made or loaded within the frames' budget
  const WaitClock clock(GetEngine());
  const bool loading = Global::party && Global::party->worldParam.worldType == Hex::HexWorldTypeEnum::Load;
  isGenerating = true;
  isStarted = false;
  Engine::Object& root = GetObject();
  if (!worldGenerator) worldGenerator = FindInScene<Hex::HexWorldGenerator>(root);
  if (!combatSystem) combatSystem = FindInScene<CombatSystem>(root);
  if (!uiEndOfTurn) uiEndOfTurn = FindInScene<UIEndOfTurn>(root);
  if (CombatSystem* combat = combatSystem.Get()) CombatSystem::SetInstance(combat);
  // The scene's own boxes, closed without whatever the last scene left them to do.
  if (WorldDialogsSlot* dialogs = WorldDialogsSlot::Instance()) dialogs->InstallDialogs();
  co_await Engine::EndOfFrame();

  loading_.Show("Loading ...", true, true, true);

  // The network layer subscribes the scene before the world is built: what arrives
  // meanwhile waits in the main-thread queue until the world is ready.
  if (SceneNetworkSlot* net = SceneNetworkSlot::Instance()) {
    const Party* party = Global::party.get();
    net->InitNetwork(party && party->worldParam.worldType == Hex::HexWorldTypeEnum::Load);
  }
  co_await GenerateWorld();
  co_await Engine::EndOfFrame();

  if (UIEndOfTurn* button = uiEndOfTurn.Get()) {
    button->RefreshLists();
    button->Refresh(false);
  }
  co_await Engine::EndOfFrame();

  if (Hex::HexWorldGenerator* gen = worldGenerator.Get()) gen->startingPoints.clear();
  if (const Party* party = Global::party.get()) {
    const auto others = std::count_if(party->players.begin(), party->players.end(), [](const auto& p) {
      return p && p->control != PlayerControlEnum::Barbarian;
    });
    const bool userIn = std::find(party->players.begin(), party->players.end(), party->userPlayer) !=
                        party->players.end();
    if (others == 1 && userIn) gameIsFinished = true;
    GetEngine().GetLog().Info(std::string(loading ? "loaded" : "made") + " the world of turn " +
                              std::to_string(party->turnNumber) + ": " + clock.Spent());
  }
  isStarted = true;
}

Engine::Routine HexWorld::GenerateWorld() {
  std::shared_ptr<Party> party = Global::party;
  Hex::HexWorldGenerator* gen = worldGenerator.Get();
  if (!party || !gen) {
    GetEngine().GetLog().Error("GenerateWorld: no party or no world generator in the scene");
    isGenerating = false;
    co_return;
  }
  co_await gen->Generate();
  if (WorldOutlinesSlot* outlines = WorldOutlinesSlot::Instance()) outlines->InitOutlines();
  co_await Engine::EndOfFrame();

  const bool loaded = party->worldParam.worldType == Hex::HexWorldTypeEnum::Load;
  if (!loaded) {
    gen = worldGenerator.Get();
    if (!gen) co_return;
    co_await InitPlayers(gen->startingPoints);
    if (party->mode == PartyModeEnum::Standalone && party->userPlayer) {
      if (!party->userPlayer->units.empty() && party->userPlayer->units.front())
        MoveToObject(party->userPlayer->units.front()->MainObject());
      // Nobody could answer the tutorial question in a party of computer players only.
      if (!party->onlyAI) {
        Engine::Handle<HexWorld> self(this);
        boxes_.AskInput(TranslationManager::GetTranslationOrKey("Tutorial"),
                        TranslationManager::GetTranslationOrKey("Do you want to activate the tutorial ?"), false, "",
                        [self](UI::InputBoxResponseEnum response, const std::string&) {
                          if (HexWorld* w = self.Get()) w->ActivateTutorialOrNot(response);
                        });
      }
    }
    co_await Engine::EndOfFrame();
  } else {
    // As at a new game's start: a turn that was no listed player's (an observer's) is
    // the user's.
    if (!party->playerTurn) party->playerTurn = party->userPlayer;
    const std::vector<std::shared_ptr<Player>> players = party->players;
    for (const auto& p : players) {
      if (!p) continue;
      for (const auto& h : p->cities)
        if (City* c = h.Get()) {
          NewTerritory(*c);
          c->RefreshAvailableResources();
          c->UpdateNumbers();
        }
      co_await Engine::EndOfFrame();
    }
    if (const Player* user = party->userPlayer.get(); user && party->playerTurn != party->userPlayer) {
      if (City* capital = user->capitalCity.Get()) MoveToObject(capital->GetObject());
      else if (!user->units.empty() && user->units.front()) MoveToObject(user->units.front()->MainObject());
    }
  }

  if (UIEndOfTurn* button = uiEndOfTurn.Get())
    button->txtTurn = TranslationManager::GetTranslationOrKey("TURN") + " " + std::to_string(party->turnNumber);
  InitTranslation();
  co_await Engine::EndOfFrame();
  InitUI();
  co_await Engine::EndOfFrame();

  // The interface shows before the map: the chunks rebuild one per frame afterwards.
  std::vector<Engine::Handle<Hex::HexGridChunk>> chunks;
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance())
    for (Hex::HexGridChunk* c : grid->chunks)
      if (c) {
        c->SetEnabled(false);
        chunks.emplace_back(c);
      }
  co_await Engine::EndOfFrame();
  isGenerating = false;
  for (const auto& c : chunks) {
    if (Hex::HexGridChunk* chunk = c.Get()) chunk->SetEnabled(true);
    co_await Engine::EndOfFrame();
  }
  co_await Engine::EndOfFrame();

  if (party->mode == PartyModeEnum::LocalMultiplayer) {
    if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->StartTimer();
    if (!loaded) co_return;
  }
  if (IsNetwork(*party)) isEndOfTurn = true;
  if (!loaded) {
    if (IsNetwork(*party)) {
      Engine::Handle<HexWorld> self(this);
      boxes_.AskInput("", TranslationManager::GetTranslationOrKey("Enter a name for your game:"), true, "",
                      [self](UI::InputBoxResponseEnum response, const std::string& text) {
                        if (HexWorld* w = self.Get()) w->PartyNameEntered(response, text);
                      });
      if (const Player* user = party->userPlayer.get(); user && !user->units.empty() && user->units.front())
        MoveToObject(user->units.front()->MainObject());
    }
    co_return;
  }
  if (IsNetwork(*party)) JoinLoadedNetworkGame(*party);
  if (gen = worldGenerator.Get(); gen) party->worldParam.worldType = gen->loadedWorldType;
}

void HexWorld::JoinLoadedNetworkGame(Party& party) {
  for (const auto& p : party.players)
    if (p && p->control == PlayerControlEnum::Human) AddPlayerToChat(*p);
  TurnProtocolSlot* protocol = TurnProtocolSlot::Instance();
  if (!protocol) return;
  protocol->SetStatus(PlayerStatusEnum::Playing);
  // Only the creator's device holds the file the others wait for.
  if (!party.creator || party.creator != party.userPlayer) return;
  const std::optional<std::string> bytes = Engine::ReadFile(party.worldParam.worldMapFile);
  if (!bytes) {
    GetEngine().GetLog().Error("cannot read the saved game " + party.worldParam.worldMapFile + " to send it");
    return;
  }
  protocol->SendSavedParty(Codec::EncodeBase64(std::string_view(*bytes)));
}

void HexWorld::InitUI() {
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->Refresh(false);
  if (WorldLoadingSlot* loading = WorldLoadingSlot::Instance()) loading->HideLoading();
  ViewRefresh::Request(View::ResourceBar);
  ViewRefresh::Request(View::Map);
  const Party* party = Global::party.get();
  if (WorldInterfaceStepsSlot* ui = WorldInterfaceStepsSlot::Instance()) ui->InitUI(party && IsNetwork(*party));
}

void HexWorld::InitTranslation() {
  if (WorldInterfaceStepsSlot* ui = WorldInterfaceStepsSlot::Instance()) ui->InitTranslation();
}

void HexWorld::NewTerritory(City& city) {
  if (WorldOutlinesSlot* outlines = WorldOutlinesSlot::Instance()) outlines->NewTerritory(city);
}

void HexWorld::UpdateTerritory(City& city) {
  if (WorldOutlinesSlot* outlines = WorldOutlinesSlot::Instance()) outlines->UpdateTerritory(city);
}

void HexWorld::RemoveTerritoryOutline(City& city) {
  if (WorldOutlinesSlot* outlines = WorldOutlinesSlot::Instance()) outlines->RemoveTerritory(city);
}

void HexWorld::ActivateTutorialOrNot(UI::InputBoxResponseEnum response) {
  Party* party = Global::party.get();
  if (!party) return;
  party->tutorial = response == UI::InputBoxResponseEnum::Ok;
  if (party->tutorial) StartTutorialChain("GameIntro");
}

void HexWorld::UnsubscribeSceneHandlers() {
  if (SceneNetworkSlot* net = SceneNetworkSlot::Instance()) net->ClearNetEvents();
  if (MapTouchSlot* touch = MapTouchSlot::Instance()) touch->ResetTouchInput();
}

void HexWorld::QuitGame() {
  UnsubscribeSceneHandlers();
  if (SceneNetworkSlot* net = SceneNetworkSlot::Instance()) net->CloseNetwork();
  // The scene change discards the world: the wait lasts until the menu is built.
  Engine::Engine& engine = GetEngine();
  if (engine.LoadScene("MainMenu"))
    engine.AfterNextSceneLoad(
        [&engine, clock = WaitClock(engine)] { engine.GetLog().Info("left the world: " + clock.Spent()); });
}

Engine::Routine HexWorld::ClearMemoryAndQuit() {
  // First, so that nothing received or tapped acts on the world while it is torn down.
  UnsubscribeSceneHandlers();
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->StopAllRoutines();
  const Engine::WorkScope work;
  const WaitClock clock(GetEngine());
  co_await Engine::NextFrame();
  if (WorldOutlinesSlot* outlines = WorldOutlinesSlot::Instance()) outlines->Clear();
  if (std::shared_ptr<Party> party = Global::party) {
    const std::vector<std::shared_ptr<Player>> players = party->players;
    for (const auto& p : players) {
      if (!p) continue;
      // The first of the list each time: every destruction takes its unit out of it.
      while (!p->units.empty()) {
        Unit* u = p->units.front().Get();
        if (!u) {
          p->units.erase(p->units.begin());
          continue;
        }
        DestroyUnit(*u, true);
      }
      while (!p->cities.empty()) {
        City* c = p->cities.front().Get();
        if (!c) {
          p->cities.erase(p->cities.begin());
          continue;
        }
        DestroyCity(*c, true);
      }
    }
    party->Reset();
  }
  co_await Engine::NextFrame();
  GetEngine().GetLog().Info("left the world: " + clock.Spent());
  GetEngine().LoadScene("MainMenu");
}

void HexWorld::LoadParty(const std::string& fileName) {
  if (std::shared_ptr<Party> party = Global::party) {
    party->worldParam.worldMapFile = fileName;
    party->worldParam.worldType = Hex::HexWorldTypeEnum::Load;
  }
  // A start-up over the live world would place the saved game's players, units and
  // cities beside the ones already there: the scene is made anew and starts from the file.
  if (GetEngine().HasScene("World")) {
    GetEngine().LoadScene("World");
    return;
  }
  GetEngine().GetLog().Error("LoadParty: no \"World\" scene to start the saved game in");
}

}  // namespace Kelvarin::Game
