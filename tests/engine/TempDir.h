#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace Kelvarin::Engine::Testing {

// A fresh folder under the system's temporary folder, removed with its contents.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vdn-test-XXXXXX").string();
    if (char* p = ::mkdtemp(tmpl.data())) path = p;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

}  // namespace Kelvarin::Engine::Testing
