#pragma once

// The command line of `vdn`:  vdn [options] [command [command arguments...]]
// The program's options may come before or after the command; every other argument
// after the command belongs to it, and the command parses its own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/Paths.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::App {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<std::uint64_t> frames;
  std::optional<std::string> screenshot;  // PNG of the last frame, drawn off-screen
  std::optional<std::string> dataDir;
  std::optional<std::string> assetsDir;
  std::string command;  // empty: "run"
  std::vector<std::string> commandArgs;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the line was understood
};

// `args` without the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// Set by the program's main: the process ends as soon as its command returns, so a
// command may leave what it built to the process's end rather than tear it down.
void SetProcessEndsAfterCommand();
bool ProcessEndsAfterCommand();

// What a command gets to work with.
struct Context {
  const Options& options;
  const Engine::Environment& env;
  std::ostream& out;
  std::ostream& err;
};

struct Command {
  std::string name;
  std::string summary;
  std::function<int(Context&)> run;
  std::string usage;  // `vdn NAME --help`
};

// The commands `vdn` knows, "run" first.
const std::vector<Command>& Commands();

// No display to open a window on ($DISPLAY and $WAYLAND_DISPLAY unset)?
bool NoDisplay(const Engine::Environment& env);

// The whole program; returns the exit status (0 fine, 1 failed, 2 bad command line).
int Main(const std::vector<std::string>& args, const Engine::Environment& env, std::ostream& out,
         std::ostream& err);

}  // namespace Kelvarin::App
