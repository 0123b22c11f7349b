#pragma once
// The tutorial advisor's authored events (data/rules/advisorEvents.json) and their
// lookups by name, by chain and by technology. The world scene's component holds one
// AdvisorData and makes it the instance; the saved game records which events were shown.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/enums/AdvisorEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/rules/RulesLoader.h"

namespace Kelvarin::Game {

struct AdvisorEventType {
  std::string name;  // the shown text is the translation of "TUT_" + name
  AdvisorTypeEnum advisor{};
  AdvisorEventTypeEnum eventType{};
  TechnologyTypeEnum techType{};
  UnitTypeEnum unitType{};
  UnitDimensionEnum unitDimension = UnitDimensionEnum::None;
  AdvisorScreenPosEnum screenPos = AdvisorScreenPosEnum::Center;
  AdvisorTooltipArrow arrow{};
  std::string targetObject;  // names of the map object and interface element pointed at
  std::string targetUI;
  std::string sprite;
  bool blockBackground = false;
  bool alreadyDisplayed = false;
  std::string nextEvent;  // empty for the last of a chain
};

class AdvisorData {
 public:
  static inline AdvisorData* instance = nullptr;

  std::vector<AdvisorEventType> events;  // authored order

  AdvisorEventType* GetEvent(std::string_view name);
  // The events after startEvent in its chain. A chain that leads back to an event
  // already listed stops there instead of looping.
  std::vector<AdvisorEventType*> GetSubEvents(const AdvisorEventType& startEvent);
  AdvisorEventType* FindTechnologyEarnedEvent(TechnologyTypeEnum tech);
};

// Reads and checks the events file: unique non-empty names, existing next events,
// chains that end, and known technologies when a catalogue is given. Throws RulesError.
std::vector<AdvisorEventType> ReadAdvisorEvents(const std::filesystem::path& file,
                                                const GameData* rules = nullptr);

}  // namespace Kelvarin::Game
