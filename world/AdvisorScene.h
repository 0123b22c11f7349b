#pragma once
// The game scene's advisor events as a component: while it lives its events are the
// instance the advisor, the screens and the saved game reach (the saved game records
// which were shown).
#include <filesystem>

#include "engine/Component.h"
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

}  // namespace Kelvarin::Game
