/*
 * Lets the player pick a map size and has the HexMapEditor build a map. The sliders hold the size
 * in units of 8 cells, and their change listeners write the cell counts to the party's worldParam
 * and the labels. Presets only move the sliders, so they take the same path. Show must set the
 * limits before it reads the sliders, and after Generate a routine waits for the editor, removes
 * the overlay and closes the dialog.
 */
#include "ui/menus/editor/UINewMapEditor.h"

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "generator/HexMapEditor.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "ui/common/UILoading.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::Global;

NewMapLimits NewMapLimitsFor(int systemMemoryMb) {
  // At exactly 1500 MB the lower limits still apply: 12 x 9 steps, or 96 x 72 cells. From 1501 MB
  // on it is 16 x 12 steps, or 128 x 96 cells.
  if (systemMemoryMb <= 1500) return {12, 9, false};
  return {16, 12, true};
}

void UINewMapEditor::Bind(Bindings& b) {
  sliderWidth_ = b.Get<Ui::Slider>("Box/Width/Slider");
  sliderHeight_ = b.Get<Ui::Slider>("Box/Height/Slider");
  txtWidth_ = b.Get<Ui::Text>("Box/Width/Value");
  txtHeight_ = b.Get<Ui::Text>("Box/Height/Value");
  btnBig_ = b.Get<Ui::Button>("Box/Presets/Big");
  for (const char* part : {"Box/Width/Slider", "Box/Height/Slider"})
    if (Engine::Object* o = b.Object(part))
      if (auto* s = o->GetComponent<Ui::Slider>()) {
        // The slider needs to know which child rectangles to move. They are found by name, and a
        // layout may leave out either one.
        Engine::Object* fill = o->FindChild("Fill");
        Engine::Object* handle = o->FindChild("Handle");
        if (fill) s->SetFillRect(Engine::Handle<Ui::RectTransform>(&Ui::RequireRect(*fill)));
        if (handle) s->SetHandleRect(Engine::Handle<Ui::RectTransform>(&Ui::RequireRect(*handle)));
      }
  if (auto* s = sliderWidth_.Get()) s->onValueChanged.AddListener(*this, [this](float v) { SetWidth(v); });
  if (auto* s = sliderHeight_.Get()) s->onValueChanged.AddListener(*this, [this](float v) { SetHeight(v); });
  auto preset = [&](const char* path, Hex::HexWorldSizeEnum size) {
    if (auto* btn = b.Get<Ui::Button>(path).Get()) btn->onClick.AddListener(*this, [this, size] { SetWorldSize(size); });
  };
  preset("Box/Presets/VerySmall", Hex::HexWorldSizeEnum::VerySmall);
  preset("Box/Presets/Small", Hex::HexWorldSizeEnum::Small);
  preset("Box/Presets/Medium", Hex::HexWorldSizeEnum::Medium);
  preset("Box/Presets/Big", Hex::HexWorldSizeEnum::Big);
  if (auto* g = b.Get<Ui::Button>("Box/Buttons/Generate").Get()) g->onClick.AddListener(*this, [this] { Generate(); });
  if (auto* c = b.Get<Ui::Button>("Box/Buttons/Close").Get()) c->onClick.AddListener(*this, [this] { Close(); });
  // Modal, so that the tools behind the dialog do not react while it is open.
  SetModal(true);
}

void UINewMapEditor::Show() {
  const NewMapLimits limits = NewMapLimitsFor(Global::systemMemorySize);
  if (auto* big = btnBig_.Get()) big->SetInteractable(limits.bigOffered);
  // Only the upper end changes; the lower end stays as the layout set it. The ranges come first
  // because the values read below must already fit them.
  if (auto* s = sliderWidth_.Get()) s->SetRange(s->MinValue(), static_cast<float>(limits.width));
  if (auto* s = sliderHeight_.Get()) s->SetRange(s->MinValue(), static_cast<float>(limits.height));
  // The party takes what the sliders show, clamped as they are.
  if (auto* s = sliderWidth_.Get()) SetWidth(s->Value());
  if (auto* s = sliderHeight_.Get()) SetHeight(s->Value());
  // The base class must be named, because this class's own Show hides it and takes no argument.
  UIScreen::Show(nullptr);
}

void UINewMapEditor::SetWidth(float value) {
  // The cast drops any fraction before multiplying, so the result is a multiple of 8: 6.0 gives 48
  // cells, and 7.9 gives 56.
  const int cells = static_cast<int>(value) * 8;
  // Without a party the size is not stored, though the label still changes.
  if (Global::party) Global::party->worldParam.xSize = cells;
  if (auto* t = txtWidth_.Get()) t->SetText(std::to_string(cells));
}

void UINewMapEditor::SetHeight(float value) {
  const int cells = static_cast<int>(value) * 8;
  if (Global::party) Global::party->worldParam.zSize = cells;
  if (auto* t = txtHeight_.Get()) t->SetText(std::to_string(cells));
}

void UINewMapEditor::SetWorldSize(Hex::HexWorldSizeEnum size) {
  const Game::GameData* rules = Game::GameData::instance.get();
  const Hex::HexWorldSize* record = rules ? rules->GetWorldSize(size) : nullptr;
  // With no rules loaded, or no record for this size, the sliders keep their values.
  if (!record) return;
  // Integer division turns cells into slider steps: 96 gives 12, and 100 would also give 12, so a
  // record's size should be a multiple of 8. The party and label follow through the listener set
  // in Bind.
  if (auto* s = sliderWidth_.Get()) s->SetValue(static_cast<float>(record->xSize / 8));
  if (auto* s = sliderHeight_.Get()) s->SetValue(static_cast<float>(record->zSize / 8));
}

void UINewMapEditor::Generate() {
  Hex::HexMapEditor* editor = Hex::HexMapEditor::Instance();
  // A second press during a build is ignored, so two builds and two waiting routines cannot
  // overlap.
  if (!editor || editor->isGenerating) return;
  // If the editor declines, the dialog stays open and no overlay appears.
  if (!editor->NewMap()) return;
  StartRoutine(WaitOnGeneration(), "WaitOnGeneration");
  if (UILoading* loading = uiLoading.Get())
    loading->Show(true, true, true, Utils::TranslationManager::GetTranslationOrKey("Generation in progress ..."),
                  loadingBackColor);
}

Engine::Routine UINewMapEditor::WaitOnGeneration() {
  auto built = [] {
    const Hex::HexMapEditor* editor = Hex::HexMapEditor::Instance();
    // A missing editor counts as finished, so the overlay cannot wait forever.
    return !editor || !editor->isGenerating;
  };
  co_await Engine::Until(built);
  // Runs after the build, when the grid has its new cells.
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance()) grid->ShowUI(true);
  if (UILoading* loading = uiLoading.Get()) loading->Hide();
  // The dialog stays open beneath the overlay until the build is over, and is closed last.
  Close();
}

void UINewMapEditor::Close() { Hide(); }

}  // namespace Kelvarin::UI
