// The world's type, size and climate screens, and the linking of the whole chain.
#include <string>

#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "generator/HexWorldGenerator.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "ui/common/ScreenStack.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/UIMainMenu.h"
#include "ui/menus/newgame/NewGameScreens.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::Global;
using Hex::HexWorldTypeEnum;
using Utils::TranslationManager;

namespace NewGame {

// Null until a party exists, so callers test the result before use. The pointer leads into the
// live party, so what a screen writes through it is in the party at once.
Hex::HexWorldParam* PartyParam() { return Global::party ? &Global::party->worldParam : nullptr; }

// A button made from the layout's "Choice" row, named and labelled by `name`.
Ui::Button* AddChoice(const RowTemplate& choice, Engine::Object* parent, const std::string& name,
                      const std::string& key) {
  // Null comes back when the parent is missing, when the template makes no row, or when the row
  // carries no button. Callers test for it, so a layout without the row loses that choice and the
  // rest still works.
  if (!parent) return nullptr;
  Engine::Object* row = choice.Make(*parent);
  if (!row) return nullptr;
  row->SetName(name);
  // The label is optional: without one the button still comes back, with the text its layout gave
  // it.
  if (Engine::Object* label = FindPath(*row, "Label"))
    if (auto* t = label->GetComponent<Ui::Text>()) t->SetText(TranslationManager::GetTranslationOrKey(key));
  return row->GetComponent<Ui::Button>();
}

// A slider row made from the layout's "SliderRow", named `name`.
Ui::Slider* AddSliderRow(const RowTemplate& rowTemplate, Engine::Object* parent, const std::string& name,
                         const std::string& key, float min, float max, float value) {
  // Null comes back for a missing parent, row or slider. In the last case the named row has
  // already been made and stays in the list, but without a range or a listener.
  if (!parent) return nullptr;
  Engine::Object* row = rowTemplate.Make(*parent);
  if (!row) return nullptr;
  // For the climate rows this name is more than a tag: SelectClimat parses it back into a biome,
  // so it has to stay the enum's own name.
  row->SetName(name);
  if (Engine::Object* label = FindPath(*row, "Label"))
    if (auto* t = label->GetComponent<Ui::Text>()) t->SetText(TranslationManager::GetTranslationOrKey(key));
  Engine::Object* s = FindPath(*row, "Slider");
  auto* slider = s ? s->GetComponent<Ui::Slider>() : nullptr;
  if (!slider) return nullptr;
  // The fill and the handle are looked up below the slider's own object, not below the row, and a
  // layout may leave out either.
  if (Engine::Object* fill = FindPath(*s, "Fill")) slider->SetFillRect(Engine::Handle<Ui::RectTransform>(fill->GetComponent<Ui::RectTransform>()));
  if (Engine::Object* handle = FindPath(*s, "Handle"))
    slider->SetHandleRect(Engine::Handle<Ui::RectTransform>(handle->GetComponent<Ui::RectTransform>()));
  // Whole steps and the range go in before the value, so the value is set against its own limits.
  // It is set without notice to listeners, so a caller that shows the number has to write it
  // itself.
  slider->SetWholeNumbers(true);
  slider->SetRange(min, max);
  slider->SetValueWithoutNotify(value);
  return slider;
}

// The way back from a slider to the number beside it: up to the row, then down to its "Value"
// child. This relies on the slider being a direct child of the row, as AddSliderRow finds it.
Ui::Text* RowValue(Ui::Slider& slider) {
  Engine::Object* row = slider.GetObject().Parent();
  Engine::Object* v = row ? FindPath(*row, "Value") : nullptr;
  return v ? v->GetComponent<Ui::Text>() : nullptr;
}

// A custom panel takes the place of the screen's buttons.
void ShowCustom(const Engine::ObjectHandle& panel, bool on) {
  // The panel and "Box" are children of the same root and take opposite states, so one call both
  // opens the panel and hides the buttons, or the reverse. An empty handle changes nothing.
  Engine::Object* custom = panel.Get();
  if (!custom) return;
  custom->SetActive(on);
  if (Engine::Object* root = custom->Parent())
    if (Engine::Object* box = FindPath(*root, "Box")) box->SetActive(!on);
}

}  // namespace NewGame

using NewGame::AddChoice;
// The smallest custom world is the smallest preset, 32 by 24 cells: below it the
// players' start cells and the polar rows leave no room for land.
constexpr float kMinWidth = 4, kMinHeight = 3;
using NewGame::ShowCustom;
using NewGame::AddSliderRow;
using NewGame::PartyParam;

// --- World type -------------------------------------------------------------------

void UIWorldType::Bind(Bindings& b) {
  // The buttons are made here from the template, in the order of the list below, and each carries
  // its own enum value in its listener.
  const RowTemplate choice = b.Template("Choice");
  Engine::Object* choices = b.Object("Box/Choices");
  const HexWorldTypeEnum types[] = {HexWorldTypeEnum::Random,      HexWorldTypeEnum::Continents,
                                    HexWorldTypeEnum::Fractal,     HexWorldTypeEnum::SeaInCenter,
                                    HexWorldTypeEnum::Europe,      HexWorldTypeEnum::Earth,
                                    HexWorldTypeEnum::Water,       HexWorldTypeEnum::Custom};
  for (HexWorldTypeEnum t : types) {
    // The enum's name serves as both the row's name and its translation key. Custom alone gets
    // another label, because its button picks a map file.
    const std::string name(Kelvarin::EnumName(t));
    if (Ui::Button* button = AddChoice(choice, choices, name, t == HexWorldTypeEnum::Custom ? "NewGameMapFile" : name))
      button->onClick.AddListener(*this, [this, t] { SetWorldType(static_cast<int>(t)); });
  }
  if (auto* back = b.Get<Ui::Button>("Back").Get()) back->onClick.AddListener(*this, [this] { Hide(); });
}

// A type from the list is stored by ChooseWorldType and leads to the size screen. Custom stores
// nothing yet: the party changes in FileSelected, once a file is known, so a cancelled browser
// leaves the earlier choice standing.
void UIWorldType::SetWorldType(int value) {
  Hex::HexWorldParam* param = PartyParam();
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!param || !rules) return;
  if (value == static_cast<int>(HexWorldTypeEnum::Custom)) {
    UIMainMenu* menu = UIMainMenu::Instance();
    UIFileBrowser* browser = menu ? menu->fileBrowser.Get() : nullptr;
    if (!browser) return;
    // The browser answers later, when this screen may be gone. The callback therefore holds a
    // handle and looks the screen up again, where a captured `this` could dangle.
    const Engine::Handle<UIWorldType> self(this);
    browser->Show(
        [self](const std::optional<std::filesystem::path>& file) {
          if (UIWorldType* s = self.Get()) s->FileSelected(file ? std::optional<std::string>(file->string()) : std::nullopt);
        },
        ".vdnm", false);
    return;
  }
  // A refused type ends here, with the size screen left unopened.
  if (!NewGame::ChooseWorldType(*param, value, GetEngine().Random(), *rules)) return;
  if (UIWorldSize* next = worldSize.Get()) next->Show(&GetObject());
}

// No file, or an empty name, leaves the party's world as it was and this screen where it is.
void UIWorldType::FileSelected(const std::optional<std::string>& fileName) {
  if (!fileName || fileName->empty()) return;
  Hex::HexWorldParam* param = PartyParam();
  if (!param) return;
  // A custom map decides its own size, climate and resources.
  param->worldMapFile = *fileName;
  // The file and the type are set together, before the next screen opens. The civilization screen
  // comes directly after, past the size, climate and resources screens.
  param->worldType = HexWorldTypeEnum::Custom;
  if (UICivilization* next = uiCivilization.Get()) next->Show(&GetObject());
}

// --- World size -------------------------------------------------------------------

void UIWorldSize::Bind(Bindings& b) {
  // Prepare relies on what is kept here: the five button handles, the memory text, the custom
  // panel and the two sliders.
  const RowTemplate choice = b.Template("Choice");
  Engine::Object* choices = b.Object("Box/Choices");
  // The order is a contract. The index is cast to HexWorldSizeEnum for the preset's cell counts,
  // handed to SelectWorldSize as the chosen value, and matched against the `on` arrays there and
  // in Prepare. A name moved here has to move in all of them.
  const char* names[] = {"VerySmall", "Small", "Medium", "Big", "Custom"};
  for (int i = 0; i < 5; ++i) {
    buttons_[i] = Engine::Handle<Ui::Button>(AddChoice(choice, choices, names[i], names[i]));
    if (Ui::Button* button = buttons_[i].Get()) button->onClick.AddListener(*this, [this, i] { SelectWorldSize(i); });
  }
  // Each preset says how many cells it makes.
  if (const Game::GameData* rules = Game::GameData::instance.get())
    for (int i = 0; i < 4; ++i)
      if (const Hex::HexWorldSize* size = rules->GetWorldSize(static_cast<Hex::HexWorldSizeEnum>(i)))
        if (Ui::Button* button = buttons_[i].Get())
          if (Engine::Object* label = FindPath(button->GetObject(), "Label"))
            if (auto* t = label->GetComponent<Ui::Text>())
              t->SetText(TranslationManager::GetTranslationOrKey(names[i]) + " (" + std::to_string(size->xSize) + " x " +
                         std::to_string(size->zSize) + ")");
  txtMemory_ = b.Get<Ui::Text>("Box/Memory");
  customObj_ = Engine::ObjectHandle(b.Object("Custom"));
  const RowTemplate row = b.Template("SliderRow");
  Engine::Object* rows = b.Object("Custom/Rows");
  // These limits are starting ones; Prepare replaces the upper ends with what the world type and
  // memory allow. A slider step stands for 8 cells, so the starting 8 and 6 mean 64 by 48 cells.
  sliderWidth_ = Engine::Handle<Ui::Slider>(AddSliderRow(row, rows, "Width", "NewGameWidth", kMinWidth, 12, 8));
  sliderHeight_ = Engine::Handle<Ui::Slider>(AddSliderRow(row, rows, "Height", "NewGameHeight", kMinHeight, 9, 6));
  // The value text is found before the listener is added, so the first change already has
  // somewhere to show its number.
  if (Ui::Slider* s = sliderWidth_.Get()) {
    txtWidth_ = Engine::Handle<Ui::Text>(NewGame::RowValue(*s));
    s->onValueChanged.AddListener(*this, [this](float v) { SetWorldWidth(v); });
  }
  if (Ui::Slider* s = sliderHeight_.Get()) {
    txtHeight_ = Engine::Handle<Ui::Text>(NewGame::RowValue(*s));
    s->onValueChanged.AddListener(*this, [this](float v) { SetWorldHeight(v); });
  }
  if (auto* ok = b.Get<Ui::Button>("Custom/OK").Get()) ok->onClick.AddListener(*this, [this] { CustomSizeValidated(); });
  if (auto* back = b.Get<Ui::Button>("Back").Get()) back->onClick.AddListener(*this, [this] { Hide(); });
}

// Works out `choices`, which SelectWorldSize, SetWorldWidth and SetWorldHeight read later, so it
// has to run after the world type is set and before a size is picked. Without a party or rules it
// leaves the earlier `choices` in place.
void UIWorldSize::Prepare() {
  const Hex::HexWorldParam* param = PartyParam();
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!param || !rules) return;
  const HexWorldTypeEnum type = param->worldType;
  // With no known assets root the path is empty, and the map look-up below works from that.
  const Engine::Assets assets(Engine::ProcessAssetsRoot().value_or(std::filesystem::path()));
  // The callback lets SizesFor ask whether a built-in map exists for this type at a given size.
  choices = NewGame::SizesFor(type, Global::systemMemorySize, [&](Hex::HexWorldSizeEnum size) {
    return NewGame::BuiltInMapExists(assets, type, size, *rules);
  });
  const bool on[] = {choices.verySmall, choices.small, choices.medium, choices.big, choices.custom};
  for (int i = 0; i < 5; ++i)
    if (Ui::Button* button = buttons_[i].Get()) button->SetInteractable(on[i]);
  // The lower ends stay at the smallest world while the upper ends follow `choices`, so the
  // sliders cannot offer more than the buttons' rules allow.
  if (Ui::Slider* s = sliderWidth_.Get()) s->SetRange(kMinWidth, static_cast<float>(choices.maxWidth));
  if (Ui::Slider* s = sliderHeight_.Get()) s->SetRange(kMinHeight, static_cast<float>(choices.maxHeight));
  // The screen opens on its buttons, even if the custom panel was left showing the last time.
  ShowCustom(customObj_, false);
  // The line is blank while Big is offered. Otherwise it names the largest custom world in cells:
  // a maxWidth of 10 and a maxHeight of 7 are written as 80 and 56.
  if (Ui::Text* t = txtMemory_.Get())
    t->SetText(choices.big ? std::string()
                           : TranslationManager::Format("NewGameMemoryCap", {std::to_string(choices.maxWidth * 8),
                                                                              std::to_string(choices.maxHeight * 8)}));
}

// A preset is stored and leads straight to the climate. Custom opens the slider panel and returns,
// and the way on is then through CustomSizeValidated.
void UIWorldSize::SelectWorldSize(int value) {
  Hex::HexWorldParam* param = PartyParam();
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!param || !rules) return;
  // The same order as the button names in Bind, so `value` indexes both. With `choices.big` false,
  // a value of 3 is turned away on the next line.
  const bool on[] = {choices.verySmall, choices.small, choices.medium, choices.big, choices.custom};
  if (value < 0 || value > 4 || !on[value]) return;  // a refused size does nothing, even when asked by code
  if (value == static_cast<int>(Hex::HexWorldSizeEnum::Custom)) {
    ShowCustom(customObj_, true);
    // What the sliders show is what the world gets, even when one is never moved.
    if (Ui::Slider* s = sliderWidth_.Get()) SetWorldWidth(s->Value());
    if (Ui::Slider* s = sliderHeight_.Get()) SetWorldHeight(s->Value());
    return;
  }
  if (!NewGame::ChooseWorldSize(*param, value, *rules)) return;
  // The islands are fitted after the size is stored, since they depend on it. The same step
  // follows a custom size in CustomSizeValidated.
  NewGame::FitIslandsToSize(*param, GetEngine().Random(), *rules);
  if (UIWorldClimat* next = worldClimat.Get()) next->Show(&GetObject());
}

// Reached from the slider's listener and from SelectWorldSize, so a slider that is never moved
// still gives its width to the party.
void UIWorldSize::SetWorldWidth(float value) {
  Hex::HexWorldParam* param = PartyParam();
  if (!param) return;
  // The slider's steps become cells here, under the cap Prepare worked out. The text then shows
  // the stored cell count, not the slider's own number, so what is read is what the world gets.
  param->xSize = NewGame::SliderCells(value, choices.maxWidth);
  if (Ui::Text* t = txtWidth_.Get()) t->SetText(std::to_string(param->xSize));
}

// The height follows the same path as the width, with its own cap and text.
void UIWorldSize::SetWorldHeight(float value) {
  Hex::HexWorldParam* param = PartyParam();
  if (!param) return;
  param->zSize = NewGame::SliderCells(value, choices.maxHeight);
  if (Ui::Text* t = txtHeight_.Get()) t->SetText(std::to_string(param->zSize));
}

// The sizes are already in the party, written as the sliders moved, so what is left is to close
// the panel, fit the islands and go on to the climate.
void UIWorldSize::CustomSizeValidated() {
  ShowCustom(customObj_, false);
  Hex::HexWorldParam* param = PartyParam();
  if (const Game::GameData* rules = Game::GameData::instance.get(); param && rules)
    NewGame::FitIslandsToSize(*param, GetEngine().Random(), *rules);
  if (UIWorldClimat* next = worldClimat.Get()) next->Show(&GetObject());
}

// --- Climate ----------------------------------------------------------------------

void UIWorldClimat::Bind(Bindings& b) {
  const RowTemplate choice = b.Template("Choice");
  Engine::Object* choices = b.Object("Box/Choices");
  // The index is what SelectClimat hands to ChooseClimate, so the order of these names is part of
  // their meaning.
  const char* names[] = {"Barren", "Normal", "Wet", "Custom", "Random"};
  for (int i = 0; i < 5; ++i)
    if (Ui::Button* button = AddChoice(choice, choices, names[i], names[i]))
      button->onClick.AddListener(*this, [this, i] { SelectClimat(i); });
  customObject_ = Engine::ObjectHandle(b.Object("Custom"));
  const RowTemplate row = b.Template("SliderRow");
  Engine::Object* rows = b.Object("Custom/Rows");
  using Hex::HexBiomeEnum;
  const HexBiomeEnum biomes[] = {HexBiomeEnum::Desert, HexBiomeEnum::Forest,   HexBiomeEnum::Plain,
                                 HexBiomeEnum::Grassland, HexBiomeEnum::Jungle, HexBiomeEnum::Tundra,
                                 HexBiomeEnum::Lake,   HexBiomeEnum::Mountain, HexBiomeEnum::Marsh};
  for (HexBiomeEnum biome : biomes) {
    const std::string name(Kelvarin::EnumName(biome));
    // Each biome has its own slider from 10 to 89, starting at 50. The shares are independent of
    // each other: nothing on this screen makes them add up to 100.
    Ui::Slider* s = AddSliderRow(row, rows, name, name, 10, 89, 50);
    if (!s) continue;
    Engine::Handle<Ui::Text> value(NewGame::RowValue(*s));
    // Written by hand because the starting value was set without notice and the listener is not
    // there yet. It has to match the 50 above.
    if (Ui::Text* t = value.Get()) t->SetText("50");
    // The text is held by handle and the party is looked up at each move, so the listener keeps no
    // raw pointer to either.
    s->onValueChanged.AddListener(*this, [biome, value](float v) {
      if (Hex::HexWorldParam* param = PartyParam()) NewGame::SetBiomePercent(*param, biome, v);
      if (Ui::Text* t = value.Get()) t->SetText(std::to_string(static_cast<int>(v)));
    });
  }
  if (auto* ok = b.Get<Ui::Button>("Custom/OK").Get()) ok->onClick.AddListener(*this, [this] { CustomClimatValidated(); });
  // The panel is closed before the screen hides, so the next visit starts from the climate
  // buttons.
  if (auto* back = b.Get<Ui::Button>("Back").Get()) back->onClick.AddListener(*this, [this] {
    ShowCustom(customObject_, false);
    Hide();
  });
}

// ChooseClimate stores the climate or refuses it. The test below reads the stored climate, not the
// button's number, to decide between opening the sliders and going on to the resources.
void UIWorldClimat::SelectClimat(int value) {
  Hex::HexWorldParam* param = PartyParam();
  if (!param || !NewGame::ChooseClimate(*param, value, GetEngine().Random())) return;
  if (param->climat == Hex::HexWorldClimatEnum::Custom) {
    ShowCustom(customObject_, true);
    // Each row's name is parsed back into its biome, and rows without a slider or with a name that
    // is no biome are passed over. Without this step, a slider left at 50 would never reach the
    // party.
    if (Engine::Object* custom = customObject_.Get()) {
      // The shares start as the sliders show them.
      if (Engine::Object* rows = FindPath(*custom, "Rows"))
        for (Engine::Object* r : rows->Children())
          if (Engine::Object* s = FindPath(*r, "Slider"))
            if (auto* slider = s->GetComponent<Ui::Slider>())
              if (auto biome = Kelvarin::ParseEnum<Hex::HexBiomeEnum>(r->Name()))
                NewGame::SetBiomePercent(*param, *biome, slider->Value());
    }
    // The resources screen waits for the panel's OK, which calls CustomClimatValidated.
    return;
  }
  if (UIWorldResources* next = uiWorldResources.Get()) next->Show(&GetObject());
}

// The shares are already in the party, from SelectClimat and the sliders' listeners, so OK has
// nothing to store.
void UIWorldClimat::CustomClimatValidated() {
  ShowCustom(customObject_, false);
  if (UIWorldResources* next = uiWorldResources.Get()) next->Show(&GetObject());
}

// --- The chain ----------------------------------------------------------------------

UIWorldType* OpenNewGameScreens(ScreenStack& stack) {
  // All six screens are opened before any is linked, because the links point both ahead and back.
  // The first screen is returned for the caller to start from.
  auto* type = stack.Open<UIWorldType>("menus/newgame/WorldType");
  auto* size = stack.Open<UIWorldSize>("menus/newgame/WorldSize");
  auto* climat = stack.Open<UIWorldClimat>("menus/newgame/WorldClimat");
  auto* resources = stack.Open<UIWorldResources>("menus/newgame/WorldResources");
  auto* civ = stack.Open<UICivilization>("menus/newgame/Civilization");
  auto* options = stack.Open<UIPartyOptions>("menus/newgame/PartyOptions");
  // One screen that fails to open gives null, with none of the links set.
  if (!type || !size || !climat || !resources || !civ || !options) return nullptr;
  type->worldSize = Engine::Handle<UIWorldSize>(size);
  // The civilization screen has two ways in: from here for a map file, and from the resources
  // screen for a generated world.
  type->uiCivilization = Engine::Handle<UICivilization>(civ);
  size->worldClimat = Engine::Handle<UIWorldClimat>(climat);
  climat->uiWorldResources = Engine::Handle<UIWorldResources>(resources);
  resources->uiCivilization = Engine::Handle<UICivilization>(civ);
  civ->uiPartyOptions = Engine::Handle<UIPartyOptions>(options);
  // The options screen also points back to the civilization screen, the one pair in the chain
  // linked both ways.
  options->uiCivilization = Engine::Handle<UICivilization>(civ);
  return type;
}

}  // namespace Kelvarin::UI
