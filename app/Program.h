#pragma once
// The game as `vdn run` assembles it: the drawing (window, off-screen or none), the sound,
// the engine, the process-wide services and the game's scenes, on the main menu. The
// command runs its frames; tests start it the same way and drive its engine.
#include <memory>
#include <string>

#include "app/Cli.h"

namespace Kelvarin::Engine {
class Engine;
class Log;
class MixerAudio;
class OffscreenBackend;
class Preferences;
class SecretStore;
}  // namespace Kelvarin::Engine

namespace Kelvarin::App {

class Program {
 public:
  // The program's start-up, up to the main menu's scene requested; it says what it
  // opened on ctx.out. Null when it cannot start, the reason written to ctx.err.
  static std::unique_ptr<Program> Start(Context& ctx);
  // The application's quit notice to the network layer, then the sound and the engine.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Engine::Engine& GetEngine() { return *engine_; }
  // The backend, when it draws off-screen for the screenshot.
  Engine::OffscreenBackend* Offscreen() const { return offscreen_; }
  // The sound output; none headless.
  Engine::MixerAudio* Sound() const { return sound_.get(); }
  // The main menu has run its start-up.
  bool MenuStarted() const;

 private:
  Program();
  std::unique_ptr<Engine::Log> log_;
  std::unique_ptr<Engine::MixerAudio> sound_;
  std::unique_ptr<Engine::Preferences> preferences_;
  std::unique_ptr<Engine::SecretStore> secrets_;
  std::unique_ptr<Engine::Engine> engine_;
  Engine::OffscreenBackend* offscreen_ = nullptr;
  bool attached_ = false;
};

}  // namespace Kelvarin::App
