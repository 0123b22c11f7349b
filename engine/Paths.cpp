/*
 * Works out where configuration, user data and assets live, from environment variables, the
 * executable's place and explicit overrides. The environment is passed in as a function, so the
 * folder rules can run against any set of variables. Asset lookup first gathers its candidates
 * into an AssetsSearch and then tests them in order, unless a root was set for the process.
 */
#include "engine/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace Kelvarin::Engine {

namespace fs = std::filesystem;

Environment SystemEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* v = std::getenv(std::string(name).c_str());
    // An empty variable counts as unset, so callers need no check of their own.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
}

namespace {

fs::path HomeDir(const Environment& env) {
  if (auto home = env("HOME")) return *home;
  // No HOME: ask the user database.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  // The call also returns 0 when the user has no entry, leaving result null. The strings in pw
  // point into buf, so the path must be built before returning.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
      result->pw_dir)
    return result->pw_dir;
  return fs::current_path();
}

std::optional<fs::path> AbsoluteVar(const Environment& env, std::string_view name) {
  auto v = env(name);
  if (!v) return std::nullopt;
  fs::path p(*v);
  // A relative value is treated as unset, and the caller falls back to its default.
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<fs::path> BesideExecutable(const fs::path& exeDir) {
  std::error_code ec;
  if (exeDir.empty()) return std::nullopt;
  fs::path dir = exeDir;
  // Looks in the folder itself and two above it: for /a/b/c that is /a/b/c/data, /a/b/data and
  // /a/data.
  for (int up = 0; up < 3; ++up) {
    fs::path candidate = dir / "data";
    if (fs::is_directory(candidate, ec)) return candidate;
    // The parent of the root folder is the root itself, so the climb stops there.
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

}  // namespace

Folders ResolveFolders(const Environment& env, const std::optional<std::string>& dataDirOverride) {
  Folders f;
  if (auto x = AbsoluteVar(env, "XDG_CONFIG_HOME"))
    f.config = *x / "vdn";
  else
    f.config = HomeDir(env) / ".config" / "vdn";

  // The override beats both variables but leaves the config folder alone. Relative paths here are
  // fixed against the current directory at once, so a later change of directory does not move
  // them.
  if (dataDirOverride && !dataDirOverride->empty())
    f.data = fs::absolute(*dataDirOverride);
  else if (auto d = env("VDN_DATA_DIR"))
    f.data = fs::absolute(*d);
  else if (auto x = AbsoluteVar(env, "XDG_DATA_HOME"))
    f.data = *x / "vdn";
  else
    f.data = HomeDir(env) / ".local" / "share" / "vdn";
  return f;
}

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An unreadable link yields an empty path, which the asset searches take as no executable
  // folder.
  return ec ? fs::path() : exe.parent_path();
}

std::optional<fs::path> FindAssetsRoot(const fs::path& exeDir,
                                       const std::optional<fs::path>& explicitRoot) {
  std::error_code ec;
  if (explicitRoot) {
    // An explicit root is final: if it is no folder, the search beside the executable is not
    // tried.
    if (fs::is_directory(*explicitRoot, ec)) return *explicitRoot;
    return std::nullopt;
  }
  return BesideExecutable(exeDir);
}

AssetsSearch DefaultAssetsSearch(const Environment& env, const std::optional<fs::path>& explicitRoot) {
  AssetsSearch s;
  s.explicitRoot = explicitRoot;
  if (auto v = env("VDN_ASSETS_DIR")) s.envRoot = fs::path(*v);
  s.exeDir = ExecutableDir();
#ifdef VDN_SOURCE_ASSETS_DIR
  s.sourceRoot = VDN_SOURCE_ASSETS_DIR;
#endif
  return s;
}

std::optional<fs::path> FindAssetsRoot(const AssetsSearch& s) {
  std::error_code ec;
  auto existing = [&](const fs::path& p) { return !p.empty() && fs::is_directory(p, ec); };
  if (s.explicitRoot) return existing(*s.explicitRoot) ? s.explicitRoot : std::nullopt;
  // A variable naming a missing folder is a mistake worth seeing, not a reason to use
  // whatever else lies around.
  if (s.envRoot) return existing(*s.envRoot) ? s.envRoot : std::nullopt;
  // Installed as <prefix>/bin/vdn with <prefix>/share/vdn, wherever the prefix was moved.
  // A prefix fixed at configure time is not asked: a build folder's program would then
  // read whatever an older install left there instead of its own source tree.
  if (!s.exeDir.empty() && s.exeDir.filename() == "bin") {
    // For a program in /opt/x/bin this is /opt/x/share/vdn.
    fs::path installed = s.exeDir.parent_path() / "share" / "vdn";
    if (existing(installed)) return installed;
  }
  if (auto beside = BesideExecutable(s.exeDir)) return beside;
  if (existing(s.sourceRoot)) return s.sourceRoot;
  return std::nullopt;
}

namespace {
std::optional<fs::path> gAssetsRoot;
// Kept apart from the value because an empty root can be set on purpose, and must then stop the
// search too.
bool gAssetsRootSet = false;
}  // namespace

std::optional<fs::path> ProcessAssetsRoot() {
  if (gAssetsRootSet) return gAssetsRoot;
  // The result is not stored, so until SetAssetsRoot() is called each call searches again.
  return FindAssetsRoot(DefaultAssetsSearch(SystemEnvironment()));
}

void SetAssetsRoot(std::optional<fs::path> root) {
  gAssetsRoot = std::move(root);
  gAssetsRootSet = true;
}

}  // namespace Kelvarin::Engine
