/*
 * Builds the widgets for the loading panel and the selected-object panel once, then copies the
 * state of the two panel objects into them on each late update. Data flows from the panels to the
 * widgets, except for the Open button, which calls back into the selection panel. Panels and
 * widgets are held through handles and looked up again at each use, so one that has been destroyed
 * is skipped.
 */
#include "galaxy/GalaxyPanelViews.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "galaxy/GalaxyPanels.h"
#include "galaxy/SpaceRecords.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {

namespace Ui = Engine::Ui;
using Engine::Color;
using Engine::Vec2;

namespace {

// Two kinds of call are used here: equal anchors with a real size for a fixed box, or anchors from
// 0 to 1 with zero size to span the parent.
Engine::Object& Box(Engine::Engine& engine, const char* name, Engine::Object& parent, Vec2 anchorMin, Vec2 anchorMax,
                    Vec2 pivot, Vec2 position, Vec2 size) {
  Engine::Object& o = engine.CreateObject(name, &parent);
  Ui::RectTransform& r = Ui::RequireRect(o);
  r.SetAnchorMin(anchorMin);
  r.SetAnchorMax(anchorMax);
  r.SetPivot(pivot);
  r.SetAnchoredPosition(position);
  r.SetSizeDelta(size);
  return o;
}

// The plates are no raycast targets, so they do not take the pointer from what lies behind them.
// The Open button adds its own image instead, because it must be hit.
Ui::Image& Fill(Engine::Object& o, Color c) {
  Ui::Image& image = o.AddComponent<Ui::Image>();
  image.SetColor(c);
  image.SetRaycastTarget(false);
  return image;
}

// Anchors and pivot are all zero, so the position is measured from the parent's lower left corner
// to the label's.
Ui::Text& Label(Engine::Engine& engine, const char* name, Engine::Object& parent, Vec2 position, Vec2 size, int fontSize,
                Ui::TextAnchor alignment) {
  Engine::Object& o = Box(engine, name, parent, {0, 0}, {0, 0}, {0, 0}, position, size);
  Ui::Text& t = o.AddComponent<Ui::Text>();
  t.SetFontSize(fontSize);
  t.SetAlignment(alignment);
  t.SetColor(Color::White());
  t.SetWrap(false);
  return t;
}

}  // namespace

// The caller keeps ownership of both panels; the views only refer to them.
GalaxyPanelViews& GalaxyPanelViews::Create(Engine::Engine& engine, UISLoading& loading, UISpaceObjectSelected& selected) {
  Engine::Object& root = engine.CreateObject("Galaxy Panel Views");
  root.AddComponent<Ui::Canvas>();
  GalaxyPanelViews& views = root.AddComponent<GalaxyPanelViews>();
  views.loading = &loading;
  views.selected = &selected;

  // The panel's background is its own plate, so the galaxy stays in view around it.
  Engine::Object& panel = Box(engine, "Loading", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 16}, {460, 64});
  views.loadingPanel = Engine::ObjectHandle(panel);
  Engine::Object& plate = Box(engine, "Loading Background", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  Fill(plate, {0.08f, 0.10f, 0.18f, 1});
  views.loadingBackground = Engine::ObjectHandle(plate);
  // The bar runs from 12 to 448 in a panel 460 wide, leaving 12 on each side. The percent label,
  // 372 + 76, ends at the same 448.
  Engine::Object& track = Box(engine, "Bar", panel, {0, 0}, {0, 0}, {0, 0}, {12, 10}, {436, 12});
  Fill(track, {0.2f, 0.22f, 0.3f, 1});
  Engine::Object& fill = Box(engine, "Fill", track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  Ui::Image& bar = Fill(fill, {0.45f, 0.75f, 1, 1});
  // As a filled image the bar shows progress through its fill amount, so its rectangle never has
  // to be resized.
  bar.SetType(Ui::ImageType::Filled);
  bar.SetFillMethod(Ui::FillMethod::Horizontal);
  views.bar = &bar;
  views.message = &Label(engine, "Message", panel, {12, 28}, {360, 28}, 18, Ui::TextAnchor::MiddleLeft);
  views.percent = &Label(engine, "Percent", panel, {372, 28}, {76, 28}, 18, Ui::TextAnchor::MiddleRight);

  // Hangs from the top left corner, 16 in from both edges. The name and place labels end at 10 +
  // 170 = 180, just where the button starts: 260 - 10 - 70.
  Engine::Object& chosen = Box(engine, "Selected", root, {0, 1}, {0, 1}, {0, 1}, {16, -16}, {260, 60});
  Fill(chosen, {0.08f, 0.10f, 0.18f, 0.9f});
  views.selectedPanel = Engine::ObjectHandle(chosen);
  views.selectedName = &Label(engine, "Name", chosen, {10, 30}, {170, 26}, 20, Ui::TextAnchor::MiddleLeft);
  views.selectedWhere = &Label(engine, "Where", chosen, {10, 6}, {170, 22}, 15, Ui::TextAnchor::MiddleLeft);
  Engine::Object& open = Box(engine, "Open", chosen, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {70, 32});
  open.AddComponent<Ui::Image>().SetColor({0.24f, 0.43f, 0.62f, 1});
  Ui::Button& button = open.AddComponent<Ui::Button>();
  // The listener captures a handle, not a reference, so a click after the panel is gone does
  // nothing.
  Engine::Handle<UISpaceObjectSelected> chosenObject(&selected);
  button.onClick.AddListener(views, [chosenObject] {
    if (UISpaceObjectSelected* s = chosenObject.Get()) s->Select();
  });
  Label(engine, "Label", open, {0, 0}, {70, 32}, 16, Ui::TextAnchor::MiddleCenter).SetText("Open");
  views.selectedOpen = Engine::ObjectHandle(open);
  // Starts hidden until an update finds a selected object.
  chosen.SetActive(false);
  return views;
}

// Active flags are compared first, so SetActive is called only on a change. If the loading panel
// object is gone, its widgets keep their last state.
void GalaxyPanelViews::OnLateUpdate() {
  if (UISLoading* l = loading.Get()) {
    if (Engine::Object* p = loadingPanel.Get(); p && p->ActiveSelf() != l->shown) p->SetActive(l->shown);
    if (Engine::Object* b = loadingBackground.Get(); b) {
      // The plate needs both flags, so the bar and texts can show without a background.
      const bool dimmed = l->shown && l->backgroundShown;
      if (b->ActiveSelf() != dimmed) b->SetActive(dimmed);
    }
    if (Ui::Image* b = bar.Get()) b->SetFillAmount(l->progressFill);
    if (Ui::Text* t = percent.Get()) t->SetText(l->txtPercent);
    if (Ui::Text* t = message.Get()) t->SetText(l->txtMessage);
  }
  UISpaceObjectSelected* s = selected.Get();
  // A selection panel that is gone, inactive or without an object hides the view, and the return
  // below then protects the dereference of spaceObject.
  const bool shown = s && s->GetObject().ActiveSelf() && s->spaceObject;
  Engine::Object* panel = selectedPanel.Get();
  if (panel && panel->ActiveSelf() != shown) panel->SetActive(shown);
  if (!shown) return;
  const SpaceObject& o = *s->spaceObject;
  // Only a solar system has a panel to open.
  const bool system = o.objectType == SpaceObjectTypeEnum::SolarSystem;
  if (Engine::Object* b = selectedOpen.Get(); b && b->ActiveSelf() != system) b->SetActive(system);
  // A system's name is unset until the space layer names it: then its kind stands there.
  const std::string name = s->txtName.empty() ? (o.objectType == SpaceObjectTypeEnum::SolarSystem ? "Solar system" : std::string(EnumName(o.objectType))) : s->txtName;
  if (Ui::Text* t = selectedName.Get()) t->SetText(name);
  // An object without a place gets an empty text, which also clears what the previous selection
  // left there.
  const std::string where = o.place ? "column " + std::to_string(o.place->xPos) + ", row " + std::to_string(o.place->zPos) : "";
  if (Ui::Text* t = selectedWhere.Get()) t->SetText(where);
}

}  // namespace Kelvarin::Game::Space
