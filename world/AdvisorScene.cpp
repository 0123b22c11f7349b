/*
 * Loads the advisor's events and starts chains of them. A start by name or technology looks its
 * event up in AdvisorData::instance; TutorialChain then decides whether that event may start a
 * chain, and the result goes to the advisor if one exists.
 */
#include "world/AdvisorScene.h"

#include <exception>

#include "engine/Engine.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "model/enums/TechnologyEnums.h"

namespace Kelvarin::Game {

bool AdvisorDataComponent::Load(const std::filesystem::path& eventsFile) {
  try {
    data.events = ReadAdvisorEvents(eventsFile);
    return true;
  } catch (const std::exception& e) {
    // A throw leaves the assignment undone, so the events of an earlier Load would otherwise stay
    // in use.
    data.events.clear();
    GetEngine().GetLog().Error(std::string("advisor events: ") + e.what());
    return false;
  }
}

std::vector<AdvisorEventType*> TutorialChain(AdvisorEventType* start) {
  const Party* party = Global::party.get();
  if (!start || start->alreadyDisplayed || !party || !party->tutorial || !AdvisorData::instance) return {};
  std::vector<AdvisorEventType*> chain = AdvisorData::instance->GetSubEvents(*start);
  chain.insert(chain.begin(), start);
  return chain;
}

// Without an advisor the chain is dropped, not queued; nothing is marked as shown here, so a later
// call can start it.
bool StartTutorialChain(AdvisorEventType* start) {
  std::vector<AdvisorEventType*> chain = TutorialChain(start);
  AdvisorSlot* advisor = AdvisorSlot::Instance();
  if (chain.empty() || !advisor) return false;
  advisor->ShowAdvisorEvents(std::move(chain));
  return true;
}

bool StartTutorialChain(std::string_view name) {
  return AdvisorData::instance && StartTutorialChain(AdvisorData::instance->GetEvent(name));
}

bool StartTechnologyEarnedChain(TechnologyTypeEnum tech) {
  return AdvisorData::instance && StartTutorialChain(AdvisorData::instance->FindTechnologyEarnedEvent(tech));
}

}  // namespace Kelvarin::Game
