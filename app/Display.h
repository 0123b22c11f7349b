#pragma once
// Where a drawing command draws: off-screen for --screenshot, in a window when there is a
// display and --headless was not given, else nowhere.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Cli.h"

namespace Kelvarin::Engine {
class Backend;
class Log;
class OffscreenBackend;
}  // namespace Kelvarin::Engine

namespace Kelvarin::App {

struct Display {
  std::unique_ptr<Engine::Backend> backend;  // null when headless
  Engine::OffscreenBackend* offscreen = nullptr;  // the backend, when it draws the screenshot
  // "off-screen", "windowed", "headless", or "headless (no window could be opened: WHY)".
  std::string mode;
  bool WindowFailed() const { return mode.starts_with("headless ("); }
};

// Empty when a screenshot was asked for and nothing can draw off-screen; the reason is
// written to the command's error stream, prefixed with `program` ("vdn", "vdn galaxy").
std::optional<Display> OpenDisplay(Context& ctx, Engine::Log& log, std::string_view program);

}  // namespace Kelvarin::App
