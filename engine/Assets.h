#pragma once

// Text assets by resource path: "Translations/English" names a file under the assets
// folder, with or without its extension ("Translations/English.json"). Resource paths
// come from data (the rules catalogue, scene settings), so they are confined to the
// assets folder: absolute paths and ".." parts are refused.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvarin::Engine {

class Assets {
 public:
  Assets() = default;
  explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& Root() const { return root_; }
  bool Available() const { return !root_.empty(); }

  // The file a resource path names, or nullopt (missing, or not a safe path). When only
  // extensions tell candidates apart, the alphabetically first one wins.
  std::optional<std::filesystem::path> Resolve(std::string_view resourcePath) const;
  // The file's whole text, or nullopt.
  std::optional<std::string> LoadText(std::string_view resourcePath) const;

 private:
  std::filesystem::path root_;
};

}  // namespace Kelvarin::Engine
