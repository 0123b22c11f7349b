#pragma once
// The HUD over the small real game, and small doubles on the slots of the windows and
// panels the HUD opens (they are built elsewhere): each counts what it is asked and
// remembers whether it is shown.
#include <gtest/gtest.h>

#include <string>

#include "engine/Slot.h"
#include "model/cities/City.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/hud/HudScreens.h"
#include "ui/hud/UIConnectedPlayers.h"
#include "ui/hud/UIEndOfTurnButton.h"
#include "ui/hud/UINotifications.h"
#include "ui/hud/UITopBar.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "world/ScreenSlots.h"
#include "world/UIEndOfTurn.h"

namespace Kelvarin::UI::Testing {

template <class Hooks>
struct PanelDouble : Hooks {
  bool shown = false;
  int shows = 0;
  Engine::Registration registration = Hooks::Register(*this);
  void Show() override {
    shown = true;
    ++shows;
  }
  void Hide() override { shown = false; }
  bool IsShown() const override { return shown; }
};

struct CityPanelDouble : Game::CityPanelSlot {
  Game::City* city = nullptr;
  Engine::Registration registration = Register(*this);
  void Show(Game::City& c) override { city = &c; }
  void Hide() override { city = nullptr; }
  bool IsShown() const override { return city != nullptr; }
  Game::City* ShownCity() const override { return city; }
};

struct SelectionDouble : Game::UnitSelectionSlot {
  Game::Unit* selected = nullptr;
  Engine::Registration registration = Register(*this);
  void SelectUnit(Game::Unit& unit) override { selected = &unit; }
  void UnSelectUnit() override { selected = nullptr; }
  Game::Unit* SelectedUnit() const override { return selected; }
};

struct HudFixture : ScreenFixture {
  HudScreens hud;
  Game::HexWorld* world = nullptr;
  Game::UIEndOfTurn* button = nullptr;

  // The small game with the HUD opened over it, as the game window opens it.
  void OpenHud(bool network = false) {
    GameWorld& g = Game();
    ASSERT_TRUE(g.started);
    world = g.world;
    button = world->uiEndOfTurn.Get();
    ASSERT_TRUE(button);
    hud = OpenHudScreens(*stack, network);
    ASSERT_TRUE(hud.topBar && hud.endOfTurn && hud.notifications);
    engine->Frame();
  }
  // The user's first city, founded by the first of his units that can.
  Game::City* FoundUserCity() {
    Game::Player& user = Game().User();
    for (const auto& h : std::vector(user.units))
      if (h && Game::Orders::FoundCity(*h) == Game::OrderOutcome::Done) break;
    engine->Frame();
    return user.cities.empty() ? nullptr : user.cities.front().Get();
  }
};

}  // namespace Kelvarin::UI::Testing
