#pragma once
// The main menu's settings: the display options, the music and sound volumes, the
// autosave interval and the language, each stored in the preferences the moment it
// changes. A new language is used from the next start of the game.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Button;
class RectTransform;
class Slider;
class Text;
class Toggle;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

// The languages the game ships a text table for ("Translations/<code>.json" under the
// assets), sorted by code.
std::vector<std::string> ShippedLanguages(const std::filesystem::path& assetsRoot);
// A language's own name ("Deutsch" for "de"); the code itself for one not known here.
std::string LanguageName(const std::string& code);

class UIMainMenuSettings : public UIScreen {
 public:
  // Turns between autosaves, by the position of its button.
  static constexpr int kAutoSaveTurns[6] = {1, 3, 5, 10, 15, 20};

  void Show(Engine::Object* from);
  // Sets the controls from the preferences; the first Show does it.
  void Init();

  void SetGrid(bool on);
  void SetResourcesOnMap(bool on);
  void SetLowPoly(bool on);
  void SetAntiAliasing(bool on);
  void SetResourcesAnimated(bool on);
  void SetMusicVolume(float v);
  void SetSoundVolume(float v);
  // An index outside 0 to 5 changes nothing.
  void SetAutoSave(int index);
  void ChangeLanguage(const std::string& lang);

  std::string Notice() const;
  void Bind(Bindings& b) override;

 private:
  void MarkAutoSave();
  void MarkLanguage();
  void SetNotice(std::string text);

  bool isInit_ = false;
  Engine::Handle<Engine::Ui::Toggle> grid_, resources_, lowPoly_, antiAliasing_, animated_;
  Engine::Handle<Engine::Ui::Slider> music_, sound_;
  Engine::Handle<Engine::Ui::RectTransform> autoSaveRow_, languages_;
  Engine::Handle<Engine::Ui::Text> txtNotice_;
};

}  // namespace Kelvarin::UI
