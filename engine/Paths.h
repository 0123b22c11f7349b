#pragma once

// Where the game keeps its files.
//   config  $XDG_CONFIG_HOME/vdn, else ~/.config/vdn          (preferences, secrets)
//   data    --data-dir, else $VDN_DATA_DIR, else $XDG_DATA_HOME/vdn,
//           else ~/.local/share/vdn                             (saved games, log, temp)
//   assets  a given folder, else data/ beside the executable (or up to two folders
//           above it, which finds the source tree's data/ from a build folder)
// Relative XDG values are ignored, as the XDG rules say. Nothing is created here.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvarin::Engine {

// Reads an environment variable; unset and empty both give nullopt. Injectable so that
// tests never look at the real environment.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;
Environment SystemEnvironment();

struct Folders {
  std::filesystem::path config;
  std::filesystem::path data;
};

Folders ResolveFolders(const Environment& env,
                       const std::optional<std::string>& dataDirOverride = std::nullopt);

// The folder holding the running executable (empty if unknown).
std::filesystem::path ExecutableDir();

// The assets folder: `explicitRoot` if given, else the first existing data/ beside or
// above `exeDir`. nullopt when none exists.
std::optional<std::filesystem::path> FindAssetsRoot(
    const std::filesystem::path& exeDir,
    const std::optional<std::filesystem::path>& explicitRoot = std::nullopt);

}  // namespace Kelvarin::Engine
