/*
 * Fills and runs the menu's settings screen, with the stored preferences as the one source of
 * truth. Bind finds the controls by path, connects them to the setters and builds the language
 * buttons from the text tables on disk. The first Show then copies the stored values into the
 * controls, so Bind has to come before it. From there each change goes from a control's listener
 * through a setter into Settings. The two button rows have no state of their own: they are
 * coloured again from the stored value after each change.
 */
#include "ui/menus/UIMainMenuSettings.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "ui/common/ScreenStack.h"
#include "ui/menus/UIMainMenu.h"

namespace Kelvarin::UI {

namespace fs = std::filesystem;
namespace Ui = Engine::Ui;
using Game::Settings;

namespace {

const Engine::Color kChosen{0.85f, 0.62f, 0.20f, 1}, kOther{0.24f, 0.43f, 0.62f, 1};

// The language buttons are named by their code; their colour says which is stored.
void Mark(Ui::RectTransform* row, const std::string& chosen) {
  // A row that was not bound is skipped. Children without an Image keep their look, and when no
  // name equals the stored value every button gets the plain colour: a stored autosave of 7 would
  // mark none of 1, 3, 5, 10, 15 and 20.
  if (!row) return;
  for (Engine::Object* b : row->GetObject().Children())
    if (auto* image = b->GetComponent<Ui::Image>()) image->SetColor(b->Name() == chosen ? kChosen : kOther);
}

}  // namespace

// Works from the files present, not from a fixed list, so a new table gets its button without a
// change here. A missing or unreadable folder sets the error code instead of throwing, and the
// loop ends with what was found so far, possibly nothing.
std::vector<std::string> ShippedLanguages(const fs::path& assetsRoot) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(assetsRoot / "Translations", ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string code = p.stem().string();
    // Just two lower-case ASCII letters pass: "de.json" gives "de", while "en-US.json" or
    // "DE.json" is left out.
    const bool plain = code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (plain && p.extension() == ".json") out.push_back(code);
  }
  // Directory iteration has no set order; sorting keeps the buttons in the same places on each
  // run.
  std::sort(out.begin(), out.end());
  return out;
}

std::string LanguageName(const std::string& code) {
  static const std::map<std::string, std::string> names = {
      {"de", "Deutsch"}, {"en", "English"},   {"es", "Español"}, {"fr", "Français"}, {"it", "Italiano"},
      {"ja", "日本語"},  {"ko", "한국어"},    {"nl", "Nederlands"}, {"pl", "Polski"}, {"pt", "Português"},
      {"ru", "Русский"}, {"tr", "Türkçe"},    {"zh", "中文"}};
  // Looked up with find because operator[] would add an empty name for an unknown code, and cannot
  // be used on a const map.
  auto it = names.find(code);
  return it == names.end() ? code : it->second;
}

void UIMainMenuSettings::Bind(Bindings& b) {
  struct Flag {
    const char* path;
    Engine::Handle<Ui::Toggle>* field;
    void (UIMainMenuSettings::*set)(bool);
  };
  // Each row ties a control's path to the handle that keeps it and the setter it calls. A new
  // display option needs a row here, its setter, and a line in Init to load its stored value.
  const Flag flags[] = {{"Box/Display/Grid", &grid_, &UIMainMenuSettings::SetGrid},
                        {"Box/Display/ResourcesOnMap", &resources_, &UIMainMenuSettings::SetResourcesOnMap},
                        {"Box/Display/LowPoly", &lowPoly_, &UIMainMenuSettings::SetLowPoly},
                        {"Box/Display/AntiAliasing", &antiAliasing_, &UIMainMenuSettings::SetAntiAliasing},
                        {"Box/Display/ResourcesAnimated", &animated_, &UIMainMenuSettings::SetResourcesAnimated}};
  for (const Flag& f : flags) {
    *f.field = b.Get<Ui::Toggle>(f.path);
    Ui::Graphic* check = b.Get<Ui::Image>(std::string(f.path) + "/Box/Check").Get();
    if (Ui::Toggle* t = f.field->Get()) {
      t->SetGraphic(Engine::Handle<Ui::Graphic>(check));
      // The setter is copied into the listener, since the table and the loop variable are gone
      // once Bind returns, long before a toggle is clicked.
      t->onValueChanged.AddListener(*this, [this, set = f.set](bool on) { (this->*set)(on); });
    }
  }
  struct Volume {
    const char* path;
    Engine::Handle<Ui::Slider>* field;
    void (UIMainMenuSettings::*set)(float);
  };
  for (const Volume& v : {Volume{"Box/Music/Slider", &music_, &UIMainMenuSettings::SetMusicVolume},
                          Volume{"Box/Sound/Slider", &sound_, &UIMainMenuSettings::SetSoundVolume}}) {
    *v.field = b.Get<Ui::Slider>(v.path);
    auto fill = b.Get<Ui::RectTransform>(std::string(v.path) + "/Fill");
    auto handle = b.Get<Ui::RectTransform>(std::string(v.path) + "/Handle");
    if (Ui::Slider* s = v.field->Get()) {
      s->SetFillRect(fill);
      s->SetHandleRect(handle);
      s->onValueChanged.AddListener(*this, [this, set = v.set](float x) { (this->*set)(x); });
    }
  }
  autoSaveRow_ = b.Get<Ui::RectTransform>("Box/AutoSave/Options");
  // The autosave buttons are named by their number of turns, but the listener passes the position:
  // the button "10" calls SetAutoSave(3). The names must match kAutoSaveTurns, both to be found
  // here and to be marked later.
  for (int i = 0; i < static_cast<int>(std::size(kAutoSaveTurns)); ++i)
    if (auto* button = b.Get<Ui::Button>("Box/AutoSave/Options/" + std::to_string(kAutoSaveTurns[i])).Get())
      button->onClick.AddListener(*this, [this, i] { SetAutoSave(i); });
  languages_ = b.Get<Ui::RectTransform>("Box/Language/Options");
  txtNotice_ = b.Get<Ui::Text>("Box/Notice");
  if (auto* close = b.Get<Ui::Button>("Box/Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });

  // One button per shipped table, named by its code.
  const ScreenStack* stack = GetObject().GetComponentInParent<ScreenStack>();
  // The assets are reached through the ScreenStack above this object; without a stack or assets no
  // language buttons are made, and the rest of the screen still works.
  if (Ui::RectTransform* row = languages_.Get(); row && stack && stack->options.assets)
    for (const std::string& code : ShippedLanguages(stack->options.assets->Root())) {
      // The object's name must stay the bare code, because Mark compares it with the stored
      // language. The name the player reads goes into the label below.
      Engine::Object& button = GetEngine().CreateObject(code, &row->GetObject());
      Ui::RequireRect(button);
      button.AddComponent<Ui::Image>().SetColor(kOther);
      button.AddComponent<Ui::LayoutElement>().SetPreferredWidth(120);
      button.AddComponent<Ui::Button>().onClick.AddListener(*this, [this, code] { ChangeLanguage(code); });
      Engine::Object& label = GetEngine().CreateObject("Label", &button);
      Ui::RequireRect(label).Stretch();
      Ui::Text& t = label.AddComponent<Ui::Text>();
      t.SetText(LanguageName(code));
      t.SetFontSize(16);
      t.SetAlignment(Ui::TextAnchor::MiddleCenter);
    }
}

void UIMainMenuSettings::Show(Engine::Object* from) {
  if (!isInit_) Init();
  // Clears what an earlier visit left, such as the restart notice.
  SetNotice("");
  UIScreen::Show(from);
}

void UIMainMenuSettings::Init() {
  // Set here and not in Show, so that a direct call to Init also counts and the next Show does not
  // load the controls again.
  isInit_ = true;
  if (auto* t = grid_.Get()) t->SetIsOn(Settings::showGrid);
  if (auto* t = resources_.Get()) t->SetIsOn(Settings::showResOnMap);
  if (auto* t = lowPoly_.Get()) t->SetIsOn(Settings::lowPoly);
  if (auto* t = antiAliasing_.Get()) t->SetIsOn(Settings::antiAliasing);
  if (auto* t = animated_.Get()) t->SetIsOn(Settings::resourcesAnimated);
  if (auto* s = music_.Get()) s->SetValue(Settings::musicVolume);
  if (auto* s = sound_.Get()) s->SetValue(Settings::soundVolume);
  MarkAutoSave();
  MarkLanguage();
}

void UIMainMenuSettings::SetGrid(bool on) { Settings::SetShowGrid(on); }
void UIMainMenuSettings::SetResourcesOnMap(bool on) { Settings::SetShowResOnMap(on); }
void UIMainMenuSettings::SetLowPoly(bool on) { Settings::SetLowPoly(on); }
void UIMainMenuSettings::SetAntiAliasing(bool on) { Settings::SetAntiAliasing(on); }
void UIMainMenuSettings::SetResourcesAnimated(bool on) { Settings::SetResourcesAnimated(on); }
// The menu plays no music yet: the volume is kept for when it does.
void UIMainMenuSettings::SetMusicVolume(float v) {
  // Heard at once, over the music that plays.
  if (UIMainMenu* menu = UIMainMenu::Instance())
    if (Engine::AudioSource* music = menu->musicAudio.Get()) music->SetVolume(v);
  // Stored whether or not a menu or its music is there to hear it.
  Settings::SetMusicVolume(v);
}
void UIMainMenuSettings::SetSoundVolume(float v) { Settings::SetSoundVolume(v); }

void UIMainMenuSettings::SetAutoSave(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kAutoSaveTurns))) return;
  // The number of turns is stored, not the position: index 3 stores 10, and MarkAutoSave then
  // looks for the button named "10". Storing comes first because the marking reads the preference
  // back.
  Settings::SetAutoSave(kAutoSaveTurns[index]);
  MarkAutoSave();
}

void UIMainMenuSettings::MarkAutoSave() { Mark(autoSaveRow_.Get(), std::to_string(Settings::autoSave)); }
void UIMainMenuSettings::MarkLanguage() { Mark(languages_.Get(), Settings::language); }

void UIMainMenuSettings::ChangeLanguage(const std::string& lang) {
  // Pressing the language already stored does nothing, so no restart notice appears for it.
  if (lang == Settings::language) return;
  Settings::SetLanguage(lang);
  MarkLanguage();
  SetNotice(Utils::TranslationManager::GetTranslationOrKey("RestartGameApplyChanges"));
}

std::string UIMainMenuSettings::Notice() const { return txtNotice_ ? txtNotice_->GetText() : std::string(); }

void UIMainMenuSettings::SetNotice(std::string text) {
  // Without a bound text the notice is dropped, and Notice returns an empty string.
  if (txtNotice_) txtNotice_->SetText(std::move(text));
}

}  // namespace Kelvarin::UI
