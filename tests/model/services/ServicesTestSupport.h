#pragma once
// Shared by the services tests: an engine whose log lines are kept for inspection.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::Testing {

using Engine::Testing::TempDir;

class CapturedLog {
 public:
  CapturedLog() : log_(Engine::Log::Silent{}) {
    log_.AddSink([this](Engine::LogLevel, std::string_view m) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(m);
    });
  }
  Engine::Log& log() { return log_; }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Has(const std::string& line) {
    for (const auto& l : Lines())
      if (l == line) return true;
    return false;
  }
  bool HasPrefix(const std::string& prefix) {
    for (const auto& l : Lines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

 private:
  Engine::Log log_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// An engine logging into a CapturedLog; the log outlives the engine.
struct LoggedEngine {
  CapturedLog captured;
  std::unique_ptr<Engine::Engine> engine;
  LoggedEngine() {
    Engine::EngineConfig config;
    config.log = &captured.log();
    engine = std::make_unique<Engine::Engine>(std::move(config));
  }
};

}  // namespace Kelvarin::Testing
