#pragma once

// A component that writes down what happens to it, "what@frame", for order checks.
// Declare the Journal before the Engine: components write to it until the engine goes.

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace Kelvarin::Engine::Testing {

struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& what, std::uint64_t frame) {
    lines.push_back(what + "@" + std::to_string(frame));
  }
};

class Probe : public Component {
 public:
  explicit Probe(Journal* journal, std::string tag = "p", bool frameCalls = false)
      : journal_(journal), tag_(std::move(tag)), frameCalls_(frameCalls) {}

  void Mark(const std::string& what) {
    journal_->Add(what, GetEngine().Time().frameCount);
  }

  int updates = 0;
  int lateUpdates = 0;

 protected:
  void OnCreate() override { Mark(tag_ + ".create"); }
  void OnEnable() override { Mark(tag_ + ".enable"); }
  void OnDisable() override { Mark(tag_ + ".disable"); }
  void OnStart() override { Mark(tag_ + ".start"); }
  void OnUpdate() override {
    ++updates;
    if (frameCalls_) Mark(tag_ + ".update");
  }
  void OnLateUpdate() override {
    ++lateUpdates;
    if (frameCalls_) Mark(tag_ + ".late");
  }
  void OnDestroy() override { Mark(tag_ + ".destroy"); }

 private:
  Journal* journal_;
  std::string tag_;
  bool frameCalls_;
};

// Log capture for checks on what the engine reported.
struct LogCapture {
  Log log{Log::Silent{}};
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  LogCapture() {
    log.AddSink([this](LogLevel level, std::string_view m) {
      if (level == LogLevel::Error) errors.emplace_back(m);
      if (level == LogLevel::Warning) warnings.emplace_back(m);
    });
  }
};

inline EngineConfig QuietConfig(LogCapture& capture, double step = 0.1) {
  EngineConfig config;
  config.backend = std::make_unique<HeadlessBackend>(step);
  config.log = &capture.log;
  return config;
}

}  // namespace Kelvarin::Engine::Testing
