/*
 * Finds or opens the HUD pieces under the stack's object and returns handles to them. Every piece
 * is looked up before it is made, so a later call hands back the existing ones and repeats just
 * the top bar's and end-of-turn button's refresh. One-time wiring (player rows, the store tab's
 * link, the playlist) depends on checks made before the matching piece is opened.
 */
#include "ui/hud/HudScreens.h"

#include "engine/Object.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "ui/common/ScreenStack.h"
#include "ui/hud/SoundManager.h"
#include "ui/hud/UIConnectedPlayers.h"
#include "ui/hud/UIEndOfTurnButton.h"
#include "ui/hud/UINotifications.h"
#include "ui/hud/UIStore.h"
#include "ui/hud/UITopBar.h"
#include "world/HexWorld.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {

namespace {

template <class S>
S* OpenOnce(ScreenStack& stack, const char* layout) {
  const std::vector<S*> found = stack.GetObject().GetComponentsInChildren<S>(true);
  if (!found.empty()) return found.front();
  S* screen = stack.Open<S>(layout);
  if (screen) screen->Show();
  return screen;
}

}  // namespace

HudScreens OpenHudScreens(ScreenStack& stack, bool network) {
  HudScreens hud;
  // Has to be read before the top bar is opened: afterwards the search would find the new bar and
  // the music below would not be set up.
  const bool first = stack.GetObject().GetComponentsInChildren<UITopBar>(true).empty();
  if (UITopBar* bar = OpenOnce<UITopBar>(stack, "hud/TopBar")) {
    bar->UpdateResourceBar();
    hud.topBar = bar;
  }
  if (UIEndOfTurnButton* button = OpenOnce<UIEndOfTurnButton>(stack, "hud/EndOfTurnButton")) {
    if (Game::HexWorld* world = Game::HexWorld::Instance()) button->button = world->uiEndOfTurn;
    button->Refresh();
    hud.endOfTurn = button;
  }
  hud.notifications = OpenOnce<UINotifications>(stack, "hud/Notifications");
  if (network) {
    // Also read before opening, so rows are added to a new strip alone; a second call would
    // otherwise list each human player twice.
    const bool made = stack.GetObject().GetComponentsInChildren<UIConnectedPlayers>(true).empty();
    if (UIConnectedPlayers* strip = OpenOnce<UIConnectedPlayers>(stack, "hud/ConnectedPlayers")) {
      if (made)
        if (const Game::Party* party = Game::Global::party.get())
          for (const auto& p : party->players)
            if (p && p->control == Game::PlayerControlEnum::Human) strip->AddPlayer(p);
      hud.players = strip;
    }
  }
  const std::vector<UIStore*> stores = stack.GetObject().GetComponentsInChildren<UIStore>(true);
  UIStore* store = stores.empty() ? stack.Open<UIStore>("hud/Store") : stores.front();
  if (store && stores.empty())
    if (UIStoreTab* tab = OpenOnce<UIStoreTab>(stack, "hud/StoreTab")) tab->store = store;
  hud.store = store;
  Engine::Object& object = stack.GetObject();
  SoundManager* music = object.GetComponent<SoundManager>();
  // A later call that finds a top bar but no music adds none, and the handle stays null.
  if (!music && first) {
    music = &object.AddComponent<SoundManager>();
    if (const Engine::Assets* assets = stack.options.assets) {
      music->assets = assets;
      music->musics = ReadPlaylist(*assets);
    }
  }
  hud.music = music;
  return hud;
}

}  // namespace Kelvarin::UI
