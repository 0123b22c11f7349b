// The file browser keeps to the data folder: typed names with a folder part, "." and
// "..", links that lead out, and the parent of the data folder are all refused; a file is
// deleted only once the user confirms, and only inside the folder.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/InputField.h"
#include "model/services/TranslationManager.h"
#include "net/web/DropBoxClient.h"
#include "tests/net/web/CloudStandIn.h"
#include "tests/ui/common/ScreenFixture.h"
#include "tests/engine/TempDir.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIFileBrowser.h"

namespace Kelvarin::UI {
namespace {

namespace fs = std::filesystem;
using Engine::Testing::TempDir;

struct Folders {
  TempDir outside, data;
  // Built from data, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  fs::path saves = data / "SavedGame";
  Folders() {
    fs::create_directories(saves / "campaign");
    std::ofstream(saves / "one.vdn") << "x";
    // Two near misses for the ".vdn" filter: the same letters in capitals here, and on the next
    // line a longer extension that begins the same way.
    std::ofstream(saves / "two.VDN") << "x";
    std::ofstream(saves / "map.vdnm") << "x";
    std::ofstream(outside / "secret.vdn") << "x";
    // Two ways out by link, one through a folder and one through a file. Both calls throw when a
    // link cannot be made, so on a system that forbids links the tests stop at set-up.
    fs::create_directory_symlink(outside.path, saves / "away");
    fs::create_symlink(outside / "secret.vdn", saves / "link.vdn");
  }
};

// "new game.vdn" is accepted although no such file exists, because a save needs new names.
// "link.vdn" is refused although it lies in the folder, because its target does not.
TEST(FileBrowserNames, OnlyAPlainNameOfAFileInsideTheFolderIsTaken) {
  Folders f;
  struct Case {
    const char* name;
    bool taken;
  } const cases[] = {
      {"one.vdn", true},       {"new game.vdn", true},   {"", false},          {".", false},
      {"..", false},           {"../one.vdn", false},    {"../../etc/passwd", false},
      {"campaign/x.vdn", false}, {"/etc/passwd", false}, {"a\\b.vdn", false},  {"link.vdn", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<fs::path> p = InsideFolder(f.data.path, f.saves, c.name);
    EXPECT_EQ(p.has_value(), c.taken);
    if (p) {
      EXPECT_EQ(*p, f.saves / c.name);
    }
  }
  EXPECT_FALSE(InsideFolder(f.data.path, f.saves / "away", "secret.vdn")) << "a folder reached through a link";
  // The name is harmless here, so the refusal has to come from the folder itself.
  EXPECT_FALSE(InsideFolder(f.data.path, f.data.path / "..", "x.vdn"));
  EXPECT_TRUE(IsInside(f.data.path, f.saves / "campaign"));
  // A sibling sharing the start of the name: with the data folder at /tmp/d, the text
  // "/tmp/d-other" begins with it and is still outside. A plain comparison of text would let it
  // through.
  EXPECT_FALSE(IsInside(f.data.path, f.data.path.string() + "-other"));
}

struct Browser : Testing::ScreenFixture, Folders {
  UIFileBrowser* browser = nullptr;
  // Keeps each answer of the callback. No entry means the browser has not answered, an entry with
  // a path is a pick, and an empty entry is a browser that was closed.
  std::vector<std::optional<fs::path>> chosen;
  Browser() {
    Utils::TranslationManager::SetAssets(assets);
    Utils::TranslationManager::LoadJson("en");
    browser = stack->Open<UIFileBrowser>("menus/FileBrowser");
    // The ASSERT macros cannot be used in a constructor. Throwing makes gtest fail the test before
    // its body can use a null browser.
    if (!browser) throw std::runtime_error("the file browser's layout did not build");
    browser->root = data.path;
    browser->startFolder = saves;
    stack->Open<UIMessageBox>("MessageBox");
    stack->Open<UIInputBox>("InputBox");
  }
  void Open(bool forSave) {
    browser->Show([this](const std::optional<fs::path>& f) { chosen.push_back(f); }, ".vdn", forSave);
    engine->Frame();
  }
  // A row's object carries the name of its file or folder, which is also the last step of the
  // paths clicked. Rows that are switched off do not count as shown.
  std::vector<std::string> Rows(const char* list) {
    std::vector<std::string> out;
    for (Engine::Object* row : Find(std::string("UIFileBrowser/Box/Lists/") + list + "/Viewport/Content").Children())
      if (row->ActiveSelf()) out.push_back(row->Name());
    return out;
  }
};

TEST_F(Browser, ItListsTheFolderAndHandsBackAPickedFile) {
  Open(false);
  EXPECT_EQ(Rows("Folders"), (std::vector<std::string>{"campaign"})) << "the link that leads out is not offered";
  EXPECT_EQ(Rows("Files"), (std::vector<std::string>{"link.vdn", "one.vdn"})) << "the extension is compared exactly";
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/one.vdn");
  // The error is only a notice at this point. Ok still hands the path back, and refusing the file
  // is left to the caller.
  EXPECT_NE(browser->Notice().find("Error: "), std::string::npos) << "a file of one byte is no saved game";
  Click("UIFileBrowser/Box/Buttons/Ok");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], saves / "one.vdn");
  EXPECT_FALSE(browser->IsShown());

  // A link to a file outside is listed by name, but never handed back.
  Open(false);
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/link.vdn");
  Click("UIFileBrowser/Box/Buttons/Ok");
  EXPECT_EQ(chosen.size(), 1u);
  EXPECT_TRUE(browser->IsShown());
  Click("UIFileBrowser/Box/Buttons/Close");
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1], std::nullopt) << "closing hands back no file";
}

TEST_F(Browser, ATypedNameThatLeavesTheFolderIsRefused) {
  Open(true);
  // From SavedGame, the first and the last name both lead to escape.vdn in the data folder, which
  // is still inside the root. For a typed name the limit is therefore the folder shown, not just
  // the data folder.
  for (const char* name : {"../escape.vdn", "..", "campaign/../../escape.vdn"}) {
    SCOPED_TRACE(name);
    Find("UIFileBrowser/Box/Name").GetComponent<Engine::Ui::InputField>()->SetText(name);
    Click("UIFileBrowser/Box/Buttons/Ok");
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(browser->IsShown());
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the notice begins with "Error: ".
    EXPECT_EQ(browser->Notice().rfind("Error: ", 0), 0u) << browser->Notice();
  }
  EXPECT_FALSE(fs::exists(data.path.parent_path() / "escape.vdn"));
  // Typed through the event system, a plain name is taken in the folder shown.
  Click("UIFileBrowser/Box/Lists/Folders/Viewport/Content/campaign");
  EXPECT_EQ(browser->CurrentPath(), fs::canonical(saves / "campaign"));
  Click("UIFileBrowser/Box/Name");
  Type("mygame.vdn");
  Click("UIFileBrowser/Box/Buttons/Ok");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], fs::canonical(saves / "campaign") / "mygame.vdn");
}

TEST_F(Browser, GoingUpStopsAtTheDataFolder) {
  Open(false);
  Click("UIFileBrowser/Box/Buttons/Up");
  EXPECT_EQ(browser->CurrentPath(), fs::canonical(data.path));
  EXPECT_EQ(Rows("Folders"), (std::vector<std::string>{"SavedGame"}));
  Click("UIFileBrowser/Box/Buttons/Up");
  EXPECT_EQ(browser->CurrentPath(), fs::canonical(data.path)) << "nothing above the data folder is shown";
  EXPECT_EQ(browser->Notice().rfind("Error: ", 0), 0u);
  // Called directly because neither folder has a row to click. A refused folder leaves the current
  // one in place.
  browser->OpenFolder(saves / "away");
  EXPECT_EQ(browser->CurrentPath(), fs::canonical(data.path));
  browser->OpenFolder(data.path / "..");
  EXPECT_EQ(browser->CurrentPath(), fs::canonical(data.path));
}

TEST_F(Browser, DeletingAsksFirstAndRemovesOnlyTheConfirmedFileOfTheFolder) {
  Open(false);
  Click("UIFileBrowser/Box/Buttons/Delete");
  EXPECT_FALSE(Find("InputBox").ActiveSelf()) << "with no file picked nothing is asked";

  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/one.vdn");
  Click("UIFileBrowser/Box/Buttons/Delete");
  ASSERT_TRUE(Find("InputBox").ActiveSelf());
  EXPECT_EQ(TextAt("InputBox/Box/Title"), "Delete file");
  EXPECT_EQ(TextAt("InputBox/Box/Message"), "Are you sure you want to delete the file one.vdn");
  PictureAs("UIFileBrowserDelete");
  Click("InputBox/Box/Buttons/Cancel");
  EXPECT_TRUE(fs::exists(saves / "one.vdn")) << "cancelled";

  // Cancelling keeps the file picked, so Delete can be pressed again without a new pick.
  Click("UIFileBrowser/Box/Buttons/Delete");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_FALSE(fs::exists(saves / "one.vdn"));
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "Delete File");
  EXPECT_EQ(TextAt("MessageBox/Box/Message"), "Done");
  engine->Frame();
  EXPECT_EQ(Rows("Files"), (std::vector<std::string>{"link.vdn"})) << "the folder is listed again";
  EXPECT_TRUE(browser->IsShown()) << "deleting chooses nothing";
  EXPECT_TRUE(chosen.empty());

  // A link leading out is never followed to its target, nor removed.
  RunSeconds(3.5);
  EXPECT_FALSE(Find("MessageBox").ActiveSelf()) << "the notice closes by itself";
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/link.vdn");
  Click("UIFileBrowser/Box/Buttons/Delete");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(TextAt("MessageBox/Box/Message").rfind("Error cannot delete the file: ", 0), 0u);
  EXPECT_TRUE(fs::exists(outside / "secret.vdn"));
  // is_symlink looks at the link itself, while exists follows it to the target. Together the two
  // checks show that neither end was removed.
  EXPECT_TRUE(fs::is_symlink(saves / "link.vdn"));
}

TEST_F(Browser, DeletingATypedNameKeepsToTheFolder) {
  // A real file exactly where "../escape.vdn" leads from SavedGame, so a deletion that followed
  // the name would show.
  std::ofstream(data.path / "escape.vdn") << "x";
  Open(true);
  // "campaign" is a plain name inside the folder but names an empty folder, which a bare
  // fs::remove would delete.
  for (const char* name : {"../escape.vdn", "campaign"}) {
    SCOPED_TRACE(name);
    Find("UIFileBrowser/Box/Name").GetComponent<Engine::Ui::InputField>()->SetText(name);
    Click("UIFileBrowser/Box/Buttons/Delete");
    Click("InputBox/Box/Buttons/Ok");
    EXPECT_EQ(TextAt("MessageBox/Box/Message").rfind("Error cannot delete the file: ", 0), 0u);
    Click("MessageBox/Box/Close");
  }
  EXPECT_TRUE(fs::exists(data.path / "escape.vdn"));
  EXPECT_TRUE(fs::is_directory(saves / "campaign"));
}

// In the cloud storage the browser lists folders before saved games, walks up to the
// root and no further, hands back the chosen remote path, deletes once confirmed, and a
// refused token sends the player back to approval.
TEST_F(Browser, TheCloudFolderIsWalkedChosenFromAndDeletedIn) {
  TestWeb::CloudStandIn service;
  service.folders = {"/games", "/maps"};
  service.files = {{"/games/b.vdn", "b"}, {"/games/a.vdn", "a"}, {"/games/notes.txt", "n"}, {"/top.vdn", "t"}};
  // The hosts and the token are static and would reach into later tests, so the destructor clears
  // them even when an assertion ends the test early. With a token set from the start, no approval
  // is asked for.
  struct Hosts {
    explicit Hosts(const std::string& base, const std::string& token) {
      Net::DropBoxClient::authorizeHost = Net::DropBoxClient::apiHost = Net::DropBoxClient::contentHost = base;
      Net::DropBoxClient::token = token;
    }
    ~Hosts() {
      Net::DropBoxClient::authorizeHost = Net::DropBoxClient::apiHost = Net::DropBoxClient::contentHost = "";
      Net::DropBoxClient::token.clear();
    }
  } hosts(service.Base(), service.accessToken);
  std::vector<std::string> remote;
  // The last argument makes the Cloud button appear and receives the remote path of a cloud pick.
  // It holds a reference to remote, so it must not be called once this test is over.
  browser->Show([this](const std::optional<fs::path>& f) { chosen.push_back(f); }, ".vdn", false,
                [&](const std::string& path) { remote.push_back(path); });
  engine->Frame();
  Click("UIFileBrowser/Box/Buttons/Cloud");
  EXPECT_EQ(browser->CurrentStorage(), UIFileBrowser::Storage::Cloud);
  EXPECT_EQ(browser->CloudPath(), "/");
  EXPECT_EQ(Rows("Folders"), (std::vector<std::string>{"games", "maps"}));
  EXPECT_EQ(Rows("Files"), std::vector<std::string>{"top.vdn"});
  Click("UIFileBrowser/Box/Lists/Folders/Viewport/Content/games");
  EXPECT_EQ(Rows("Files"), (std::vector<std::string>{"a.vdn", "b.vdn"})) << "sorted, other extensions left out";
  Click("UIFileBrowser/Box/Buttons/Up");
  EXPECT_EQ(browser->CloudPath(), "/");
  Click("UIFileBrowser/Box/Buttons/Up");
  EXPECT_EQ(browser->CloudPath(), "/") << "nothing above the root";

  Click("UIFileBrowser/Box/Lists/Folders/Viewport/Content/games");
  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/a.vdn");
  Click("UIFileBrowser/Box/Buttons/Delete");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(service.files.count("/games/a.vdn"), 0u);
  EXPECT_EQ(TextAt("MessageBox/Box/Message"), "Done");
  engine->Frame();
  EXPECT_EQ(Rows("Files"), std::vector<std::string>{"b.vdn"}) << "the folder is listed again";
  RunSeconds(3.5);

  Click("UIFileBrowser/Box/Lists/Files/Viewport/Content/b.vdn");
  Click("UIFileBrowser/Box/Buttons/Ok");
  EXPECT_EQ(remote, std::vector<std::string>{"/games/b.vdn"});
  // A cloud pick is not also reported through the first callback, where an empty answer would mean
  // the browser was closed.
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(browser->IsShown());

  // Each opening starts on the device; a revoked token is forgotten at the first listing.
  Open(false);
  EXPECT_EQ(browser->CurrentStorage(), UIFileBrowser::Storage::Local);
  EXPECT_FALSE(Find("UIFileBrowser/Box/Buttons/Cloud").ActiveSelf()) << "offered only to callers that take a cloud file";
  browser->Show(nullptr, ".vdn", false, [](const std::string&) {});
  engine->Frame();
  // Revoked only after the browser is shown, so the client still holds its token and learns of the
  // refusal from the answer to its first listing.
  service.Revoke();
  Click("UIFileBrowser/Box/Buttons/Cloud");
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "DropBox Folder");
  EXPECT_FALSE(Net::DropBoxClient::IsAuthorized());
}

}  // namespace
}  // namespace Kelvarin::UI
