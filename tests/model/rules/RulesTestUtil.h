#pragma once
// A scratch copy of the tiny fixture catalogue in which a test may replace files.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/TempDir.h"

namespace RulesTest {

inline std::filesystem::path TinyFolder() {
  return std::filesystem::path(VDN_FIXTURES_DIR) / "rules" / "tiny";
}

class ScratchRules {
 public:
  ScratchRules() {
    dir_ = scratch_.path / "rules";
    std::filesystem::copy(TinyFolder(), dir_);
  }
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << text;
  }
  void Remove(const std::string& file) const { std::filesystem::remove(dir_ / file); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  Kelvarin::Engine::Testing::TempDir scratch_;
  std::filesystem::path dir_;
};

}  // namespace RulesTest
