/*
 * Copies the state of the world's UIEndOfTurn onto the widgets at each late update, and once more
 * right after a press. Refresh compares before it writes, so a frame in which nothing changed
 * leaves the widgets alone. Bind finds the widgets and adds the pulse animation, while the button
 * handle is set from outside; until then Press and Refresh return at once. The free functions
 * translate faces, timer colours and angles into what is drawn.
 */
#include "ui/hud/UIEndOfTurnButton.h"

#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Turn.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "ui/common/Anim.h"
#include "world/Orders.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Face = Game::UIEndOfTurn::Face;
using Utils::TranslationManager;

// EndOfTurn leaves the switch and shares the last return with a value that has no case, so a label
// always comes back. FaceColor and TimerColor are built the same way, with Green as the shared
// answer for the timer.
std::string FaceLabel(Face face) {
  switch (face) {
    case Face::NoResearch: return TranslationManager::GetTranslationOrKey("HudFaceResearch");
    case Face::CityNoConstruction: return TranslationManager::GetTranslationOrKey("HudFaceCity");
    case Face::UnitNoAction: return TranslationManager::GetTranslationOrKey("HudFaceUnit");
    case Face::Timer: return TranslationManager::GetTranslationOrKey("HudFaceTimer");
    case Face::EndOfTurn: break;
  }
  return TranslationManager::GetTranslationOrKey("HudFaceEnd");
}

Engine::Color FaceColor(Face face) {
  switch (face) {
    case Face::NoResearch: return {0.24f, 0.43f, 0.75f, 1};
    case Face::CityNoConstruction: return {0.80f, 0.45f, 0.15f, 1};
    case Face::UnitNoAction: return {0.20f, 0.60f, 0.30f, 1};
    case Face::Timer: return {0.35f, 0.38f, 0.42f, 1};
    case Face::EndOfTurn: break;
  }
  return {0.85f, 0.68f, 0.18f, 1};
}

Engine::Color TimerColor(Game::UIEndOfTurn::TimerColor color) {
  switch (color) {
    case Game::UIEndOfTurn::TimerColor::Red: return Engine::Color::Red();
    case Game::UIEndOfTurn::TimerColor::Yellow: return {1, 0.92156863f, 0.015686275f, 1};
    case Game::UIEndOfTurn::TimerColor::Green: break;
  }
  return Engine::Color::Green();
}

// Negative angles count as 0 and full turns are dropped, then each 90 degrees is one step: 450
// becomes 90, then 1.0, and gives glyph 1; 200 gives 2.22 and glyph 2. The remainder by 4 bounds
// the index to the table.
std::string SpinGlyph(float degrees) {
  static const char* const glyphs[] = {"\u25D0", "\u25D3", "\u25D1", "\u25D2"};
  const float turns = std::fmod(std::max(0.0f, degrees), 360.0f) / 90.0f;
  return glyphs[static_cast<int>(turns) % 4];
}

void UIEndOfTurnButton::Bind(Bindings& b) {
  face_ = b.Get<Ui::Image>("Panel/Face");
  label_ = b.Get<Ui::Text>("Panel/FaceLabel");
  leader_ = b.Get<Ui::Image>("Panel/Leader");
  leaderName_ = b.Get<Ui::Text>("Panel/Leader/Name");
  progress_ = b.Get<Ui::Image>("Panel/Progress/Fill");
  timer_ = b.Get<Ui::Text>("Panel/Timer/Text");
  timerObject_ = b.Object("Panel/Timer");
  if (Ui::Button* press = b.Get<Ui::Button>("Panel/Face").Get()) press->onClick.AddListener(*this, [this] { Press(); });
  if (Ui::Image* leader = leader_.Get()) {
    // Added and set up here but not started; Refresh starts and stops it by leaderPulsing. The z
    // scale stays 1, so only the flat size of the image pulses.
    auto& pulse = leader->GetObject().AddComponent<Anim::SimpleAnimUI>();
    pulse.animType = Anim::SimpleAnimUI::AnimTypeEnum::Scale;
    pulse.scalePower = {1.25f, 1.25f, 1};
    pulse.speed = 2;
    pulse_ = &pulse;
  }
}

void UIEndOfTurnButton::Press() {
  Game::UIEndOfTurn* b = button.Get();
  if (!b) return;
  // Only DoEndOfTurn goes through the orders; the other actions are left to the world's button.
  if (b->buttonAction == Game::UIEndOfTurn::Action::DoEndOfTurn) Game::Orders::EndTurn();
  else b->Click();
  // Drawn again at once, so the effect of the press shows without waiting for the late update.
  Refresh();
}

void UIEndOfTurnButton::Refresh() {
  const Game::UIEndOfTurn* b = button.Get();
  if (!b) return;
  if (Ui::Image* face = face_.Get()) {
    const Engine::Color c = FaceColor(b->imgButton);
    if (face->GetColor() != c) face->SetColor(c);
    // The face spins about its centre while the turn ends; its label, beside it in the
    // tree, stays upright.
    if (b->faceRotation != faceDrawnAt_) {
      faceDrawnAt_ = b->faceRotation;
      face->GetTransform().SetLocalRotation(faceDrawnAt_ == 0 ? Engine::Quat::Identity()
                                                              : Engine::Quat::AxisAngle({0, 0, 1}, faceDrawnAt_));
      Ui::TurnChanged(face->Rect());
    }
  }
  if (Ui::Text* label = label_.Get()) {
    // The glyph changes once per quarter turn, so going from 100 to 170 degrees yields the same
    // text and the label is not set again.
    const std::string text = b->imgButton == Face::Timer ? FaceLabel(Face::Timer) + " " + SpinGlyph(b->faceRotation)
                                                         : FaceLabel(b->imgButton);
    if (label->GetText() != text) label->SetText(text);
  }
  // The leader is the player whose turn is played now.
  const Game::Party* party = Game::Global::party.get();
  const Game::Player* leader = party ? party->playerTurn.get() : nullptr;
  // Without a leader the image keeps its last colour, while the initial below is emptied.
  if (Ui::Image* image = leader_.Get(); image && leader) {
    const Engine::Color c{leader->color.r, leader->color.g, leader->color.b, leader->color.a};
    if (image->GetColor() != c) image->SetColor(c);
  }
  if (Ui::Text* name = leaderName_.Get()) {
    const std::string initial = leader && !leader->name.empty() ? leader->name.substr(0, 1) : "";
    if (name->GetText() != initial) name->SetText(initial);
  }
  // Animate and Stop are called only when the pulse disagrees with the world, so a running pulse
  // is not started anew every frame.
  if (Anim::SimpleAnimUI* pulse = pulse_.Get(); pulse && pulse->IsAnimating() != b->leaderPulsing) {
    if (b->leaderPulsing) pulse->Animate();
    else pulse->Stop();
  }
  if (Ui::Image* fill = progress_.Get(); fill && fill->FillAmount() != b->imgAIPercent)
    fill->SetFillAmount(b->imgAIPercent);
  // The object's own flag is compared because that is what SetActive changes. Under a hidden
  // parent the flag of the whole hierarchy would stay false and the call would repeat each frame.
  if (Engine::Object* t = timerObject_.Get(); t && t->ActiveSelf() != b->hasTimer) t->SetActive(b->hasTimer);
  if (Ui::Text* timer = timer_.Get()) {
    if (timer->GetText() != b->txtTimer) timer->SetText(b->txtTimer);
    // A paused or stopped timer keeps the colour of its last count.
    const Engine::Color c = TimerColor(b->timerColor);
    if (timer->GetColor() != c) timer->SetColor(c);
  }
}

// These getters read the widgets, not the world's button, so they tell what the last Refresh drew;
// a missing widget gives an empty or default value.
std::string UIEndOfTurnButton::Label() const { return label_ ? label_->GetText() : std::string(); }
std::string UIEndOfTurnButton::Timer() const { return timer_ ? timer_->GetText() : std::string(); }
// Unlike the test in Refresh, this asks the whole hierarchy, so a timer switched on under a hidden
// panel counts as not shown.
bool UIEndOfTurnButton::TimerShown() const {
  const Engine::Object* t = timerObject_.Get();
  return t && t->ActiveInHierarchy();
}
Engine::Color UIEndOfTurnButton::TimerTextColor() const { return timer_ ? timer_->GetColor() : Engine::Color{}; }
bool UIEndOfTurnButton::LeaderPulsing() const { return pulse_ && pulse_->IsAnimating(); }
float UIEndOfTurnButton::FaceTurn() const {
  const Ui::Image* face = face_.Get();
  return face ? face->GetTransform().LocalEulerAngles().z : 0;
}

}  // namespace Kelvarin::UI
