/*
 * Picks the drawing target for a command and hands the backend over inside a Display; a window
 * that cannot be opened falls back to headless, while a failed off-screen surface ends the
 * command.
 */
#include "app/Display.h"

#include <ostream>

#include "engine/backend/OffscreenBackend.h"
#include "engine/backend/WindowBackend.h"

namespace Kelvarin::App {

std::optional<Display> OpenDisplay(Context& ctx, Engine::Log& log, std::string_view program) {
  const Options& o = ctx.options;
  Display d;
  std::string why;
  if (o.screenshot) {
    auto b = Engine::OffscreenBackend::Create(log, 1280, 720, &why);
    if (!b) {
      ctx.err << program << ": cannot draw off-screen for the screenshot: " << why << "\n";
      return std::nullopt;
    }
    // Taken before the move below empties `b`; valid only while the backend lives.
    d.offscreen = b.get();
    d.backend = std::move(b);
    d.mode = "off-screen";
  } else if (o.headless || NoDisplay(ctx.env)) {
    d.mode = "headless";
  } else if (auto b = Engine::WindowBackend::Create(log, {}, &why)) {
    d.backend = std::move(b);
    d.mode = "windowed";
  } else {
    d.mode = "headless (no window could be opened: " + why + ")";
  }
  return d;
}

}  // namespace Kelvarin::App
