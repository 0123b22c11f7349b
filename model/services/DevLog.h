#pragma once
// The developer log: the running engine's log, or standard error before an engine exists.
// Not the player-visible log file (Global::WriteLog).
#include <string_view>

#include "engine/Log.h"

namespace Kelvarin::Game {

void DevLog(std::string_view message, Engine::LogLevel level = Engine::LogLevel::Info);

}  // namespace Kelvarin::Game
