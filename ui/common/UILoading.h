#pragma once

// The loading overlay over data/ui/Loading.json: a text, an optional progress bar, an
// optional animated sprite and an optional coloured background. The game scene shows
// it while the world is made and feeds it the generation's progress.

#include <optional>
#include <string>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Anim {
class SpriteAnimator;
}

namespace Kelvarin::UI {

class UILoading : public UIScreen {
 public:
  // Also empties the bar, even over a fuller one already shown.
  void Show(bool withBackground, bool withSpriteAnimation, bool withProgressBar, const std::string& text,
            Engine::Color backColor);
  using UIScreen::Refresh;
  // No text: only the bar moves.
  void Refresh(float amount, const std::optional<std::string>& text);
  void Hide() { UIScreen::Hide(); }

  std::string Text() const;
  float Amount() const;
  bool ProgressBarShown() const;
  bool BackgroundShown() const;
  Anim::SpriteAnimator* Spinner() const { return spriteAnimator_.Get(); }

  void Bind(Bindings& b) override;
  // The overlay is not one a key takes away.
  bool OnBack() override { return false; }

 private:
  Engine::Handle<Engine::Ui::Image> imgBackground_, imgProgressBar_;
  Engine::ObjectHandle progressBar_;
  Engine::Handle<Engine::Ui::Text> txtBar_;
  Engine::Handle<Anim::SpriteAnimator> spriteAnimator_;
};

}  // namespace Kelvarin::UI
