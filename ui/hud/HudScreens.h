#pragma once
// The game scene's interface pieces over the map that this folder owns beside the map
// taps: the top bar, the end-of-turn button, the notification row, the music and, in a
// network game, the connected-players strip with a row per human player; and the store
// panel with the tab that opens it.
#include "engine/Handle.h"

namespace Kelvarin::UI {

class ScreenStack;
class SoundManager;
class UIConnectedPlayers;
class UIEndOfTurnButton;
class UINotifications;
class UIStore;
class UITopBar;

struct HudScreens {
  Engine::Handle<UITopBar> topBar;
  Engine::Handle<UIEndOfTurnButton> endOfTurn;
  Engine::Handle<UINotifications> notifications;
  Engine::Handle<UIConnectedPlayers> players;
  Engine::Handle<SoundManager> music;
  Engine::Handle<UIStore> store;
};

// Opens and shows them on the stack, once: a second call finds the first ones.
HudScreens OpenHudScreens(ScreenStack& stack, bool network);

}  // namespace Kelvarin::UI
