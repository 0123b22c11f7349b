/*
 * Drives the map editor's tool panel: list choices go straight to the HexMapEditor, and buttons
 * start the file, clear and leave actions. Saving and opening first go through the file browser,
 * whose callbacks return to MapFileForSave or MapFileForOpen with the chosen path and its storage.
 * Cloud files pass through one temporary file on the device, so both kinds of storage share the
 * same save and load code. Opening ends in a routine that waits for the build, hides the overlay
 * and reports any error. Callbacks that may come late hold a handle to the panel and do nothing
 * once it is gone.
 */
#include "ui/menus/editor/UIMapEditor.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "generator/HexMapEditor.h"
#include "model/hex/HexGrid.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "net/web/DropBoxClient.h"
#include "render/HexMapEditorCamera.h"
#include "ui/common/UILoading.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/editor/UINewMapEditor.h"

namespace Kelvarin::UI {

namespace fs = std::filesystem;
namespace Ui = Engine::Ui;
using Hex::HexMapEditor;
using Utils::TranslationManager;

std::string MapSizeText(const Hex::HexGrid* grid) {
  // A grid without cells counts as no map, so "0 x 0" is not shown.
  if (!grid || grid->cells.empty()) return TranslationManager::GetTranslationOrKey("No map");
  return std::to_string(grid->cellCountX) + " x " + std::to_string(grid->cellCountZ);
}

std::string SaveMapTo(const fs::path& root, const fs::path& file) {
  HexMapEditor* editor = HexMapEditor::Instance();
  if (!editor) return "Error: there is no map editor";
  const std::optional<std::string> name = Hex::MapFileName(file.filename().string());
  // The folder and the corrected name are checked together against root. An unusable name or a
  // target outside root ends in the error text below, before anything is written.
  const std::optional<fs::path> target = name ? InsideFolder(root, file.parent_path(), *name) : std::nullopt;
  if (!target) return "Error: '" + file.filename().string() + "' is not a map file name of the data folder";
  try {
    editor->SaveMap(target->string());
  } catch (const std::exception& e) {
    // Exceptions stop here and become text. The "Error: " prefix is left untranslated because
    // MapFileForSave tests for it to tell failure from success in whatever language is set.
    return std::string("Error: ") + e.what();
  }
  return TranslationManager::GetTranslationOrKey("Success");
}

void UIMapEditor::OnCreate() { instance_ = this; }

void UIMapEditor::OnDestroy() {
  // Clears the shared handle only while it still points to this panel, so destroying an old panel
  // does not unregister a newer one that has taken its place.
  if (instance_.Get() == this) instance_.Reset();
}

void UIMapEditor::Bind(Bindings& b) {
  ddBiome_ = b.Get<Ui::Dropdown>("Tools/Biome");
  ddResources_ = b.Get<Ui::Dropdown>("Tools/Feature");
  ddBrushes_ = b.Get<Ui::Dropdown>("Tools/Brush");
  txtSize_ = b.Get<Ui::Text>("Tools/Size");
  txtNotice_ = b.Get<Ui::Text>("Tools/Notice");
  // The editor is looked up when a list changes, not when the panel is bound. A choice made while
  // there is no editor is simply ignored.
  auto editor = [] { return HexMapEditor::Instance(); };
  if (auto* d = ddBiome_.Get())
    d->onValueChanged.AddListener(*this, [editor](int i) { if (auto* e = editor()) e->SelectBiome(i); });
  if (auto* d = ddResources_.Get())
    d->onValueChanged.AddListener(*this, [editor](int i) { if (auto* e = editor()) e->SelectFeature(i); });
  if (auto* d = ddBrushes_.Get())
    d->onValueChanged.AddListener(*this, [editor](int i) { if (auto* e = editor()) e->SelectBrush(i); });
  if (auto* d = b.Get<Ui::Dropdown>("Tools/Height").Get())
    d->onValueChanged.AddListener(*this, [editor](int i) { if (auto* e = editor()) e->SelectHeight(i); });
  // Connects one button path to one member function. A layout without that button is accepted, and
  // the action is then just not offered there.
  auto button = [&](const char* path, void (UIMapEditor::*action)()) {
    if (auto* btn = b.Get<Ui::Button>(path).Get()) btn->onClick.AddListener(*this, [this, action] { (this->*action)(); });
  };
  button("Tools/New", &UIMapEditor::ShowUINewMap);
  button("Tools/Open", &UIMapEditor::OpenMapFile);
  button("Tools/Save", &UIMapEditor::SaveMapFile);
  button("Tools/Clear", &UIMapEditor::ClearMap);
  button("Tools/Back", &UIMapEditor::GoBackMainMenu);
}

void UIMapEditor::Refresh() {
  if (auto* t = txtSize_.Get()) t->SetText(MapSizeText(Hex::HexGrid::Instance()));
}

std::string UIMapEditor::Notice() const { return txtNotice_ ? txtNotice_->GetText() : std::string(); }

void UIMapEditor::SetNotice(std::string text) {
  if (auto* t = txtNotice_.Get()) t->SetText(std::move(text));
}

// The title is translated here, but the text is shown as given, so a caller wanting it translated
// must do that first. The notice line gets the text even when there is no message box.
void UIMapEditor::ShowMessage(const std::string& title, const std::string& text, float seconds) {
  SetNotice(text);
  if (UIMessageBox* box = UIMessageBox::Instance())
    box->Show(TranslationManager::GetTranslationOrKey(title), text, seconds, true, nullptr, false);
}

void UIMapEditor::ShowUINewMap() {
  if (auto* dialog = uiNewMap.Get()) dialog->Show();
}

void UIMapEditor::SaveMapFile() {
  UIFileBrowser* browser = fileBrowser.Get();
  if (!browser) return;
  // The browser answers later, perhaps after this panel has been destroyed. The handle then yields
  // null, where a captured this would dangle.
  const Engine::Handle<UIMapEditor> self(this);
  browser->Show(
      [self](const std::optional<fs::path>& file) {
        if (UIMapEditor* e = self.Get()) e->MapFileForSave(file, MapStorage::Local);
      },
      ".vdnm", true, [self](const std::string& remote) {
        if (UIMapEditor* e = self.Get()) e->MapFileForSave(fs::path(remote), MapStorage::Cloud);
      });
}

void UIMapEditor::OpenMapFile() {
  UIFileBrowser* browser = fileBrowser.Get();
  if (!browser) return;
  const Engine::Handle<UIMapEditor> self(this);
  browser->Show(
      [self](const std::optional<fs::path>& file) {
        if (UIMapEditor* e = self.Get()) e->MapFileForOpen(file, MapStorage::Local);
      },
      ".vdnm", false, [self](const std::string& remote) {
        if (UIMapEditor* e = self.Get()) e->MapFileForOpen(fs::path(remote), MapStorage::Cloud);
      });
}

void UIMapEditor::MapFileForSave(const std::optional<fs::path>& file, MapStorage storage) {
  // No path and an empty path both mean that nothing was chosen, so no message is shown.
  if (!file || file->empty()) return;
  // Uses the browser's root so that the folder limit matches what the player could browse. Without
  // a browser the data folder is the limit.
  const fs::path root = fileBrowser ? fileBrowser->root : fs::path(Game::Global::persistentDataPath);
  if (storage == MapStorage::Cloud) {
    // The map is written to the temporary copy, which then goes up under the chosen name.
    const fs::path local = fs::path(Game::Global::tempFolder) / "dropboxtemp.vdnm";
    // The temporary copy goes through the same folder check as a local save, so the temporary
    // folder has to lie inside root.
    const std::string saved = SaveMapTo(root, local);
    // Stops before the upload, which would otherwise send a stale or absent temporary file under
    // the chosen name.
    if (saved.starts_with("Error: ")) {
      ShowMessage("Save Map", saved, 5);
      return;
    }
    const Engine::Handle<UIMapEditor> self(this);
    Net::DropBoxClient::Upload(
        local.string(), file->generic_string(),
        [self](const Net::DropBoxMetadata&) {
          if (UIMapEditor* e = self.Get()) e->ShowMessage("Save Map", "Done", 3);
        },
        [self](const std::string& error) {
          if (UIMapEditor* e = self.Get()) e->ShowMessage("Save Map", "Error: " + error, 5);
        });
    return;
  }
  const std::string result = SaveMapTo(root, *file);
  // Errors stay for 5 seconds and a success for 3, leaving more time to read what went wrong.
  ShowMessage("Save Map", result, result.starts_with("Error: ") ? 5.0f : 3.0f);
}

void UIMapEditor::MapFileForOpen(const std::optional<fs::path>& file, MapStorage storage) {
  if (!file || file->empty()) return;
  if (storage == MapStorage::Cloud) {
    // Downloaded to the temporary copy, which is then opened as a file of the device.
    const Engine::Handle<UIMapEditor> self(this);
    const fs::path local = fs::path(Game::Global::tempFolder) / "dropboxtemp.vdnm";
    // On success the method calls itself once more with the downloaded path and Local storage,
    // which skips this branch. The recursion therefore goes one level deep.
    Net::DropBoxClient::Download(
        file->generic_string(), local.string(), true,
        [self](const std::string& path) {
          if (UIMapEditor* e = self.Get()) e->MapFileForOpen(fs::path(path), MapStorage::Local);
        },
        [self](const std::string& error) {
          if (UIMapEditor* e = self.Get()) e->ShowMessage("Load Map", "Error: " + error, 5);
        });
    return;
  }
  HexMapEditor* editor = HexMapEditor::Instance();
  // When the editor refuses the file, neither the overlay nor the waiting routine is started, so
  // there is nothing to undo.
  if (!editor || !editor->OpenMap(*file)) return;
  // Removes the text of an earlier action, so that an old error does not stand beside the map now
  // loading.
  SetNotice("");
  if (UILoading* loading = uiLoading.Get())
    loading->Show(true, true, true, TranslationManager::GetTranslationOrKey("Generation in progress ..."),
                  {0, 0, 0, 0.3f});
  // The overlay shown above is taken down by this routine, so the two belong together.
  StartRoutine(WaitOnOpening(), "WaitOnOpening");
}

Engine::Routine UIMapEditor::WaitOnOpening() {
  auto built = [] {
    const HexMapEditor* editor = HexMapEditor::Instance();
    // A vanished editor also ends the wait. Otherwise the overlay would stay up with nothing left
    // to finish the build.
    return !editor || !editor->isGenerating;
  };
  co_await Engine::Until(built);
  // The editor's own wait dresses the cells in the same frame; its error is then set.
  co_await Engine::EndOfFrame();
  // Hidden before the error is examined, so the overlay goes away after a failed load too.
  if (UILoading* loading = uiLoading.Get()) loading->Hide();
  if (const HexMapEditor* editor = HexMapEditor::Instance(); editor && !editor->lastError.empty())
    ShowMessage("Load Map", editor->lastError, 5);
  // Reads the grid's size only now, when the build is over.
  Refresh();
}

void UIMapEditor::ClearMap() {
  UIInputBox* box = UIInputBox::Instance();
  if (!box) return;
  box->Show(TranslationManager::GetTranslationOrKey("Clear"),
            TranslationManager::GetTranslationOrKey("Are you sure you want to clear the map ?"), false, "",
            [](UIInputBox::Response r, const std::string&) {
              // Any answer but Ok leaves the map untouched.
              if (r != UIInputBox::Response::Ok) return;
              if (HexMapEditor* e = HexMapEditor::Instance()) e->ClearMap();
            });
}

void UIMapEditor::GoBackMainMenu() {
  // Captures nothing and looks up camera and editor when run, so it can be kept by the input box
  // and called after this method has returned.
  auto leave = [] {
    // Touch state is reset while the camera still exists, before the editor is told to leave the
    // scene.
    if (Hex::HexMapEditorCamera* camera = Hex::HexMapEditorCamera::Instance()) camera->ResetTouchInput();
    if (HexMapEditor* e = HexMapEditor::Instance()) e->GoBackMainMenu();
  };
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  UIInputBox* box = UIInputBox::Instance();
  // With no map there is nothing to lose, and without an input box there is no way to ask. In both
  // cases the panel leaves at once, so the player is not stuck in the editor.
  if (!grid || grid->cells.empty() || !box) {
    leave();
    return;
  }
  box->Show("", TranslationManager::GetTranslationOrKey("Are you sure you want to quit the map editor ?"), false, "",
            [leave](UIInputBox::Response r, const std::string&) {
              if (r == UIInputBox::Response::Ok) leave();
            });
}

}  // namespace Kelvarin::UI
