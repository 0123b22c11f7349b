// Every layout file of data/ui/ builds (with the theme's styles and the interface's
// sprites), names only translation keys the English table has, and shows no text
// larger than its rectangle on a large and on a phone-sized screen; every style of the
// theme builds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "tests/ui/common/ScreenFixture.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;
namespace fs = std::filesystem;

// Walks data/ui/ on disk and builds what it finds, so a new layout or style is covered without an
// edit here. Overflows() compares the laid-out size of a text with its rectangle, which means
// something only after a frame has run the layout, so callers step the engine first. The last two
// tests build small screens from inline JSON, to show that a missing key and an oversized text are
// really reported.
struct LayoutFiles : Testing::ScreenFixture {
  // The texts of the built tree that do not fit their rectangles.
  std::vector<std::string> Overflows(Engine::Object& root) {
    std::vector<std::string> out;
    for (Ui::Text* t : root.GetComponentsInChildren<Ui::Text>()) {
      if (t->GetText().empty()) continue;
      Ui::Rect r = t->Rect().GetRect();
      // The text is laid out at the width of its rectangle, so one that wraps can outgrow it in
      // height, while one that does not wrap outgrows it in width.
      const Ui::TextLayout& l = t->Layout(r.width);
      // Half a unit is forgiven for rounding: 20.5 passes in a height of 20, 20.6 is reported.
      if (l.height > r.height + 0.5f || l.width > r.width + 0.5f)
        out.push_back("'" + t->GetText() + "' in " + t->GetObject().Name() + " (" + std::to_string(l.width) + " x " +
                      std::to_string(l.height) + " in " + std::to_string(r.width) + " x " + std::to_string(r.height) + ")");
    }
    return out;
  }
};

TEST_F(LayoutFiles, EveryLayoutBuildsKnowsItsKeysAndFitsItsTexts) {
  if (!Ui::Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(VDN_SOURCE_DIR) / "data/ui"))
    // The theme is no screen: its own test below.
    if (e.path().extension() == ".json" && e.path().filename() != "Theme.json") files.push_back(e.path());
  // An empty list would let the loop below pass without building anything.
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    std::string name = fs::relative(file, fs::path(VDN_SOURCE_DIR) / "data/ui").replace_extension().string();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{800, 480}}) {
      engine->GetGraphics().SetScreenSize(w, h);
      std::string error;
      Engine::ObjectHandle root =
          Ui::LoadScreen(*engine, assets, name, stack->ReadyOptions(), &stack->GetObject(), &error);
      ASSERT_TRUE(root) << name << ": " << error;
      root->SetActive(true);
      // Turns on the root's direct children, so parts the layout starts hidden are measured too;
      // deeper objects keep their state.
      for (Engine::Object* c : root->Children()) c->SetActive(true);
      engine->Frame();
      for (const std::string& o : Overflows(*root)) ADD_FAILURE() << name << " at " << w << "x" << h << ": " << o;
      // The frame after Destroy() lets the removal finish before the next size is built under the
      // same parent.
      root->Destroy();
      engine->Frame();
    }
  }
}

// A layout lies in the folder of its screen's source, the leading ui/ dropped; one in a
// folder of its own is one nobody looks for beside its class.
TEST(LayoutFolders, EveryLayoutFolderMirrorsASourceFolder) {
  const fs::path source(VDN_SOURCE_DIR);
  std::size_t folders = 0;
  for (const auto& e : fs::recursive_directory_iterator(source / "data/ui")) {
    if (!e.is_directory()) continue;
    bool holdsLayouts = false;
    for (const auto& f : fs::directory_iterator(e.path())) holdsLayouts |= f.path().extension() == ".json";
    // A folder that holds only subfolders needs no mirror; the subfolders are visited on their
    // own.
    if (!holdsLayouts) continue;
    ++folders;
    const fs::path folder = fs::relative(e.path(), source / "data/ui");
    // For data/ui/common either ui/common or common in the source tree will do.
    EXPECT_TRUE(fs::is_directory(source / "ui" / folder) || fs::is_directory(source / folder))
        << "data/ui/" << folder.string() << " mirrors no source folder";
  }
  EXPECT_GT(folders, 0u);
}

TEST_F(LayoutFiles, EveryStyleOfTheThemeBuildsOnABareElement) {
  std::string error;
  std::shared_ptr<const Ui::Theme> theme = Ui::LoadTheme(assets, &error);
  ASSERT_TRUE(theme) << error;
  ASSERT_GT(theme->styles.Size(), 0u);
  for (std::size_t i = 0; i < theme->styles.Size(); ++i) {
    const std::string& style = theme->styles.KeyAt(i);
    Engine::ObjectHandle h = Ui::BuildScreen(*engine, R"({"root": {"style": ")" + style + R"("}})",
                                             stack->ReadyOptions(), nullptr, &error);
    EXPECT_TRUE(h) << style << ": " << error;
    if (h) h->Destroy();
  }
}

TEST_F(LayoutFiles, AKeyWithoutAnEnglishTextBuildsNothing) {
  std::string error;
  Engine::ObjectHandle h = Ui::BuildScreen(
      *engine, R"({"root": {"children": [{"name": "L", "text": {"key": "NoSuchKeyAnywhere"}}]}})", stack->options,
      nullptr, &error);
  EXPECT_FALSE(h);
  EXPECT_NE(error.find("screen.root.children[0].text.key: no text for the key 'NoSuchKeyAnywhere'"), std::string::npos)
      << error;
  // A build with a known key succeeds under the same options, so the failure above is down to the
  // key.
  h = Ui::BuildScreen(*engine, R"({"root": {"text": {"key": "Medium"}}})", stack->options, nullptr, &error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->GetComponent<Ui::Text>()->GetText(), "Medium");
}

TEST_F(LayoutFiles, TheOverflowCheckSeesATextTooLargeForItsRectangle) {
  if (!Ui::Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  std::string error;
  // All three children stretch over 60 x 20: Wide may not wrap and spills sideways, Tall wraps at
  // 60 and spills downwards, Fits stays inside.
  Engine::ObjectHandle h = Ui::BuildScreen(*engine, R"({"root": {"size": [60, 20], "children": [
      {"name": "Fits", "stretch": true, "text": {"text": "Go", "size": 14}},
      {"name": "Wide", "stretch": true, "text": {"text": "A caption far too long", "wrap": false}},
      {"name": "Tall", "stretch": true, "text": {"text": "Words that wrap onto many lines", "size": 14}}]}})",
                                           stack->options, &stack->GetObject(), &error);
  ASSERT_TRUE(h) << error;
  engine->Frame();
  std::vector<std::string> found = Overflows(*h);
  // Stops here on another count, since the next lines index both entries; they come in child
  // order.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0].find("in Wide"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("in Tall"), std::string::npos) << found[1];
}

}  // namespace
}  // namespace Kelvarin::UI
