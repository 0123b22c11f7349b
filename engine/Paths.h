#pragma once

// Where the game keeps its files.
//   config  $XDG_CONFIG_HOME/vdn, else ~/.config/vdn          (preferences, secrets)
//   data    --data-dir, else $VDN_DATA_DIR, else $XDG_DATA_HOME/vdn,
//           else ~/.local/share/vdn                             (saved games, log, temp)
//   assets  --assets-dir, else $VDN_ASSETS_DIR, else the installed share/vdn (the
//           executable in <prefix>/bin), else data/ beside the executable (or up to two
//           folders above it), else the data/ of the source tree it was built from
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

// Where to look for the assets folder, in the order of the fields.
struct AssetsSearch {
  std::optional<std::filesystem::path> explicitRoot;  // --assets-dir: only this one, if given
  std::optional<std::filesystem::path> envRoot;       // $VDN_ASSETS_DIR
  std::filesystem::path exeDir;  // installed as bin/vdn: ../share/vdn; else data/ beside it
  std::filesystem::path sourceRoot;                   // <source tree>/data
};

// The search a program of this build makes: $VDN_ASSETS_DIR from `env`, the running
// executable and the source tree it was configured from.
AssetsSearch DefaultAssetsSearch(const Environment& env,
                                 const std::optional<std::filesystem::path>& explicitRoot = std::nullopt);

// The first existing folder of the search. An explicit folder that does not exist gives
// nullopt rather than a silent fallback to another one.
std::optional<std::filesystem::path> FindAssetsRoot(const AssetsSearch& search);
// Only the places beside the executable: data/ beside or up to two folders above it.
std::optional<std::filesystem::path> FindAssetsRoot(
    const std::filesystem::path& exeDir,
    const std::optional<std::filesystem::path>& explicitRoot = std::nullopt);

// The assets folder of this process: the one the program chose at start-up
// (SetAssetsRoot), else the default search with the real environment.
std::optional<std::filesystem::path> ProcessAssetsRoot();
void SetAssetsRoot(std::optional<std::filesystem::path> root);

}  // namespace Kelvarin::Engine
