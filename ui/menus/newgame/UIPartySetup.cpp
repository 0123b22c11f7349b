// The resources, civilization and party-options screens, and the start of the game.
#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "ui/common/UIKit.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/account/AccountScreens.h"
#include "ui/menus/lobby/LobbyScreens.h"
#include "ui/menus/newgame/NewGameScreens.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::Global;
using Game::ResourceTypeEnum;
using Utils::TranslationManager;

namespace NewGame {
// May give null: the callers in this file test the pointer before they read or write the party's
// world parameters.
Hex::HexWorldParam* PartyParam();
// Null when the row could not be made; callers then leave that choice out and go on with the next.
Ui::Button* AddChoice(const RowTemplate& choice, Engine::Object* parent, const std::string& name,
                      const std::string& key);
Ui::Slider* AddSliderRow(const RowTemplate& rowTemplate, Engine::Object* parent, const std::string& name,
                         const std::string& key, float min, float max, float value);
// The text that shows a slider's number. It has to be set by hand after each silent slider change,
// as no listener runs then.
Ui::Text* RowValue(Ui::Slider& slider);
}  // namespace NewGame

using NewGame::PartyParam;

namespace {

// An option's place in the list is the index its dropdown reports, so the order of `texts` decides
// what the listeners receive.
std::vector<Ui::Dropdown::Option> Options(const std::vector<std::string>& texts) {
  std::vector<Ui::Dropdown::Option> out;
  for (const std::string& t : texts) out.push_back({t, {}});
  return out;
}

}  // namespace

// --- Resources --------------------------------------------------------------------

void UIWorldResources::Bind(Bindings& b) {
  // The loop index below goes to Select as the preset number, so `keys` must stay in preset order:
  // "Custom" has to be entry 3, the value for which Select opens the panel.
  const RowTemplate choice = b.Template("Choice");
  Engine::Object* choices = b.Object("Box/Choices");
  const char* keys[] = {"ResourcesFew", "ResourcesNormal", "ResourcesMany", "Custom", "Random"};
  for (int i = 0; i < 5; ++i)
    if (Ui::Button* button = NewGame::AddChoice(choice, choices, std::to_string(i), keys[i]))
      button->onClick.AddListener(*this, [this, i] { Select(i); });
  customWindow_ = Engine::ObjectHandle(b.Object("Custom"));
  const RowTemplate row = b.Template("SliderRow");
  Engine::Object* rows = b.Object("Custom/Weights/Rows");
  // ResourceTypeEnum::None stands for the resources without a slider of their own. It gets the row
  // name "Other" and its own translation key; the other rows use the enum name for both.
  for (ResourceTypeEnum res : NewGame::PartyRarities::SliderResources()) {
    const std::string name = res == ResourceTypeEnum::None ? "Other" : std::string(Kelvarin::EnumName(res));
    Ui::Slider* s = NewGame::AddSliderRow(row, rows, name, res == ResourceTypeEnum::None ? "ResourcesOther" : name, 0,
                                          200, 0);
    // A row that could not be made is left out; its resource keeps the weight held by `rarities`,
    // and the player has no slider for it.
    if (!s) continue;
    sliders_.emplace_back(res, Engine::Handle<Ui::Slider>(s));
    // `res` is captured by value because the loop variable is gone when the slider moves. The
    // listener is added after the row has its starting 0, so building the rows does not call
    // SetWeight.
    s->onValueChanged.AddListener(*this, [this, res](float v) { SetWeight(res, v); });
  }
  // The range 0 to 100 is the same one SetAmount clamps to; change both together.
  sliderAmount_ = Engine::Handle<Ui::Slider>(NewGame::AddSliderRow(row, rows, "Amount", "ResourcesAmount", 0, 100, 0));
  if (Ui::Slider* s = sliderAmount_.Get()) s->onValueChanged.AddListener(*this, [this](float v) { SetAmount(v); });
  txtTotals_ = b.Get<Ui::Text>("Custom/Totals/Text");
  if (auto* ok = b.Get<Ui::Button>("Custom/Weights/OK").Get()) ok->onClick.AddListener(*this, [this] { GoToNextPage(); });
  // The custom panel is closed before hiding, so that the next visit starts at the preset buttons
  // and not in the middle of the weights.
  if (auto* back = b.Get<Ui::Button>("Back").Get()) back->onClick.AddListener(*this, [this] {
    ShowCustom(false);
    Hide();
  });
}

// Applies a preset button. Custom stays on this screen and opens the panel; the other presets
// write the default totals and go on to the civilization screen. Without a party or a catalogue
// nothing happens, and a value that ChooseResourcePreset refuses leaves panel and totals as they
// were.
void UIWorldResources::Select(int preset) {
  Hex::HexWorldParam* param = PartyParam();
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!param || !rules) return;
  // Made at the first choice, when the catalogue is needed, and kept for later ones. PartyRarities
  // holds a reference to the catalogue, so that GameData object must outlive it.
  if (!rarities) rarities = std::make_unique<NewGame::PartyRarities>(*rules);
  if (!NewGame::ChooseResourcePreset(*param, preset, GetEngine().Random())) return;
  // The totals may still be the catalogue's or those of an earlier preset, so they are rebuilt
  // from the weights before they are written. ShowTotals comes after Update because it prints the
  // totals, not the weights.
  if (preset == 3) {
    RefreshSliders();
    rarities->Update();
    rarities->WriteTo(*param);
    ShowTotals();
    ShowCustom(true);
    return;
  }
  ShowCustom(false);
  // Puts the fixed totals back, so that totals from an earlier visit to the custom panel do not
  // remain in the party when the player changes to a plain preset.
  rarities->ResetToDefaults();
  rarities->WriteTo(*param);
  if (UICivilization* next = uiCivilization.Get()) next->Show(&GetObject());
}

// Shows the stored weights and amount in the sliders. The values are set without notifying:
// otherwise each slider would call SetWeight or SetAmount and write back to the party while the
// screen is only being filled. The number beside each slider is set here for the same reason.
void UIWorldResources::RefreshSliders() {
  for (auto& [res, handle] : sliders_)
    if (Ui::Slider* s = handle.Get()) {
      const int w = rarities->WeightOf(res);
      s->SetValueWithoutNotify(static_cast<float>(w));
      if (Ui::Text* t = NewGame::RowValue(*s)) t->SetText(std::to_string(w));
    }
  if (Ui::Slider* s = sliderAmount_.Get()) {
    const Hex::HexWorldParam* param = PartyParam();
    s->SetValueWithoutNotify(param ? static_cast<float>(param->resourceAmount) : 0.0f);
    // Read back from the slider, so that the number agrees with the knob even if the slider limits
    // the value it was given.
    if (Ui::Text* t = NewGame::RowValue(*s)) t->SetText(std::to_string(static_cast<int>(s->Value())));
  }
}

// Listener of the weight sliders. A move goes straight into the party's world parameters, which is
// why the OK button has nothing left to store.
void UIWorldResources::SetWeight(ResourceTypeEnum res, float value) {
  Hex::HexWorldParam* param = PartyParam();
  if (!rarities || !param) return;
  // Clamped before the cast, since converting a float beyond the range of int is undefined. The
  // cast drops the fraction: 37.9 gives a weight of 37.
  const int n = static_cast<int>(std::clamp(value, 0.0f, 1.0e6f));
  // A refused weight ends here, with the party, the row's number and the totals text untouched.
  if (!rarities->SetWeight(res, n)) return;
  rarities->WriteTo(*param);
  for (auto& [r, handle] : sliders_)
    if (Ui::Slider* s = handle.Get(); s && r == res)
      if (Ui::Text* t = NewGame::RowValue(*s)) t->SetText(std::to_string(n));
  ShowTotals();
}

void UIWorldResources::SetAmount(float value) {
  Hex::HexWorldParam* param = PartyParam();
  if (!param) return;
  // The amount is a plain world parameter, apart from the weights, so neither `rarities` nor the
  // totals text is involved. 62.7 is stored as 62.
  param->resourceAmount = static_cast<int>(std::clamp(value, 0.0f, 100.0f));
  if (Ui::Slider* s = sliderAmount_.Get())
    if (Ui::Text* t = NewGame::RowValue(*s)) t->SetText(std::to_string(param->resourceAmount));
}

// Builds one text from a translated heading and a line per entry of TotalsLines. Does nothing
// until Select has made `rarities`.
void UIWorldResources::ShowTotals() {
  Ui::Text* t = txtTotals_.Get();
  if (!t || !rarities) return;
  std::string text = TranslationManager::GetTranslationOrKey("ResourcesTotals");
  for (const std::string& line : rarities->TotalsLines()) text += "\n" + line;
  t->SetText(std::move(text));
}

// Swaps the preset box and the custom panel: showing one hides the other, so the two never
// overlap.
void UIWorldResources::ShowCustom(bool on) {
  if (Engine::Object* custom = customWindow_.Get()) custom->SetActive(on);
  if (Engine::Object* box = FindPath(GetObject(), "Box")) box->SetActive(!on);
}

// The weights and the amount are already in the party, from Select and the slider listeners; this
// only closes the panel and moves on.
void UIWorldResources::GoToNextPage() {
  ShowCustom(false);
  if (UICivilization* next = uiCivilization.Get()) next->Show(&GetObject());
}

// --- Civilization -----------------------------------------------------------------

void UICivilization::Bind(Bindings& b) {
  dropdown_ = b.Get<Ui::Dropdown>("Choice/Civilization");
  txtLeader_ = b.Get<Ui::Text>("Choice/Leader");
  gridAbilities_ = Engine::ObjectHandle(b.Object("Choice/Abilities"));
  abilityRow_ = b.Template("AbilityRow");
  txtPoints_ = b.Get<Ui::Text>("Custom/Points");
  txtMessage_ = b.Get<Ui::Text>("Custom/Message");
  if (Ui::Dropdown* d = dropdown_.Get()) d->onValueChanged.AddListener(*this, [this](int v) { SelectCivilization(v); });
  const RowTemplate row = b.Template("CustomRow");
  Engine::Object* rows = b.Object("Custom/Rows");
  // The kinds with a slider are the enumerators with values 13 to 22, ten in a row. Renumbering
  // CivilizationAbilityEnum would give these rows other abilities.
  for (int kind = 13; kind <= 22; ++kind) {
    // One record per row, shared between the row and the player's ability list: once it is in the
    // list, later slider moves change it in place.
    auto ability = std::make_shared<Game::CivilizationAbility>();
    ability->ability = static_cast<Game::CivilizationAbilityEnum>(kind);
    const std::string name(Kelvarin::EnumName(ability->ability));
    ability->name = name;
    Ui::Slider* s = NewGame::AddSliderRow(row, rows, name, name, 0, 6, 0);
    // A row without a slider is skipped, so a row's index in `custom_` need not be its kind minus
    // 13.
    if (!s) continue;
    custom_.push_back({ability, TranslationManager::GetTranslationOrKey(name + "Format"), Engine::Handle<Ui::Slider>(s),
                       {}});
    // The label is a sibling of the slider, so it is looked up from the slider's parent, which
    // must exist.
    if (Engine::Object* label = FindPath(*s->GetObject().Parent(), "Label"))
      custom_.back().text = Engine::Handle<Ui::Text>(label->GetComponent<Ui::Text>());
    // The listener keeps an index, not a reference to the row: `custom_` still grows in this loop,
    // and a reallocation would leave a reference dangling.
    const std::size_t index = custom_.size() - 1;
    s->onValueChanged.AddListener(*this, [this, index](float v) {
      if (index < custom_.size()) UpdateSlider(custom_[index], v);
    });
  }
  // No slider has moved yet, so no listener has filled the labels. Applying 0 here puts each
  // record in its zero state and gives the label its first text.
  for (CustomRow& r : custom_) {
    const std::vector<int> args = NewGame::ApplyCustomAbility(*r.ability, 0);
    std::vector<std::string> texts;
    for (int a : args) texts.push_back(std::to_string(a));
    if (Ui::Text* t = r.text.Get()) t->SetText(TranslationManager::FormatText(r.format, texts));
  }
  if (auto* next = b.Get<Ui::Button>("Next").Get()) next->onClick.AddListener(*this, [this] { ShowPartyOptions(); });
  if (auto* back = b.Get<Ui::Button>("Back").Get()) back->onClick.AddListener(*this, [this] { OnBack(); });
}

// Fills the dropdown from the catalogue and selects the random choice. Show runs it, after it has
// set `player`, because SelectCivilization ignores a call without one. If the catalogue or the
// dropdown is missing, `initialized_` stays false and the next Show tries again.
void UICivilization::Init() {
  const Game::GameData* rules = Game::GameData::instance.get();
  Ui::Dropdown* d = dropdown_.Get();
  if (!rules || !d) return;
  // Index 0 is the random choice wherever the catalogue lists it.
  civs_.clear();
  // `civs_` runs parallel to the dropdown options and holds pointers into the catalogue, so the
  // catalogue's civilization list must not be changed or moved while this screen uses them. This
  // first entry may be null; the code below allows for it.
  civs_.push_back(rules->GetCivilization(Game::CivilizationEnum::None));
  for (const Game::Civilization& c : rules->civilizations)
    if (c.type != Game::CivilizationEnum::None) civs_.push_back(&c);
  std::vector<std::string> names;
  for (const Game::Civilization* c : civs_)
    names.push_back(!c || c->type == Game::CivilizationEnum::None ? TranslationManager::GetTranslationOrKey("Random")
                                                                     : c->name);
  d->SetOptions(Options(names));
  // Set silently; the explicit SelectCivilization(0) below then makes the selection once.
  d->SetValueWithoutNotify(0);
  d->RefreshShownValue();
  initialized_ = true;
  SelectCivilization(0);
}

// Opens the screen in one of three modes, told apart by the object name of the screen it comes
// from: "UIPartyOptions" for the hot-seat humans, "UIParties" for a network member, otherwise the
// user's own choice. Renaming either object would silently send the player into the last mode.
void UICivilization::Show(Engine::Object* from) {
  comeFromPartyOptions = from && from->Name() == "UIPartyOptions";
  forNetParty = from && from->Name() == "UIParties";
  SetMessage("");
  // StartGame must have added the other humans before this call. The first player has already
  // chosen, so the round begins at index 1, shown as "Player 2".
  if (comeFromPartyOptions && Global::party && Global::party->players.size() > 1) {
    playerIndex = 1;
    player = Global::party->players[1];
    if (!initialized_) Init();
    ResetCivilization();
    SetMessage(TranslationManager::Format("Player {0}, select your civilization", {std::to_string(playerIndex + 1)}));
  } else {
    // Coming from the options with a single player counts as the normal flow, so the flag is
    // cleared; ShowPartyOptions and OnBack branch on it.
    comeFromPartyOptions = false;
    playerIndex = 0;
    player = Global::party ? Global::party->userPlayer : nullptr;
    if (!initialized_) Init();
  }
  // The points left are coloured from the first show, not from the first moved slider.
  RefreshPoints();
  UIScreen::Show(from);
}

void UICivilization::SetMessage(std::string text) {
  if (Ui::Text* t = txtMessage_.Get()) t->SetText(std::move(text));
}

std::string UICivilization::Message() const { return txtMessage_ ? txtMessage_->GetText() : std::string(); }
std::string UICivilization::PointsText() const { return txtPoints_ ? txtPoints_->GetText() : std::string(); }

// Gives `player` the civilization at a dropdown index and shows its leader and abilities. An index
// outside `civs_`, or a call without a player, changes nothing.
void UICivilization::SelectCivilization(int value) {
  if (value < 0 || value >= static_cast<int>(civs_.size()) || !player) return;
  const Game::Civilization* civ = civs_[static_cast<std::size_t>(value)];
  // In hot seat no two players may take the same named civilization, while the random choice may
  // be repeated. Comparing pointers is enough because the choices come from the same catalogue
  // records.
  if (comeFromPartyOptions && civ && civ->type != Game::CivilizationEnum::None && Global::party) {
    for (const auto& other : Global::party->players)
      if (other && other != player && other->civilization == civ) {
        SetMessage(TranslationManager::GetTranslationOrKey("Already selected") + ": " +
                   TranslationManager::GetTranslationOrKey("Select another civilization, this one is already taken"));
        if (Ui::Dropdown* d = dropdown_.Get()) {
          // Puts the dropdown back on what the player still holds, or on 0 if that is not in the
          // list. With Random, A and B listed, a player on Random who picks a taken A at index 1
          // is returned to 0. Set silently, so the refusal does not start another selection and
          // wipe its own message.
          const auto at = std::find(civs_.begin(), civs_.end(), player->civilization);
          d->SetValueWithoutNotify(at == civs_.end() ? 0 : static_cast<int>(at - civs_.begin()));
          d->RefreshShownValue();
        }
        return;
      }
  }
  player->civilization = civ;
  // A refusal shown before is answered by this choice.
  if (comeFromPartyOptions)
    SetMessage(TranslationManager::Format("Player {0}, select your civilization", {std::to_string(playerIndex + 1)}));
  if (Ui::Text* t = txtLeader_.Get()) t->SetText(civ && civ->type != Game::CivilizationEnum::None ? civ->leader : "");
  RefreshAbilities(civ);
}

// Rebuilds the ability rows from nothing for each selection. A null civilization leaves the grid
// empty, and null abilities or rows that cannot be made are skipped.
void UICivilization::RefreshAbilities(const Game::Civilization* civ) {
  Engine::Object* grid = gridAbilities_.Get();
  if (!grid) return;
  for (Engine::Object* child : grid->Children()) GetEngine().Destroy(child);
  if (!civ) return;
  for (const auto& ability : civ->abilities) {
    if (!ability) continue;
    Engine::Object* row = abilityRow_.Make(*grid);
    if (!row) continue;
    // The name is looked for in three steps: the translation of the ability's kind, then the
    // translation of its own name, then that name as it stands.
    std::string name = ability->name;
    const std::string kind(Kelvarin::EnumName(ability->ability));
    if (auto t = TranslationManager::GetTranslation(kind)) name = *t;
    else if (auto n = TranslationManager::GetTranslation(ability->name)) name = *n;
    if (Engine::Object* text = FindPath(*row, "Text"))
      if (auto* t = text->GetComponent<Ui::Text>()) t->SetText(name);
    const std::vector<NewGame::AbilityBadge> badges = NewGame::AbilityBadges(*ability);
    // The row template has three badge places. Those beyond the badges found are switched off:
    // with two badges, Badge1 and Badge2 show and Badge3 is hidden.
    for (std::size_t i = 0; i < 3; ++i) {
      Engine::Object* badge = FindPath(*row, "Badge" + std::to_string(i + 1));
      if (!badge) continue;
      badge->SetActive(i < badges.size());
      if (i < badges.size())
        if (Engine::Object* text = FindPath(*badge, "Text"))
          if (auto* t = text->GetComponent<Ui::Text>())
            t->SetText(std::string(Kelvarin::EnumName(badges[i].icon)) + " " + badges[i].text);
    }
  }
}

void UICivilization::UpdateSlider(CustomRow& row, float value) {
  // The fraction is dropped and the result kept within 0 to 6, so 4.7 counts as 4 points.
  const int n = std::clamp(static_cast<int>(value), 0, 6);
  const std::shared_ptr<Game::Player> user = Global::party ? Global::party->userPlayer : nullptr;
  if (user) {
    auto& list = user->abilities;
    // Found by pointer, so moving a slider from 2 to 3 does not add the record a second time. At 0
    // the ability leaves the list altogether instead of staying with empty values.
    const auto at = std::find(list.begin(), list.end(), row.ability);
    if (n != 0 && at == list.end()) list.push_back(row.ability);
    if (n == 0 && at != list.end()) list.erase(at);
  }
  std::vector<std::string> texts;
  for (int a : NewGame::ApplyCustomAbility(*row.ability, n)) texts.push_back(std::to_string(a));
  if (Ui::Text* t = row.text.Get()) t->SetText(TranslationManager::FormatText(row.format, texts));
  if (Ui::Slider* s = row.slider.Get())
    if (Ui::Text* v = NewGame::RowValue(*s)) v->SetText(std::to_string(n));
  RefreshPoints();
}

// Works the points out again from all the sliders instead of adjusting a running count, so it can
// be called at any time and in any order. Ten sliders of up to 6 can ask for more than there is; a
// negative result is shown as it is and keeps ShowPartyOptions from going on.
void UICivilization::RefreshPoints() {
  std::vector<int> values;
  for (const CustomRow& r : custom_)
    if (const Ui::Slider* s = r.slider.Get()) values.push_back(static_cast<int>(s->Value()));
  nbPoints = NewGame::PointsLeft(values);
  if (Ui::Text* t = txtPoints_.Get()) {
    t->SetText(std::to_string(nbPoints));
    t->SetColor(NewGame::PointsColor(nbPoints));
  }
}

void UICivilization::ResetCivilization() {
  if (Ui::Dropdown* d = dropdown_.Get()) {
    // Silent, with the selection made by the call below, so that it also takes place when the
    // dropdown already stands at 0.
    d->SetValueWithoutNotify(0);
    d->RefreshShownValue();
  }
  SelectCivilization(0);
  // Unlike the dropdown, the sliders are set with notification, so that a slider that moves runs
  // UpdateSlider and has its record, label and number brought back to zero too.
  for (CustomRow& r : custom_)
    if (Ui::Slider* s = r.slider.Get()) s->SetValue(0);
  RefreshPoints();
}

// The Next button. It does nothing while more points are spent than there are, and otherwise ends
// in one of three ways: the parties list is told of the choice, the options screen opens, or the
// hot-seat round goes to its next player or starts the game.
void UICivilization::ShowPartyOptions() {
  if (nbPoints < 0) return;
  if (forNetParty) {
    if (UIParties* list = UIParties::Current()) list->CivilizationChosen();
    return;
  }
  if (!comeFromPartyOptions) {
    if (UIPartyOptions* next = uiPartyOptions.Get()) next->Show(&GetObject());
    return;
  }
  const std::shared_ptr<Game::Party> party = Global::party;
  if (!party || !player || !player->civilization) return;
  // The last human has chosen. With three players the indexes are 1 and 2: at 1 the test against 2
  // fails and the round goes on, at 2 the scene is loaded.
  if (playerIndex >= static_cast<int>(party->players.size()) - 1) {
    GetEngine().LoadScene("World");
    return;
  }
  ++playerIndex;
  // `player` has to change before SelectCivilization(0) below, which writes into it; the other
  // order would overwrite the choice just confirmed.
  player = party->players[static_cast<std::size_t>(playerIndex)];
  SetMessage(TranslationManager::Format("Player {0}, select your civilization", {std::to_string(playerIndex + 1)}));
  if (Ui::Dropdown* d = dropdown_.Get()) {
    d->SetValueWithoutNotify(0);
    d->RefreshShownValue();
  }
  SelectCivilization(0);
}

// Leaving undoes what entering in this mode had added: a network member quits the party, and a
// hot-seat round drops the players other than the user.
bool UICivilization::OnBack() {
  if (forNetParty)
    if (UIParties* list = UIParties::Current()) list->QuitParty();
  if (comeFromPartyOptions && Global::party) {
    auto& players = Global::party->players;
    // A copy, so that the comparison does not depend on the list being changed. `player` may still
    // hold an erased player until the next Show sets it again.
    const auto user = Global::party->userPlayer;
    players.erase(std::remove_if(players.begin(), players.end(), [&](const auto& p) { return p != user; }),
                  players.end());
  }
  Hide();
  return true;
}

// --- Party options ----------------------------------------------------------------

void UIPartyOptions::Bind(Bindings& b) {
  mode_ = b.Get<Ui::Dropdown>("Options/Mode/Dropdown");
  humans_ = b.Get<Ui::Dropdown>("Options/Humans/Dropdown");
  ai_ = b.Get<Ui::Dropdown>("Options/AI/Dropdown");
  level_ = b.Get<Ui::Dropdown>("Options/Level/Dropdown");
  era_ = b.Get<Ui::Dropdown>("Options/Era/Dropdown");
  time_ = b.Get<Ui::Dropdown>("Options/Time/Dropdown");
  timeRow_ = Engine::ObjectHandle(b.Object("Options/Time"));
  gridColors_ = Engine::ObjectHandle(b.Object("Options/Colours"));
  auto tr = [](const char* k) { return TranslationManager::GetTranslationOrKey(k); };
  if (Ui::Dropdown* d = mode_.Get()) {
    // SetPartyMode casts the index straight to PartyModeEnum, so these texts must follow the order
    // of its values, as the level texts below must follow AILevelEnum.
    d->SetOptions(Options({tr("Standalone"), tr("LocalMultiplayer"), tr("Lan"), tr("Online")}));
    d->onValueChanged.AddListener(*this, [this](int v) { SetPartyMode(v); });
  }
  if (Ui::Dropdown* d = humans_.Get()) {
    std::vector<std::string> n;
    // The options start at 1 while the index starts at 0; SetNumHumans adds the difference. The AI
    // list below starts at 0, so there the index is the number itself.
    for (int i = 1; i <= 8; ++i) n.push_back(std::to_string(i));
    d->SetOptions(Options(n));
    d->onValueChanged.AddListener(*this, [this](int v) { SetNumHumans(v); });
  }
  if (Ui::Dropdown* d = ai_.Get()) {
    // Fourteen colours: the user's and thirteen others.
    std::vector<std::string> n;
    for (int i = 0; i <= 13; ++i) n.push_back(std::to_string(i));
    d->SetOptions(Options(n));
    d->onValueChanged.AddListener(*this, [this](int v) { SetNumAI(v); });
  }
  if (Ui::Dropdown* d = level_.Get()) {
    d->SetOptions(Options({tr("Rookie"), tr("Equal"), tr("Prince"), tr("King")}));
    d->onValueChanged.AddListener(*this, [this](int v) { SetAILevel(v); });
  }
  if (Ui::Dropdown* d = era_.Get()) {
    d->SetOptions(Options({tr("Ancient"), tr("Medieval"), tr("Industrial"), tr("Modern"), tr("Future")}));
    d->onValueChanged.AddListener(*this, [this](int v) { SetEra(v); });
  }
  if (Ui::Dropdown* d = time_.Get()) {
    std::vector<std::string> n;
    // Ten steps, from 30 s at index 0 to 300 s at index 9. Refresh turns the stored seconds back
    // into an index with the inverse formula.
    for (int i = 0; i < 10; ++i) n.push_back(std::to_string(NewGame::SecondsOfTimeOption(i)) + " s");
    d->SetOptions(Options(n));
    d->onValueChanged.AddListener(*this, [this](int v) { SetTimePerTurn(v); });
  }
  const RowTemplate colour = b.Template("Colour");
  if (Engine::Object* grid = gridColors_.Get())
    for (const std::string& name : NewGame::ColorToggleNames()) {
      Engine::Object* cell = colour.Make(*grid);
      if (!cell) continue;
      // ShowColor finds a cell's colour again by this object name, so it must stay one of
      // ColorToggleNames.
      cell->SetName(name);
      auto* toggle = cell->GetComponent<Ui::Toggle>();
      // The optional is dereferenced without a test: ColorOfToggle must know every name that
      // ColorToggleNames lists.
      if (Engine::Object* box = FindPath(*cell, "Box"))
        if (auto* img = box->GetComponent<Ui::Image>()) img->SetColor(*NewGame::ColorOfToggle(name));
      if (Engine::Object* check = FindPath(*cell, "Box/Check"); check && toggle)
        toggle->SetGraphic(Engine::Handle<Ui::Graphic>(check->GetComponent<Ui::Image>()));
      if (toggle) toggle->onValueChanged.AddListener(*this, [this, name](bool on) { SetColor(name, on); });
    }
  // Pairs a toggle with the party setting it writes. `set` is a plain function pointer, so the
  // lambdas in the table must capture nothing.
  struct Flag {
    const char* name;
    void (*set)(Game::Party&, bool);
  };
  // The name serves as object name, as the end of the label's key ("NewGameFogOfWar") and as the
  // key in Refresh, so a new flag also needs a branch there or it will show as off. Refresh
  // recognises the gold and production toggles by the exact values 100000 and 3; change them in
  // both places.
  const Flag flags[] = {
      {"FogOfWar", [](Game::Party& p, bool on) { p.worldParam.useFogOfWar = on; }},
      {"NoBarbarians", [](Game::Party& p, bool on) { p.noBarbarians = on; }},
      {"AlwaysAtWar", [](Game::Party& p, bool on) { p.alwaysAtWar = on; }},
      {"NoSpy", [](Game::Party& p, bool on) { p.noSpy = on; }},
      {"OnlyAI", [](Game::Party& p, bool on) { p.onlyAI = on; }},
      {"HackGold", [](Game::Party& p, bool on) { p.startGold = on ? 100000 : 50; }},
      {"HackProduction", [](Game::Party& p, bool on) { p.productionSpeed = on ? 3 : 1; }},
      {"HackTechnologies", [](Game::Party& p, bool on) { p.hackTechnologies = on; }},
      {"TestPerformances", [](Game::Party& p, bool on) { p.testPerformances = on; }},
  };
  const RowTemplate toggleRow = b.Template("Toggle");
  Engine::Object* list = b.Object("Flags");
  for (const Flag& f : flags) {
    Engine::Object* row = list ? toggleRow.Make(*list) : nullptr;
    if (!row) continue;
    row->SetName(f.name);
    Kit::SetText(*row, "Label", tr((std::string("NewGame") + f.name).c_str()));
    auto* toggle = row->GetComponent<Ui::Toggle>();
    if (!toggle) continue;
    if (Engine::Object* check = FindPath(*row, "Box/Check"))
      toggle->SetGraphic(Engine::Handle<Ui::Graphic>(check->GetComponent<Ui::Image>()));
    // The setter is copied because the table ends with Bind. The party is looked up at the click,
    // so the toggle writes to whichever party is current then.
    toggle->onValueChanged.AddListener(*this, [set = f.set](bool on) {
      if (Global::party) set(*Global::party, on);
    });
    flags_.emplace_back(f.name, Engine::Handle<Ui::Toggle>(toggle));
  }
  if (auto* start = b.Get<Ui::Button>("Start").Get()) start->onClick.AddListener(*this, [this] { StartGame(); });
  if (auto* back = b.Get<Ui::Button>("Back").Get()) back->onClick.AddListener(*this, [this] { Hide(); });
}

// Fills the controls without notifying, so that showing the screen does not run the setters one
// after another. Values outside a dropdown's range are clamped to its nearest option.
void UIPartyOptions::Refresh() {
  // The controls show what the party holds.
  const Game::Party* p = Global::party.get();
  if (!p) return;
  auto set = [](Engine::Handle<Ui::Dropdown>& h, int v) {
    if (Ui::Dropdown* d = h.Get()) {
      d->SetValueWithoutNotify(v);
      d->RefreshShownValue();
    }
  };
  set(mode_, std::clamp(static_cast<int>(p->mode), 0, 3));
  set(humans_, std::clamp(p->numHumans - 1, 0, 7));
  set(ai_, std::clamp(p->numAI, 0, 13));
  set(level_, std::clamp(static_cast<int>(p->aiLevel), 0, 3));
  // An era that is none of the five options shows as the first. The time index below uses whole
  // division: 90 seconds give (90 - 30) / 30 = 2, and so do 100.
  int era = 0;
  for (int i = 0; i < 5; ++i)
    if (NewGame::EraOfOption(i) == p->startEra) era = i;
  set(era_, era);
  set(time_, std::clamp((p->timePerTurn - 30) / 30, 0, 9));
  for (auto& [name, h] : flags_)
    if (Ui::Toggle* t = h.Get()) {
      bool on = false;
      if (name == "FogOfWar") on = p->worldParam.useFogOfWar;
      else if (name == "NoBarbarians") on = p->noBarbarians;
      else if (name == "AlwaysAtWar") on = p->alwaysAtWar;
      else if (name == "NoSpy") on = p->noSpy;
      else if (name == "OnlyAI") on = p->onlyAI;
      else if (name == "HackGold") on = p->startGold == 100000;
      else if (name == "HackProduction") on = p->productionSpeed == 3;
      else if (name == "HackTechnologies") on = p->hackTechnologies;
      else if (name == "TestPerformances") on = p->testPerformances;
      t->SetIsOnWithoutNotify(on);
    }
  // The silent dropdown change above does not run this, yet the colour grid and the time row have
  // to be shown or hidden for the mode. It also stores the clamped mode in the party.
  SetPartyMode(std::clamp(static_cast<int>(p->mode), 0, 3));
  ShowColor();
}

void UIPartyOptions::SetPartyMode(int value) {
  if (value < 0 || value > 3 || !Global::party) return;
  Global::party->mode = static_cast<Game::PartyModeEnum>(value);
  // Colours are offered in mode 0 alone, and the time per turn in the other three.
  if (Engine::Object* g = gridColors_.Get()) g->SetActive(value == 0);
  if (Engine::Object* t = timeRow_.Get()) t->SetActive(value != 0);
}

void UIPartyOptions::SetNumHumans(int value) {
  // The index 0 to 7 becomes 1 to 8 humans. Humans and AI are stored independently; neither setter
  // limits the other.
  if (value >= 0 && value < 8 && Global::party) Global::party->numHumans = value + 1;
}
void UIPartyOptions::SetNumAI(int value) {
  if (value >= 0 && value <= 13 && Global::party) Global::party->numAI = value;
}
void UIPartyOptions::SetAILevel(int value) {
  if (value >= 0 && value <= 3 && Global::party) Global::party->aiLevel = static_cast<Game::AILevelEnum>(value);
}
void UIPartyOptions::SetEra(int value) {
  // Goes through EraOfOption instead of a cast, so the option order need not match the enum's
  // values; an index without an era is ignored.
  if (auto era = NewGame::EraOfOption(value); era && Global::party) Global::party->startEra = *era;
}
void UIPartyOptions::SetTimePerTurn(int index) {
  // No upper limit is tested here; the dropdown offers indexes 0 to 9.
  if (index >= 0 && Global::party) Global::party->timePerTurn = NewGame::SecondsOfTimeOption(index);
}

void UIPartyOptions::SetColor(const std::string& toggleName, bool on) {
  // A toggle going off reports here too, but picks no colour, so it is ignored.
  if (!on || !Global::party || !Global::party->userPlayer) return;
  const auto c = NewGame::ColorOfToggle(toggleName);
  if (!c) return;
  // Stored with alpha 1, the same value ShowColor builds for its comparison; another alpha here
  // would leave all the toggles off.
  Global::party->userPlayer->color = Game::Color{c->r, c->g, c->b, 1};
  ShowColor();
}

void UIPartyOptions::ShowColor() {
  // One colour is the player's: its toggle alone is on.
  const Game::Player* user = Global::party ? Global::party->userPlayer.get() : nullptr;
  Engine::Object* grid = gridColors_.Get();
  if (!user || !grid) return;
  for (Engine::Object* cell : grid->Children())
    if (auto* t = cell->GetComponent<Ui::Toggle>()) {
      // Exact comparison works because SetColor stores the very values ColorOfToggle returns. A
      // colour from elsewhere that matches none of them leaves the grid without a mark.
      const auto c = NewGame::ColorOfToggle(cell->Name());
      t->SetIsOnWithoutNotify(c && Game::Color{c->r, c->g, c->b, 1} == user->color);
    }
}

// The Start button. Standalone loads the game at once, hot seat goes round the civilization screen
// first, LAN asks for a name and Online for a server. The last three need at least two humans, and
// with fewer the click does nothing.
void UIPartyOptions::StartGame() {
  const std::shared_ptr<Game::Party> party = Global::party;
  if (!party || !party->userPlayer) return;
  Game::Player& user = *party->userPlayer;
  // A player without a name takes the leader's name, or the word for the random choice. LAN and
  // Online may replace it further on.
  if (user.name.empty())
    user.name = user.civilization && user.civilization->type != Game::CivilizationEnum::None
                    ? user.civilization->leader
                    : TranslationManager::GetTranslationOrKey("Random");
  switch (party->mode) {
    case Game::PartyModeEnum::Standalone:
      GetEngine().LoadScene("World");
      return;
    case Game::PartyModeEnum::LocalMultiplayer:
      if (party->numHumans < 2) return;
      // Back and forth from the civilization screen adds the humans only once.
      party->players.erase(std::remove_if(party->players.begin(), party->players.end(),
                                          [&](const auto& p) { return p != party->userPlayer; }),
                           party->players.end());
      // Appends to the list, so it must follow the removal above. It must also come before Show,
      // which starts the hot-seat round only when it finds more than one player.
      NewGame::AddHotSeatHumans(*party);
      if (UICivilization* civ = uiCivilization.Get()) civ->Show(&GetObject());
      return;
    case Game::PartyModeEnum::Lan:
      if (party->numHumans < 2) return;
      AskName("Name");
      return;
    case Game::PartyModeEnum::Online:
      if (party->numHumans < 2) return;
      // When connected, the account's name replaces the one chosen above; without a connection
      // that one stays.
      if (Net::VDNAPI::IsConnected() && Net::VDNAPI::connectedUser && Net::VDNAPI::connectedUser->name)
        user.name = *Net::VDNAPI::connectedUser->name;
      // A second click while a server is still being chosen ends the first routine, so that two of
      // them do not both go on to host a party.
      StopRoutine(choosing_);
      choosing_ = StartRoutine(SelectServerAndConnect(), "SelectServerAndConnect");
      return;
    default:
      return;
  }
}

// Runs as a routine because the choice takes several frames: it waits for the chooser, then hosts
// the party on the chosen server. Without a chooser it shows a message and ends.
Engine::Routine UIPartyOptions::SelectServerAndConnect() {
  co_await Engine::EndOfFrame();
  if (!UIServers::Instance()) {
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->Show("", TranslationManager::GetTranslationOrKey("Online games are not available"), 3, true, nullptr, false);
    co_return;
  }
  // This screen stays shown, and this routine runs, under the chooser.
  const Engine::Handle<UIScreen> self(this);
  // Filled in by the chooser. It lives in the routine's frame, so the reference passed on stays
  // valid while the routine waits. Still empty afterwards means that no server was chosen, and
  // nothing is created.
  std::optional<Net::WorldServer> server;
  co_await UIServers::ChooseOver(self, server);
  if (!server) co_return;
  if (UINetParty* room = UINetParty::Current()) room->HostOnline(&GetObject(), *server);
}

// The answer comes later, when this screen may be gone, so the callback holds a handle and checks
// it instead of keeping `this`.
void UIPartyOptions::AskName(const std::string& title) {
  if (UIInputBox* box = UIInputBox::Instance())
    box->Show(title, TranslationManager::GetTranslationOrKey("Please enter your name:"), true, Game::Settings::name,
              [self = Engine::Handle<UIPartyOptions>(this)](InputBoxResponseEnum r, const std::string& text) {
                if (UIPartyOptions* o = self.Get()) o->NameEntered(r, text);
              });
}

void UIPartyOptions::NameEntered(InputBoxResponseEnum response, const std::string& input) {
  if (response != InputBoxResponseEnum::Ok) return;
  // Tested after cleaning, so an input of which CleanName leaves nothing counts as empty. The box
  // is then opened again, until a usable name is given or the answer is not Ok.
  const std::string name = Lobby::CleanName(input);
  if (name.empty()) {
    AskName("Name is mandatory");
    return;
  }
  // Saved before the party is tested, so the name is kept in the settings even if there is no
  // party to put it in.
  Game::Settings::SetName(name);
  if (!Global::party || !Global::party->userPlayer) return;
  Global::party->userPlayer->name = name;
  // The mode is read again at the answer: if it is no longer LAN, the name is still stored but no
  // party is hosted.
  if (Global::party->mode != Game::PartyModeEnum::Lan) return;
  if (UINetParty* room = UINetParty::Current()) room->Host(&GetObject());
}

}  // namespace Kelvarin::UI
