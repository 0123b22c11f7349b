/*
 * Runs one file chooser over two storages, the device's data folder and the player's Dropbox, with
 * the same lists, text fields and buttons. Show stores the filter and the callbacks, then lists a
 * folder; OpenFolder and OpenCloudFolder rebuild the rows, whose clicks lead to another folder or
 * to SelectFile. The shared storage_ decides which branch the up, OK and delete buttons take, with
 * currentPath_ as the place on the device and cloudPath_ the remote one. Cloud requests finish in
 * callbacks that hold a handle to the browser and do nothing if it is gone by then. A choice or a
 * close hides the browser first and calls the caller's function last.
 */
#include "ui/menus/UIFileBrowser.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "generator/SavedGameInfo.h"
#include "model/services/TranslationManager.h"
#include "net/web/DropBoxClient.h"
#include "ui/common/UIMessageBox.h"

namespace Kelvarin::UI {

namespace fs = std::filesystem;
namespace Ui = Engine::Ui;

namespace {

// The path with its links followed as far as it exists, and made plain.
fs::path Resolved(const fs::path& p) {
  std::error_code ec;
  // The existing leading part is resolved and the rest is appended and normalised, so a file that
  // is about to be saved, and is not there yet, still gets a path that can be compared. On an
  // error the path is made absolute and its dots are folded as text instead.
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::absolute(p).lexically_normal() : r;
}

}  // namespace

bool IsInside(const fs::path& root, const fs::path& path) {
  const fs::path r = Resolved(root), p = Resolved(path);
  auto ri = r.begin(), pi = p.begin();
  // Compares whole path elements, not characters: with the root /data, /data/saves matches element
  // by element, while /database fails at its second element although its text starts the same. A
  // path that runs out before the root does lies above it and fails too.
  for (; ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // the trailing separator of "dir/"
    if (pi == p.end() || *ri != *pi) return false;
  }
  return true;
}

std::optional<fs::path> InsideFolder(const fs::path& root, const fs::path& folder, std::string_view name) {
  // A separator would let the name reach another folder, and a null character would end the name
  // early in a system call that takes a C string, so the file opened would not be the one checked.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return std::nullopt;
  fs::path p = folder / fs::path(std::string(name));
  // The joined path is tested as well as the folder, because the name may be that of a link whose
  // target is elsewhere.
  if (!IsInside(root, folder) || !IsInside(root, p)) return std::nullopt;
  return p;
}

void UIFileBrowser::Bind(Bindings& b) {
  txtPath_ = b.Get<Ui::Text>("Box/Path");
  txtFile_ = b.Get<Ui::Text>("Box/File");
  txtNotice_ = b.Get<Ui::Text>("Box/Notice");
  inputName_ = b.Get<Ui::InputField>("Box/Name");
  folders_ = b.Get<Ui::RectTransform>("Box/Lists/Folders/Viewport/Content");
  files_ = b.Get<Ui::RectTransform>("Box/Lists/Files/Viewport/Content");
  if (auto* back = b.Get<Ui::Button>("Box/Buttons/Up").Get()) back->onClick.AddListener(*this, [this] { GoBackFolder(); });
  if (auto* ok = b.Get<Ui::Button>("Box/Buttons/Ok").Get()) ok->onClick.AddListener(*this, [this] { SelectFile(); });
  if (auto* del = b.Get<Ui::Button>("Box/Buttons/Delete").Get())
    del->onClick.AddListener(*this, [this] { DeleteFile(); });
  // Kept as a field, unlike the other buttons, because Show turns it on or off for each caller.
  btnCloud_ = b.Get<Ui::Button>("Box/Buttons/Cloud");
  if (auto* cloud = btnCloud_.Get()) cloud->onClick.AddListener(*this, [this] { OpenCloud(); });
  if (auto* close = b.Get<Ui::Button>("Box/Buttons/Close").Get())
    close->onClick.AddListener(*this, [this] { Close(); });
  SetModal(true);
}

std::string UIFileBrowser::Notice() const { return txtNotice_ ? txtNotice_->GetText() : std::string(); }

void UIFileBrowser::SetNotice(std::string text) {
  if (txtNotice_) txtNotice_->SetText(std::move(text));
}

void UIFileBrowser::Show(OnFileSelected endAction, std::string extension, bool forSave, OnCloudFileSelected cloudAction) {
  // Each opening starts on the device.
  storage_ = Storage::Local;
  cloudPath_.clear();
  cloudAction_ = std::move(cloudAction);
  if (auto* cloud = btnCloud_.Get()) cloud->GetObject().SetActive(static_cast<bool>(cloudAction_));
  // The last folder is kept between openings as long as it still lies inside root, which the owner
  // may have set anew since.
  if (currentPath_.empty() || !IsInside(root, currentPath_)) currentPath_ = startFolder.empty() ? root : startFolder;
  isForSave_ = forSave;
  filterExtension_ = std::move(extension);
  endAction_ = std::move(endAction);
  if (inputName_) inputName_->GetObject().SetActive(forSave);
  if (txtFile_) txtFile_->SetText("");
  SetNotice("");
  std::error_code ec;
  // A missing start folder is made here so that the first opening has something to list. A failure
  // is not reported at this point: OpenFolder then fails to read the folder and shows why.
  if (!fs::is_directory(currentPath_, ec)) fs::create_directories(currentPath_, ec);
  // Needs filterExtension_ to be set already, since the rows are chosen by it while the folder is
  // read.
  OpenFolder(currentPath_);
  UIScreen::Show(nullptr);
}

void UIFileBrowser::ClearRows(Ui::RectTransform& list) {
  for (Engine::Object* row : list.GetObject().Children()) {
    // Gone from view and from name look-ups at once; destroyed at the end of the frame.
    row->SetName("");
    // The destruction has to wait because a row's own click handler may be what is clearing the
    // list: clicking a folder runs OpenFolder, which comes here.
    row->SetActive(false);
    row->Destroy();
  }
}

void UIFileBrowser::AddRow(Ui::RectTransform& list, const std::string& label, std::function<void()> onClick) {
  Engine::Engine& engine = GetEngine();
  Engine::Object& row = engine.CreateObject(label, &list.GetObject());
  Ui::RequireRect(row);
  row.AddComponent<Ui::Image>().SetColor({0.20f, 0.30f, 0.42f, 1});
  row.AddComponent<Ui::LayoutElement>().SetPreferredHeight(32);
  row.AddComponent<Ui::Button>().onClick.AddListener(*this, std::move(onClick));
  Engine::Object& text = engine.CreateObject("Label", &row);
  Ui::RectTransform& tr = Ui::RequireRect(text);
  tr.Stretch();
  tr.SetSizeDelta({-16, 0});
  Ui::Text& t = text.AddComponent<Ui::Text>();
  t.SetText(label);
  t.SetFontSize(16);
  t.SetWrap(false);
  t.SetAlignment(Ui::TextAnchor::MiddleLeft);
}

void UIFileBrowser::OpenFolder(const fs::path& path) {
  if (!IsInside(root, path)) {
    SetNotice("Error: " + path.string() + " is outside the data folder");
    return;
  }
  // Stored with links followed, so after entering a folder through a link, GoBackFolder goes to
  // the real folder's parent and not to the place where the link was.
  currentPath_ = Resolved(path);
  if (txtPath_) txtPath_->SetText(currentPath_.string());
  if (txtFile_) txtFile_->SetText("");
  if (inputName_) inputName_->SetTextWithoutNotify("");
  SetNotice("");
  if (!folders_ || !files_) return;
  ClearRows(*folders_);
  ClearRows(*files_);
  std::vector<std::string> folders, files;
  std::error_code ec;
  // The error code covers both opening the folder and stepping through it: either failure ends the
  // loop and is reported below it, before any row is made.
  for (fs::directory_iterator it(currentPath_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    // A separate code, so that one entry whose kind cannot be read does not end the whole listing;
    // it counts as no folder and goes on to the extension test.
    std::error_code kind;
    if (it->is_directory(kind)) {
      // The folder test follows links, so a link to a folder outside root gets this far and is
      // left out here.
      if (IsInside(root, p)) folders.push_back(name);
    } else if (p.extension().string() == filterExtension_) {
      files.push_back(name);
    }
  }
  if (ec) {
    SetNotice("Error: " + ec.message());
    return;
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  // The path is joined at the click, not now. That works because opening another folder replaces
  // these rows along with currentPath_.
  for (const std::string& f : folders) AddRow(*folders_, f, [this, f] { OpenFolder(currentPath_ / f); });
  for (const std::string& f : files) AddRow(*files_, f, [this, f] { SelectFile(f); });
  // Both lists from their top. The content is pinned to the viewport's top edge, so that
  // is its place whatever its new height (not yet measured here).
  for (auto* list : {folders_.Get(), files_.Get()}) list->SetAnchoredPosition({0, 0});
}

void UIFileBrowser::GoBackFolder() {
  if (storage_ == Storage::Cloud) {
    if (cloudPath_ == "/" || cloudPath_.empty()) return;
    // Cuts the last element: "/a/b" becomes "/a", and "/a" becomes the empty string, which is how
    // the root is asked for.
    OpenCloudFolder(cloudPath_.substr(0, cloudPath_.rfind('/')));
    return;
  }
  const fs::path parent = currentPath_.parent_path();
  // The root is tested by itself because it counts as inside itself; the second test covers a
  // parent that lies outside.
  if (Resolved(currentPath_) == Resolved(root) || !IsInside(root, parent)) {
    SetNotice("Error: the data folder has no parent to show");
    return;
  }
  OpenFolder(parent);
}

void UIFileBrowser::SelectFile(const std::string& name) {
  if (txtFile_) txtFile_->SetText(name);
  if (inputName_) inputName_->SetTextWithoutNotify(name);
  SetNotice("");
  if (storage_ == Storage::Cloud) return;
  // The summary helps in picking a saved game to load, so the header is read neither when saving
  // nor for another extension.
  if (isForSave_ || filterExtension_ != ".vdn") return;
  const std::optional<fs::path> file = InsideFolder(root, currentPath_, name);
  if (!file) return;
  const Hex::SavedGameInfo info = Hex::ReadSavedGameInfo(*file);
  SetNotice(info ? Hex::SavedGameSummary(*info.party) : "Error: " + info.error);
}

void UIFileBrowser::SelectFile() {
  // When saving, just the typed name counts here; ChosenName, used for deleting, falls back on the
  // picked row when the input is empty.
  const std::string name = isForSave_ ? (inputName_ ? inputName_->GetText() : "") : (txtFile_ ? txtFile_->GetText() : "");
  if (name.empty()) return;
  if (storage_ == Storage::Cloud) {
    const std::string remote = CloudFile(name);
    if (remote.empty()) {
      SetNotice("Error: '" + name + "' is not a file name of this folder");
      return;
    }
    OnCloudFileSelected action = cloudAction_;
    // Dropped without being called: a cloud choice is reported through cloudAction_ alone.
    endAction_ = nullptr;
    Hide();
    if (action) action(remote);
    return;
  }
  const std::optional<fs::path> file = InsideFolder(root, currentPath_, name);
  if (!file) {
    SetNotice("Error: '" + name + "' is not a file name of this folder");
    return;
  }
  // Copied before hiding and called after it, so the caller's function runs with the browser
  // already out of the way and may open another screen or this one again.
  OnFileSelected action = endAction_;
  Hide();
  if (action) action(*file);
}

std::string UIFileBrowser::ChosenName() const {
  if (isForSave_ && inputName_ && !inputName_->GetText().empty()) return inputName_->GetText();
  return txtFile_ ? txtFile_->GetText() : std::string();
}

void UIFileBrowser::DeleteFile() {
  const std::string name = ChosenName();
  UIInputBox* box = UIInputBox::Instance();
  if (name.empty() || !box) return;
  const std::string question =
      Utils::TranslationManager::GetTranslation("Are you sure you want to delete the file").value_or(
          "Are you sure you want to delete the file");
  // The question can outlive the browser, so the answer goes through a handle and not through
  // this.
  const Engine::Handle<UIFileBrowser> self(this);
  box->Show("Delete file", question + " " + name, false, "", [self](UIInputBox::Response answer, const std::string&) {
    UIFileBrowser* browser = self.Get();
    if (!browser || answer != UIInputBox::Response::Ok) return;
    // Taken again: the answer may come after the user picked another file.
    browser->DeleteConfirmed(browser->ChosenName());
  });
}

void UIFileBrowser::DeleteConfirmed(const std::string& name) {
  if (name.empty()) return;
  if (storage_ == Storage::Cloud) {
    const std::string remote = CloudFile(name);
    if (remote.empty()) return;
    const Engine::Handle<UIFileBrowser> self(this);
    Net::DropBoxClient::Delete(
        remote,
        [self](const Net::DropBoxMetadata&) {
          if (UIFileBrowser* b = self.Get()) {
            // The root is held as "/" for display but requested as the empty string, hence the
            // translation back.
            b->OpenCloudFolder(b->cloudPath_ == "/" ? "" : b->cloudPath_);
            b->Tell("Delete File", "Done", 3);
          }
        },
        [self](const std::string& e) {
          if (UIFileBrowser* b = self.Get()) b->Tell("Delete File", "Error, cannot delete the file: " + e, 5);
        });
    return;
  }
  std::string outcome = "Done";
  const float seconds = 3;
  const std::optional<fs::path> file = InsideFolder(root, currentPath_, name);
  std::error_code ec;
  if (!file) {
    outcome = "Error cannot delete the file: '" + name + "' is not a file name of this folder";
  } else if (fs::is_directory(fs::symlink_status(*file, ec))) {
    outcome = "Error cannot delete the file: " + name + " is a folder";
  } else if (!fs::remove(*file, ec)) {
    // Remove also returns false without an error when there was nothing to delete, which is why a
    // text is supplied for that case.
    outcome = "Error cannot delete the file: " + (ec ? ec.message() : std::string("no such file"));
  }
  // Listed again before the outcome is told, since OpenFolder empties the notice.
  OpenFolder(currentPath_);
  if (UIMessageBox* box = UIMessageBox::Instance())
    box->Show("Delete File", outcome, seconds, true, nullptr, false);
  else
    SetNotice(outcome);
}

void UIFileBrowser::Tell(const std::string& title, const std::string& text, float seconds) {
  if (UIMessageBox* box = UIMessageBox::Instance())
    box->Show(title, text, seconds, true, nullptr, false);
  SetNotice(text);
}

std::string UIFileBrowser::CloudFile(const std::string& name) const {
  // One plain name, as on the device: the folder is the one shown.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return {};
  // The root's "/" is dropped to avoid a double slash: "a.vdn" gives "/a.vdn" at the root and
  // "/saves/a.vdn" in "/saves". An empty result means the name was refused.
  return (cloudPath_ == "/" ? std::string() : cloudPath_) + "/" + name;
}

void UIFileBrowser::OpenCloud() {
  if (Net::DropBoxClient::IsAuthorized()) {
    storage_ = Storage::Cloud;
    OpenCloudFolder("");
    return;
  }
  if (!Net::DropBoxClient::Authorize()) {
    Tell("DropBox Authorization", "Error: the cloud storage cannot be reached from this build", 5);
    return;
  }
  // Authorize does not bring the approval back here; the flow goes on once the user pastes the
  // code, and the folder is listed after GetToken succeeds.
  AskForCode();
}

void UIFileBrowser::AskForCode() {
  UIInputBox* box = UIInputBox::Instance();
  if (!box) return;
  const Engine::Handle<UIFileBrowser> self(this);
  box->Show("DropBox Authorization",
            Utils::TranslationManager::GetTranslationOrKey("Please paste the code from your browser here:"), true, "",
            [self](UIInputBox::Response answer, const std::string& code) {
              UIFileBrowser* b = self.Get();
              if (!b || answer != UIInputBox::Response::Ok) return;
              if (code.empty()) {
                b->Tell("DropBox Authorization", Utils::TranslationManager::GetTranslationOrKey("Code is mandatory"), 3);
                // An empty code asks again until one is given or the box is dismissed, whereas a
                // code the service rejects is reported and ends the attempt.
                b->AskForCode();
                return;
              }
              Net::DropBoxClient::GetToken(
                  code,
                  [self](const Net::DropBoxToken&) {
                    if (UIFileBrowser* b2 = self.Get()) {
                      b2->storage_ = Storage::Cloud;
                      b2->OpenCloudFolder("");
                    }
                  },
                  [self](const std::string& e) {
                    if (UIFileBrowser* b2 = self.Get()) b2->Tell("DropBox Authorization", "Error: " + e, 5);
                  });
            });
}

void UIFileBrowser::OpenCloudFolder(const std::string& path) {
  const Engine::Handle<UIFileBrowser> self(this);
  Net::DropBoxClient::ListFolder(
      path, false, false, false,
      [self](const Net::DropBoxListFolderResult& result, const std::string& asked) {
        UIFileBrowser* b = self.Get();
        if (!b || !b->folders_ || !b->files_) return;
        // The state and the rows change once the answer is there, so a failed request leaves the
        // previous folder and its rows on show.
        b->storage_ = Storage::Cloud;
        b->cloudPath_ = asked.empty() ? "/" : asked;
        if (b->txtPath_) b->txtPath_->SetText(b->cloudPath_);
        if (b->txtFile_) b->txtFile_->SetText("");
        if (b->inputName_) b->inputName_->SetTextWithoutNotify("");
        b->SetNotice("");
        b->ClearRows(*b->folders_);
        b->ClearRows(*b->files_);
        // Pointers into the result, sorted without copying the entries. They are used within this
        // callback alone; what the click handlers need later is copied into strings of their own.
        std::vector<const Net::DropBoxMetadata*> entries;
        for (const Net::DropBoxMetadata& m : result.entries) entries.push_back(&m);
        std::sort(entries.begin(), entries.end(), [](const auto* x, const auto* y) {
          // Folders come before the rest, then names in byte order, so capitals precede small
          // letters.
          if ((x->tag == "folder") != (y->tag == "folder")) return x->tag == "folder";
          return x->name < y->name;
        });
        for (const Net::DropBoxMetadata* m : entries) {
          // Names come from the service: a row is named by one plain name only.
          if (m->name.empty() || m->name.find('/') != std::string::npos) continue;
          if (m->tag == "folder") {
            // The row shows the name as written, but the folder is opened by its lower-case path,
            // which then becomes cloudPath_.
            const std::string next = m->path_lower;
            b->AddRow(*b->folders_, m->name, [b, next] { b->OpenCloudFolder(next); });
          } else if (m->tag == "file" && fs::path(m->name).extension().string() == b->filterExtension_) {
            const std::string name = m->name;
            b->AddRow(*b->files_, name, [b, name] { b->SelectFile(name); });
          }
        }
        for (auto* list : {b->folders_.Get(), b->files_.Get()}) list->SetAnchoredPosition({0, 0});
      },
      [self](const std::string& e) {
        if (UIFileBrowser* b = self.Get()) b->Tell("DropBox Folder", "Error: " + e, 5);
      });
}

void UIFileBrowser::Close() {
  OnFileSelected action = std::move(endAction_);
  // Emptied explicitly, as a moved-from function has no defined content. Clearing it before the
  // call means that a second Close reports nothing, and that a callback which opens the browser
  // again keeps the function it has just passed to Show.
  endAction_ = nullptr;
  Hide();
  if (action) action(std::nullopt);
}

}  // namespace Kelvarin::UI
