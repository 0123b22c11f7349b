#include "world/AdvisorScene.h"

#include <exception>

#include "engine/Engine.h"

namespace Kelvarin::Game {

bool AdvisorDataComponent::Load(const std::filesystem::path& eventsFile) {
  try {
    data.events = ReadAdvisorEvents(eventsFile);
    return true;
  } catch (const std::exception& e) {
    data.events.clear();
    GetEngine().GetLog().Error(std::string("advisor events: ") + e.what());
    return false;
  }
}

}  // namespace Kelvarin::Game
