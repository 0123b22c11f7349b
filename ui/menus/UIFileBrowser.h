#pragma once
// The modal chooser of one file, for loading or for saving, inside the game's data
// folder: it lists the sub-folders and the files of one extension of a folder, moves
// between folders, takes a picked or typed name, and hands the chosen path to its
// caller; it also deletes a file once the user confirms. Nothing it does leaves the data folder: a typed name is one plain file name
// (no folder part, no "." or ".."), and a folder, even one reached through a link, is
// opened only when it lies inside the data folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Handle.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Button;
class InputField;
class RectTransform;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

// `folder` / `name` when `name` is one plain file name and the result lies inside
// `root` once links are followed; nothing otherwise.
std::optional<std::filesystem::path> InsideFolder(const std::filesystem::path& root,
                                                  const std::filesystem::path& folder, std::string_view name);
// Whether `path` (links followed) is `root` or lies below it.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path);

class UIFileBrowser : public UIScreen {
 public:
  // The chosen path, or nothing when the browser was closed without a choice.
  using OnFileSelected = std::function<void(const std::optional<std::filesystem::path>&)>;
  // A file chosen in the player's cloud storage folder: its remote path ("/a/b.vdn").
  using OnCloudFileSelected = std::function<void(const std::string& remotePath)>;
  enum class Storage { Local, Cloud };

  // The folder nothing leaves and the one each opening starts in (the saved games).
  std::filesystem::path root, startFolder;

  // Opens on the last folder shown (the start folder the first time) with the files of
  // `extension` (with its dot; compared exactly, case included).
  // With `cloudAction` the cloud button is offered: a file chosen there goes to it.
  void Show(OnFileSelected endAction, std::string extension, bool forSave, OnCloudFileSelected cloudAction = nullptr);
  // The cloud button: the player's cloud folder, after approval in the browser when the
  // game has none yet (the code shown there is pasted into the input box).
  void OpenCloud();
  // Lists a folder of the cloud storage ("" is its root, shown as "/").
  void OpenCloudFolder(const std::string& path);
  Storage CurrentStorage() const { return storage_; }
  const std::string& CloudPath() const { return cloudPath_; }
  // Lists `path`; a folder outside the data folder or one that cannot be read shows
  // "Error: " and why, and leaves the rows made so far.
  void OpenFolder(const std::filesystem::path& path);
  void GoBackFolder();
  // A file row: its name is taken, and a saved game's header shown.
  void SelectFile(const std::string& name);
  // The OK button.
  void SelectFile();
  // The delete button: the typed name when saving, else the picked one, deleted once the
  // user confirms in the shared input box; the outcome shows in the message box.
  void DeleteFile();
  void Close();

  const std::filesystem::path& CurrentPath() const { return currentPath_; }
  std::string Notice() const;

  void Bind(Bindings& b) override;
  bool OnBack() override {
    Close();
    return true;
  }

 private:
  void AddRow(Engine::Ui::RectTransform& list, const std::string& label, std::function<void()> onClick);
  void ClearRows(Engine::Ui::RectTransform& list);
  void SetNotice(std::string text);
  std::string ChosenName() const;
  void DeleteConfirmed(const std::string& name);
  void AskForCode();
  void Tell(const std::string& title, const std::string& text, float seconds);
  std::string CloudFile(const std::string& name) const;

  std::filesystem::path currentPath_;
  std::string filterExtension_;
  bool isForSave_ = false;
  OnFileSelected endAction_;
  OnCloudFileSelected cloudAction_;
  Storage storage_ = Storage::Local;
  std::string cloudPath_;
  Engine::Handle<Engine::Ui::Button> btnCloud_;
  Engine::Handle<Engine::Ui::Text> txtPath_, txtFile_, txtNotice_;
  Engine::Handle<Engine::Ui::InputField> inputName_;
  Engine::Handle<Engine::Ui::RectTransform> folders_, files_;
};

}  // namespace Kelvarin::UI
