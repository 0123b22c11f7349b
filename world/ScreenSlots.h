#pragma once
// The game's windows and list panels as the HUD, the map's taps and the end-of-turn
// button reach them. The HUD (ui/hud) and the screens (ui/screens) sit side by side and
// cannot see each other, so each window registers itself on its slot here while it
// lives; an empty slot reads nullptr, the caller does without and the slot notes the call.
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
class TechnologyWindowSlot : public ToggledPanel, public Engine::Upward<TechnologyWindowSlot, "TechnologyWindowSlot"> {};

// The list panels of the top bar.
class UnitsListSlot : public ToggledPanel, public Engine::Upward<UnitsListSlot, "UnitsListSlot"> {};
class CitiesListSlot : public ToggledPanel, public Engine::Upward<CitiesListSlot, "CitiesListSlot"> {};
class MoonBuildingsSlot : public ToggledPanel, public Engine::Upward<MoonBuildingsSlot, "MoonBuildingsSlot"> {};
class SpiesListSlot : public ToggledPanel, public Engine::Upward<SpiesListSlot, "SpiesListSlot"> {};
class PlayersListSlot : public ToggledPanel, public Engine::Upward<PlayersListSlot, "PlayersListSlot"> {};

// The city panel, opened by a tap on one of the user's cities, from the city list or by
// the end-of-turn button's city without construction.
class CityPanelSlot : public Engine::Upward<CityPanelSlot, "CityPanelSlot"> {
 public:
  virtual ~CityPanelSlot() = default;
  virtual void Show(City& city) = 0;
  virtual void Hide() = 0;
  virtual bool IsShown() const = 0;
  // The city it is open on, or null.
  virtual City* ShownCity() const { return nullptr; }
};

// The new trade route window, opened by a carrier's trade route order.
class NewTradeRouteSlot : public Engine::Upward<NewTradeRouteSlot, "NewTradeRouteSlot"> {
 public:
  virtual ~NewTradeRouteSlot() = default;
  virtual void Show(Unit& carrier) = 0;
};

}  // namespace Kelvarin::Game
