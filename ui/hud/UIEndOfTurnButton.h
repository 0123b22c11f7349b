#pragma once
// The end-of-turn button in the corner of the game screen, drawn over the world's
// UIEndOfTurn (which keeps the pending decisions and the timer): its face and label
// follow the decision it is about, a press gives the face's action (ending the turn
// goes through the orders), the leader of the turn being played pulses beside it with
// the progress of his turn, and the timer shows in every mode but Standalone.
#include <string>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "ui/common/UIScreen.h"
#include "world/UIEndOfTurn.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui
namespace Kelvarin::Anim {
class SimpleAnimUI;
}

namespace Kelvarin::UI {

// The face's label (translated) and colour.
std::string FaceLabel(Game::UIEndOfTurn::Face face);
Engine::Color FaceColor(Game::UIEndOfTurn::Face face);
Engine::Color TimerColor(Game::UIEndOfTurn::TimerColor color);
// The spinning face during an end of turn, a quarter turn a glyph.
std::string SpinGlyph(float degrees);

class UIEndOfTurnButton : public UIScreen {
 public:
  Engine::Handle<Game::UIEndOfTurn> button;

  // The press on the face.
  void Press();
  void Bind(Bindings& b) override;
  void Refresh() override;
  bool OnBack() override { return false; }

  std::string Label() const;
  std::string Timer() const;
  bool TimerShown() const;
  Engine::Color TimerTextColor() const;
  bool LeaderPulsing() const;
  // The face's turn about its centre, in degrees.
  float FaceTurn() const;

 protected:
  void OnLateUpdate() override { Refresh(); }

 private:
  Engine::Handle<Engine::Ui::Image> face_, leader_, progress_;
  Engine::Handle<Engine::Ui::Text> label_, leaderName_, timer_;
  Engine::ObjectHandle timerObject_;
  Engine::Handle<Anim::SimpleAnimUI> pulse_;
  float faceDrawnAt_ = 0;
};

}  // namespace Kelvarin::UI
