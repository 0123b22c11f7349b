/*
 * Drives an overlay whose parts can be switched on or off at each showing. Bind finds the widgets
 * and gives the spinner object its animator; Show sets the text, the visible parts and an empty
 * bar, and Refresh then moves the bar and changes the text as work goes on. Widgets are reached
 * through handles tested at each use, so a missing one is skipped. The getters read the widgets
 * themselves, as no copy of the state is kept here.
 */
#include "ui/common/UILoading.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/common/Anim.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

namespace {

// The spinner's frames: a quarter ring turning, drawn once here rather than shipped.
std::vector<Ui::Sprite> SpinnerFrames() {
  constexpr int kSize = 32, kFrames = 8;
  std::vector<Ui::Sprite> frames;
  for (int f = 0; f < kFrames; ++f) {
    auto tex = std::make_shared<Engine::Texture>(kSize, kSize);
    const float start = static_cast<float>(f) * 6.2831853f / kFrames;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Pixels run from 0 to 31, so 15.5 centres the ring between the two middle ones.
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        // Turns are added until the angle is at least 0, so that one comparison tests the arc
        // across the jump in atan2. In frame 2 the start is about 1.57: a pixel at -1.57 gives
        // -3.14, then 3.14, which is over 1.9 and stays clear.
        float a = std::atan2(dy, dx) - start;
        while (a < 0) a += 6.2831853f;
        const bool on = r > 9 && r < 15 && a < 1.9f;
        tex->SetPixel(x, y, on ? Engine::Color::White() : Engine::Color::Clear());
      }
    tex->Apply();
    frames.push_back(Ui::Sprite::Of(std::move(tex)));
  }
  return frames;
}

}  // namespace

void UILoading::Bind(Bindings& b) {
  imgBackground_ = b.Get<Ui::Image>("Background");
  progressBar_ = b.Object("ProgressBar");
  imgProgressBar_ = b.Get<Ui::Image>("ProgressBar/Fill");
  txtBar_ = b.Get<Ui::Text>("Text");
  if (Engine::Object* spinner = b.Object("Spinner")) {
    auto& anim = spinner->AddComponent<Anim::SpriteAnimator>();
    anim.image = spinner->GetComponent<Ui::Image>();
    anim.sprites = SpinnerFrames();
    anim.framePerSecond = 12;
    spriteAnimator_ = &anim;
  }
  SetModal(true);
}

void UILoading::Show(bool withBackground, bool withSpriteAnimation, bool withProgressBar, const std::string& text,
                     Engine::Color backColor) {
  if (Ui::Text* t = txtBar_.Get()) t->SetText(text);
  if (!IsShown()) UIScreen::Show();
  if (Ui::Image* bg = imgBackground_.Get()) {
    bg->GetObject().SetActive(withBackground);
    if (withBackground) bg->SetColor(backColor);
  }
  // Without a background the overlay is not modal, so screens below it can still be used.
  SetModal(withBackground);
  if (Anim::SpriteAnimator* anim = spriteAnimator_.Get()) {
    anim->GetObject().SetActive(withSpriteAnimation);
    if (withSpriteAnimation) anim->Anim();
  }
  if (Engine::Object* bar = progressBar_.Get()) bar->SetActive(withProgressBar);
  if (Ui::Image* fill = imgProgressBar_.Get()) fill->SetFillAmount(0);
}

void UILoading::Refresh(float amount, const std::optional<std::string>& text) {
  // The finite test comes first because clamp lets NaN through. An amount of 1.2 fills the bar;
  // NaN or infinity empties it.
  if (Ui::Image* fill = imgProgressBar_.Get()) fill->SetFillAmount(std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f);
  if (text)
    if (Ui::Text* t = txtBar_.Get(); t && t->GetText() != *text) {
      t->SetText(*text);
      // Each phase's text is seen, however quickly the work passes it.
      GetEngine().DemandFrame();
    }
}

std::string UILoading::Text() const {
  const Ui::Text* t = txtBar_.Get();
  return t ? t->GetText() : std::string();
}

float UILoading::Amount() const {
  const Ui::Image* fill = imgProgressBar_.Get();
  return fill ? fill->FillAmount() : 0;
}

bool UILoading::ProgressBarShown() const {
  const Engine::Object* bar = progressBar_.Get();
  return bar && bar->ActiveSelf();
}

bool UILoading::BackgroundShown() const {
  const Ui::Image* bg = imgBackground_.Get();
  return bg && bg->GetObject().ActiveSelf();
}

}  // namespace Kelvarin::UI
