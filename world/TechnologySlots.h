#pragma once
// The announcement of a technology the user has just learned, as the turn cycle reaches
// it (the window lives in ui/screens and registers here while it lives).
#include "engine/Slot.h"

namespace Kelvarin::Game {

struct TechnologyType;

class TechnologyDiscoveredSlot : public Engine::Upward<TechnologyDiscoveredSlot, "TechnologyDiscoveredSlot"> {
 public:
  virtual ~TechnologyDiscoveredSlot() = default;
  virtual void Show(const TechnologyType& tech) = 0;
};

}  // namespace Kelvarin::Game
