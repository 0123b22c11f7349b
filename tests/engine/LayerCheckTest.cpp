// The build's layer check, run on small trees that carry this repository's layer diagram.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/TempDir.h"

namespace Kelvarin::Engine {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string output;
};

Result RunCheck(const char* script, const fs::path& root) {
  const std::string command =
      std::string(VDN_SOURCE_DIR) + "/scripts/" + script + " '" + root.string() + "' 2>&1";
  Result r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

Result CheckTree(const fs::path& root) { return RunCheck("check-layers.sh", root); }

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(LayerCheck, RefusesEveryUpwardIncludeAndOnlyThose) {
  struct Case {
    const char* file;
    const char* text;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {"model/A.h", "#include <world/HexWorld.h>\n", "model/A.h:1: model must not include world/"},
      {"model/A.h", "#include \"world/HexWorld.h\"\n", "model must not include world/"},
      {"world/A.cpp", "#include \"net/VDNClient.h\"\n", "world must not include net/"},
      {"generator/A.cpp", "  #  include   \"world/HexWorld.h\"\n", "generator must not include world/"},
      // The engine reads its layout files with the codec's JSON; the codec knows no engine.
      {"codec/A.cpp", "#include \"engine/Object.h\"\n", "codec must not include engine/"},
      {"engine/A.cpp", "#include \"codec/Json.h\"\n", nullptr},
      {"net/A.cpp", "#include \"galaxy/G.h\"\n", "net must not include galaxy/"},
      {"ui/hud/A.cpp", "#include \"ui/menus/M.h\"\n", "ui/hud must not include ui/menus/"},
      {"render/A.cpp", "#include \"app/Cli.h\"\n", "render must not include app/"},
      // The protocol clients sit below the screens, beside the map drawing.
      {"net/A.cpp", "#include \"ui/common/Screen.h\"\n", "net must not include ui/common/"},
      {"net/A.cpp", "#include \"render/HexMapCamera.h\"\n", "net must not include render/"},
      {"ui/common/A.cpp", "#include \"ui/hud/TopBar.h\"\n", "ui/common must not include ui/hud/"},
      {"ui/menus/A.cpp", "#include \"net/VDNClient.h\"\n#include \"ui/common/Screen.h\"\n", nullptr},
      {"galaxy/A.cpp", "#include \"ui/screens/S.h\"\n#include \"net/VDNClient.h\"\n", nullptr},
      // Downward, within a folder, system headers that share a folder's name, tests.
      {"world/A.cpp", "#include \"model/Enums.h\"\n#include <engine/Object.h>\n", nullptr},
      {"model/hex/A.cpp", "#include \"model/units/Unit.h\"\n", nullptr},
      {"engine/A.cpp", "#include <net/if.h>\n", nullptr},
      {"app/A.cpp", "#include \"net/VDNClient.h\"\n#include \"galaxy/G.h\"\n", nullptr},
      {"tests/model/A.cpp", "#include \"world/HexWorld.h\"\n", nullptr},
  };
  for (const Case& c : cases) {
    Testing::TempDir tree;
    fs::create_directories(tree / "docs");
    fs::copy_file(fs::path(VDN_SOURCE_DIR) / "docs/architecture.md", tree / "docs/architecture.md");
    // The headers that angle includes of the project name exist in a real tree.
    for (const char* header : {"world/HexWorld.h", "engine/Object.h", "model/Enums.h"})
      Write(tree / header, "#pragma once\n");
    Write(tree / c.file, c.text);
    Result r = CheckTree(tree.path);
    if (c.refusal) {
      EXPECT_EQ(r.status, 1) << c.file << ": " << c.text;
      EXPECT_NE(r.output.find(c.refusal), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.status, 0) << c.file << ": " << c.text << r.output;
    }
  }
}

// A slot is `<Subject>Slot` and lists itself by that name; its implementer is not `...Slot`.
TEST(LayerCheck, RefusesSlotsNamedOutsideTheRule) {
  struct Case {
    const char* file;
    const char* text;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {"world/A.h", "class CardSlot : public Engine::Upward<CardSlot, \"CardSlot\"> {};\n", nullptr},
      {"world/A.h", "class ListSlot : public ToggledPanel, public Engine::Upward<ListSlot, \"ListSlot\"> {};\n",
       nullptr},
      {"model/A.h", "class CardHooks : public Engine::Upward<CardHooks, \"CardHooks\"> {};\n",
       "model/A.h:1: slot CardHooks is named <Subject>Slot"},
      {"world/A.h", "class CardSlot : public Engine::Upward<CardSlot, \"UICard\"> {};\n",
       "slot CardSlot lists itself as \"UICard\""},
      {"ui/hud/A.h", "class UICardSlot : public UIScreen, public Game::CardSlot {\n",
       "ui/hud/A.h:1: UICardSlot implements a slot"},
      {"ui/hud/A.h", "class UICard : public UIScreen, public Game::CardSlot {\n", nullptr},
      {"engine/A.h", "class FreeSlot : public Component {\n", nullptr},
      // Tests' doubles and their slots are named as the test likes.
      {"tests/engine/A.cpp", "class Ping : public Upward<Ping, \"Test.Ping\"> {};\n", nullptr},
  };
  for (const Case& c : cases) {
    Testing::TempDir tree;
    fs::create_directories(tree / "docs");
    fs::copy_file(fs::path(VDN_SOURCE_DIR) / "docs/architecture.md", tree / "docs/architecture.md");
    Write(tree / c.file, c.text);
    Result r = CheckTree(tree.path);
    if (c.refusal) {
      EXPECT_EQ(r.status, 1) << c.file << ": " << c.text;
      EXPECT_NE(r.output.find(c.refusal), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.status, 0) << c.file << ": " << c.text << r.output;
    }
  }
}

TEST(LayerCheck, ThisTreeKeepsItsLayers) {
  Result r = CheckTree(VDN_SOURCE_DIR);
  EXPECT_EQ(r.status, 0) << r.output;
}

// g++ 12 destroys a co_await expression's temporaries twice when the waiting routine is
// destroyed; the routine check keeps lambdas written inside the co_await out.
TEST(RoutineCheck, RefusesAConditionWrittenInsideTheAwait) {
  struct Case {
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {"  co_await " "Engine::Until([h] { return !h.Get(); });\n", true},
      {"  co_await " "Until( [&] { return done; });\n", true},
      {"  auto gone = [h] { return !h.Get(); };\n  co_await Engine::Until(gone);\n", false},
      {"  engine.RunUntil([&] { return done; }, 10);\n", false},
      // A lambda handed to any routine's std::function parameter is a temporary too.
      {"  co_await " "Run([this] { Step(); });\n", true},
      {"  co_await " "engine.Delay(0.5, [h]() mutable { h.Reset(); });\n", true},
      {"  co_await " "Wait(delays[i]);\n", false},
  };
  for (const Case& c : cases) {
    Testing::TempDir tree;
    Write(tree / "world/A.cpp", c.text);
    Result r = RunCheck("check-routines.sh", tree.path);
    EXPECT_EQ(r.status, c.refused ? 1 : 0) << c.text << r.output;
  }
  EXPECT_EQ(RunCheck("check-routines.sh", VDN_SOURCE_DIR).status, 0);
}

}  // namespace
}  // namespace Kelvarin::Engine
