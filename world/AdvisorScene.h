#pragma once
// The game scene's advisor events as a component: while it lives its events are the
// instance the advisor, the screens and the saved game reach (the saved game records
// which were shown).
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Slot.h"
#include "model/rules/AdvisorData.h"

namespace Kelvarin::Game {

class AdvisorDataComponent : public Engine::Component {
 public:
  AdvisorData data;
  // The authored events of the rules folder; false (logged, events left empty) when the
  // file is missing or faulty.
  bool Load(const std::filesystem::path& eventsFile);

 protected:
  void OnCreate() override { AdvisorData::instance = &data; }
  void OnDestroy() override {
    if (AdvisorData::instance == &data) AdvisorData::instance = nullptr;
  }
};

// The advisor's bubble (ui/hud): shows the events of a chain one by one, each after the
// previous one is closed, marking each as shown when it goes on screen.
class AdvisorSlot : public Engine::Upward<AdvisorSlot, "AdvisorSlot"> {
 public:
  virtual ~AdvisorSlot() = default;
  virtual void ShowAdvisorEvents(std::vector<AdvisorEventType*> events) = 0;
};

// The chain that starts with `start` (itself first, then the events it leads to), or
// nothing outside a tutorial party or when `start` was already shown.
std::vector<AdvisorEventType*> TutorialChain(AdvisorEventType* start);
// Hands that chain to the advisor; false when there was nothing to show.
bool StartTutorialChain(AdvisorEventType* start);
// The same for the event of that name, and for the event of a technology just learned.
bool StartTutorialChain(std::string_view name);
bool StartTechnologyEarnedChain(TechnologyTypeEnum tech);

}  // namespace Kelvarin::Game
