#pragma once
// The city list's rows as the world keeps them current: the world founds, razes and
// hands over cities, the list (ui/screens) adds and removes the user's rows while it
// lives.
#include "engine/Slot.h"

namespace Kelvarin::Game {

class City;

class CityListRowsSlot : public Engine::Upward<CityListRowsSlot, "CityListRowsSlot"> {
 public:
  virtual ~CityListRowsSlot() = default;
  // A row at the end of the list for a city that has none.
  virtual void AddCity(City& city) = 0;
  // The city's row goes; nothing when it has none.
  virtual void RemoveCity(City& city) = 0;
};

}  // namespace Kelvarin::Game
