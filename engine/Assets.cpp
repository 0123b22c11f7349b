/*
 * Turns a resource path into a file under the root folder and reads it whole. LoadText opens only
 * what Resolve returned, so the path checks there cover reading too.
 */
#include "engine/Assets.h"

#include "engine/Files.h"

namespace Kelvarin::Engine {

namespace fs = std::filesystem;

std::optional<fs::path> Assets::Resolve(std::string_view resourcePath) const {
  if (root_.empty() || resourcePath.empty()) return std::nullopt;
  fs::path rel(resourcePath);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  for (const auto& part : rel)
    if (part == ".." || part == ".") return std::nullopt;
  if (!rel.has_filename()) return std::nullopt;

  std::error_code ec;
  fs::path exact = root_ / rel;
  // A full name wins before extensions are searched, so a file named exactly "English" hides
  // "English.json".
  if (fs::is_regular_file(exact, ec)) return exact;

  fs::path dir = exact.parent_path();
  std::string stem = rel.filename().string();
  std::optional<fs::path> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    if (p.stem().string() != stem || !p.has_extension()) continue;
    // Directory iteration has no promised order, so the smallest name is kept: "English.json"
    // beats "English.txt" whichever comes first.
    if (!best || p.filename() < best->filename()) best = p;
  }
  return best;
}

std::optional<std::string> Assets::LoadText(std::string_view resourcePath) const {
  auto file = Resolve(resourcePath);
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

}  // namespace Kelvarin::Engine
