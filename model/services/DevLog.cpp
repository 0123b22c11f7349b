/*
 * Looks up the current engine on every call, so messages move from standard error to its log once
 * one exists.
 */
#include "model/services/DevLog.h"

#include <iostream>

#include "engine/Engine.h"

namespace Kelvarin::Game {

void DevLog(std::string_view message, Engine::LogLevel level) {
  if (Engine::Engine* engine = Engine::Engine::Current()) {
    engine->GetLog().Write(level, message);
    return;
  }
  std::cerr << '[' << Engine::LogLevelName(level) << "] " << message << '\n';
}

}  // namespace Kelvarin::Game
