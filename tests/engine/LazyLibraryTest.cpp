#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/LazyLibrary.h"

namespace Kelvarin::Engine {
namespace {

// What the window, sound and HTTP forwarding functions rely on: a present function is
// found and callable, and a missing library or function gives null and says which.
TEST(LazyLibrary, FindsPresentFunctionsAndNamesWhatIsMissing) {
  struct Case {
    const char* soname;
    const char* symbol;
    bool found;
    const char* named;  // in the error text when not found
  };
  const Case cases[] = {
      {"libm.so.6", "cos", true, ""},
      {"libm.so.6", "vdn_no_such_function", false, "vdn_no_such_function"},
      {"libvdn-no-such-library.so.0", "cos", false, "libvdn-no-such-library.so.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soname) + " " + c.symbol);
    LazyLibrary library(c.soname);
    using Cos = double (*)(double);
    const Cos f = FindFunction<Cos>(library, c.symbol);
    EXPECT_EQ(f != nullptr, c.found);
    if (c.found) {
      EXPECT_DOUBLE_EQ(f(0.0), 1.0);
      EXPECT_TRUE(library.Error().empty()) << library.Error();
    } else {
      EXPECT_NE(library.Error().find(c.named), std::string::npos) << library.Error();
      // Asking again gives the same answer, without another attempt going wrong otherwise.
      EXPECT_EQ(library.Find(c.symbol), nullptr);
    }
  }
}

}  // namespace
}  // namespace Kelvarin::Engine
