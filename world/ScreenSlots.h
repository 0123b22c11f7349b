#pragma once
// The game's windows and list panels as the HUD, the map's taps and the end-of-turn
// button reach them. The HUD (ui/hud) and the screens (ui/screens) sit side by side and
// cannot see each other, so each window registers itself on its slot here while it
// lives; an empty slot reads nullptr and the caller does nothing.
#include "engine/Slot.h"

namespace Kelvarin::Game {

class City;
class Player;
class Unit;

// A window or list panel the top bar opens and closes.
class ToggledPanel {
 public:
  virtual ~ToggledPanel() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsShown() const = 0;
};

// The technology window (its tree, research chosen from it).
class TechnologyWindowHooks : public ToggledPanel, public Engine::Upward<TechnologyWindowHooks, "UITechnology"> {};

// The list panels of the top bar.
class UnitsListHooks : public ToggledPanel, public Engine::Upward<UnitsListHooks, "UIUnitsList"> {};
class CitiesListHooks : public ToggledPanel, public Engine::Upward<CitiesListHooks, "UICitiesList"> {};
class MoonBuildingsHooks : public ToggledPanel, public Engine::Upward<MoonBuildingsHooks, "UIMoonBuildings"> {};
class SpiesListHooks : public ToggledPanel, public Engine::Upward<SpiesListHooks, "UISpiesList"> {};
class PlayersListHooks : public ToggledPanel, public Engine::Upward<PlayersListHooks, "UIPlayersList"> {};

// The city panel, opened by a tap on one of the user's cities, from the city list or by
// the end-of-turn button's city without construction.
class CityPanelHooks : public Engine::Upward<CityPanelHooks, "UICity"> {
 public:
  virtual ~CityPanelHooks() = default;
  virtual void Show(City& city) = 0;
  virtual void Hide() = 0;
  virtual bool IsShown() const = 0;
  // The city it is open on, or null.
  virtual City* ShownCity() const { return nullptr; }
};

// The new trade route window, opened by a carrier's trade route order.
class NewTradeRouteHooks : public Engine::Upward<NewTradeRouteHooks, "UINewTradeRoute"> {
 public:
  virtual ~NewTradeRouteHooks() = default;
  virtual void Show(Unit& carrier) = 0;
};

}  // namespace Kelvarin::Game
