// The game scene's start-up (generation, players, interface, chunks one per frame), the
// automatic end of turn of a party of computer players only, and leaving the scene.
#include <algorithm>

#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/City.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "world/NetReplay.h"
#include "world/Panels.h"
#include "world/UIEndOfTurn.h"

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

void HexWorld::ShowMessage(std::string title, std::string text, float seconds) {
  messages.push_back({std::move(title), std::move(text), seconds});
}

void HexWorld::OnStart() {
  if (startOnFirstFrame) StartRoutine(Init(), "Init");
}

void HexWorld::OnUpdate() {
  if (isGenerating || !isStarted) return;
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
  isGenerating = true;
  isStarted = false;
  Engine::Object& root = GetObject();
  if (!worldGenerator) worldGenerator = FindInScene<Hex::HexWorldGenerator>(root);
  if (!combatSystem) combatSystem = FindInScene<CombatSystem>(root);
  if (!uiEndOfTurn) uiEndOfTurn = FindInScene<UIEndOfTurn>(root);
  if (CombatSystem* combat = combatSystem.Get()) CombatSystem::SetInstance(combat);
  co_await Engine::EndOfFrame();

  // The network layer subscribes the scene before the world is built: what arrives
  // meanwhile waits in the main-thread queue until the world is ready.
  if (SceneNetworkHooks* net = SceneNetworkHooks::Instance()) {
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
      if (!party->onlyAI)
        ShowMessage(TranslationManager::GetTranslationOrKey("Tutorial"),
                    TranslationManager::GetTranslationOrKey("Do you want to activate the tutorial ?"), 0);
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
    if (IsNetwork(*party))
      ShowMessage("", TranslationManager::GetTranslationOrKey("Enter a name for your game:"), 0);
    co_return;
  }
  if (gen = worldGenerator.Get(); gen) party->worldParam.worldType = gen->loadedWorldType;
}

void HexWorld::InitUI() {
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->Refresh(false);
}

void HexWorld::UnsubscribeSceneHandlers() {
  if (SceneNetworkHooks* net = SceneNetworkHooks::Instance()) net->ClearNetEvents();
  if (MapTouchHooks* touch = MapTouchHooks::Instance()) touch->ResetTouchInput();
}

void HexWorld::QuitGame() {
  UnsubscribeSceneHandlers();
  GetEngine().LoadScene("MainMenu");
}

Engine::Routine HexWorld::ClearMemoryAndQuit() {
  // First, so that nothing received or tapped acts on the world while it is torn down.
  UnsubscribeSceneHandlers();
  if (UIEndOfTurn* button = uiEndOfTurn.Get()) button->StopAllRoutines();
  co_await Engine::NextFrame();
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
  GetEngine().LoadScene("MainMenu");
}

void HexWorld::LoadParty(const std::string& fileName) {
  if (std::shared_ptr<Party> party = Global::party) {
    party->worldParam.worldMapFile = fileName;
    party->worldParam.worldType = Hex::HexWorldTypeEnum::Load;
  }
  StartRoutine(Init(), "Init");
}

}  // namespace Kelvarin::Game
