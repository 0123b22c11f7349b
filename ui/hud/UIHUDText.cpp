/*
 * Keeps each floating text as a small world-space canvas under this object and ages them all at
 * every update. Add builds a holder with a label inside and files an entry sorted by the start of
 * its movement. OnUpdate then makes two passes: the first applies the curves and removes finished
 * texts, the second stacks the rest from the last entry to the first. The holder is always reached
 * as the label's parent, so the two must stay directly nested.
 */
#include "ui/hud/UIHUDText.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

namespace {

// A text's canvas: wide enough for a number of a few digits at any font size used.
constexpr float kCanvasWidth = 400, kCanvasHeight = 80;

}  // namespace

double UIHUDText::Now() const { return GetEngine().Time().realtimeSinceStartup; }

// The duration is the wait before the movement, not the whole life: with 1 second here and
// totalDuration at 2, the text goes once it is more than 3 seconds old.
void UIHUDText::Add(const std::string& text, Engine::Color color, int fontSize, float duration) {
  Engine::Engine& engine = GetEngine();
  Engine::Object& holder = engine.CreateObject("HUDText", &GetObject());
  Ui::RectTransform& rect = Ui::RequireRect(holder);
  rect.SetSizeDelta({kCanvasWidth, kCanvasHeight});
  Ui::Canvas& canvas = holder.AddComponent<Ui::Canvas>();
  canvas.SetRenderMode(Ui::RenderMode::WorldSpace);
  // Numbers over the map never take a tap from it.
  canvas.SetReceivesPointer(false);
  Engine::Object& label = engine.CreateObject("Text", &holder);
  Ui::RequireRect(label).Stretch();
  Ui::Text& t = label.AddComponent<Ui::Text>();
  t.SetFont(Ui::Font::Default());
  t.SetText(text);
  t.SetFontSize(fontSize);
  t.SetColor(color);
  t.SetWrap(false);
  t.SetAlignment(Ui::TextAnchor::MiddleCenter);
  // Set here because only OnUpdate applies the scale curve; until then the text would stand at its
  // holder's initial size.
  holder.GetTransform().SetLocalScale({kMinScale, kMinScale, kMinScale});

  Entry e;
  e.time = Now();
  e.stay = duration;
  e.text = &t;
  entries.push_back(e);
  // A stable sort, so of two texts that start moving together the later added stays later in the
  // list and ends up lower.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.MovementStart() < b.MovementStart(); });
}

void UIHUDText::Delete(std::size_t index) {
  if (index >= entries.size()) return;
  if (Ui::Text* t = entries[index].text.Get())
    if (Engine::Object* holder = t->GetObject().Parent()) {
      holder->SetActive(false);
      holder->Destroy();
    }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

// The holders are child objects and would not go with the component, so they are deleted first.
void UIHUDText::DestroyMySelf() {
  while (!entries.empty()) Delete(entries.size() - 1);
  GetEngine().Destroy(this);
}

void UIHUDText::OnDestroy() { entries.clear(); }

void UIHUDText::OnUpdate() {
  if (entries.empty()) return;
  const double now = Now();
  // Backwards, since both the erase and Delete shorten the list.
  for (std::size_t i = entries.size(); i-- > 0;) {
    Entry& e = entries[i];
    Ui::Text* t = e.text.Get();
    if (!t) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Negative while the text still waits: age 0.4 with a stay of 1 gives -0.6. The scale goes by
    // the full age instead, so a text grows in during its wait. Subtracting as doubles before
    // narrowing keeps small differences exact in a long session.
    const float moving = static_cast<float>(now - e.MovementStart());
    e.offset = offsetCurve.Evaluate(moving);
    Engine::Color c = t->GetColor();
    c.a = alphaCurve.Evaluate(moving);
    t->SetColor(c);
    const float s = std::max(scaleCurve.Evaluate(static_cast<float>(now - e.time)), kMinScale);
    if (Engine::Object* holder = t->GetObject().Parent()) holder->GetTransform().SetLocalScale({s, s, s});
    // Must stay the last step, because the entry reference is no longer valid after Delete.
    if (moving > totalDuration) Delete(i);
  }
  // The stack: each text at least one text height above the one below it, a text that
  // rose further floating at its own height.
  const Engine::Camera* camera = GetEngine().GetGraphics().MainCamera();
  float height = 0;
  for (std::size_t i = entries.size(); i-- > 0;) {
    Entry& e = entries[i];
    Ui::Text* t = e.text.Get();
    Engine::Object* holder = t ? t->GetObject().Parent() : nullptr;
    if (!holder) continue;
    // With two texts of size 40 at scale 0.2, each is 8 high: the lowest at offset 0 sits at 0,
    // and the next, at offset 3, is pushed up to 8. Had it risen to 20 it would stay at 20, and
    // those above would build on that.
    height = std::max(height, e.offset);
    Engine::Transform& tr = holder->GetTransform();
    tr.SetLocalPosition({0, height, 0});
    // Read from wherever the camera looks.
    if (camera) tr.SetRotation(camera->GetTransform().Rotation());
    // Rounded to whole units, so a text just added at the smallest scale takes no room (0.001
    // times 40 rounds to 0) and the stack opens as it grows.
    height += std::nearbyint(tr.LocalScale().y * static_cast<float>(t->FontSize()));
  }
}

void RegisterHUDText(Engine::Engine& engine) {
  engine.RegisterTemplate(kHUDTextTemplate, [](Engine::Object& root) {
    // Above the unit's symbol card.
    root.GetTransform().SetLocalPosition({0, 28, 0});
    root.AddComponent<UIHUDText>();
  });
}

}  // namespace Kelvarin::UI
