#pragma once
// A scratch copy of the tiny fixture catalogue in which a test may replace files.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace RulesTest {

inline std::filesystem::path TinyFolder() {
  return std::filesystem::path(VDN_FIXTURES_DIR) / "rules" / "tiny";
}

class ScratchRules {
 public:
  ScratchRules() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("vdn-rules-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
            std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(TinyFolder(), dir_);
  }
  ~ScratchRules() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << text;
  }
  void Remove(const std::string& file) const { std::filesystem::remove(dir_ / file); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
};

}  // namespace RulesTest
