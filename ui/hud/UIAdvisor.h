#pragma once
// The tutorial advisor's bubble: the event's text with its advisor, one of eight arrows
// and an optional picture, placed beside the interface element it points at. Chains of
// events are shown one event at a time, the next once the bubble is closed; each event
// is marked as shown when it goes on screen (the saved game keeps the mark).
#include <deque>
#include <vector>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Slot.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"
#include "model/EnumTypes.h"
#include "ui/common/UIScreen.h"
#include "world/AdvisorScene.h"

namespace Kelvarin::Engine::Ui {
class RectTransform;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

inline constexpr float kAdvisorGap = 20;
inline constexpr float kAdvisorArrowRoom = 24;

// The bubble's centre beside `target` (screen units, y up), by the placement.
Engine::Vec2 AdvisorBubbleCentre(Game::AdvisorScreenPosEnum pos, const Engine::Ui::Rect& target,
                                 Engine::Vec2 bubbleSize);
// The centre moved as little as needed to keep the whole bubble and its arrow on `screen`: a placement
// beside the whole screen (an event whose target is not shown) would put it off-screen.
Engine::Vec2 KeepBubbleOnScreen(Engine::Vec2 centre, Engine::Vec2 bubbleSize, const Engine::Ui::Rect& screen);
// The centre moved up or down, as little as it takes, so that the bubble overlaps none of
// `panels` while it stays on `screen`; where no such place is, the centre as it was.
Engine::Vec2 ClearOfPanels(Engine::Vec2 centre, Engine::Vec2 bubbleSize, const Engine::Ui::Rect& screen,
                           const std::vector<Engine::Ui::Rect>& panels);
// The name of the arrow image an arrow shows, empty for None.
std::string AdvisorArrowName(Game::AdvisorTooltipArrow arrow);

class UIAdvisor : public UIScreen, public Game::AdvisorSlot {
 public:
  void Bind(Bindings& b) override;
  void ShowAdvisorEvents(std::vector<Game::AdvisorEventType*> events) override;
  // Fills the bubble from the event and places it.
  void Show(const Game::AdvisorEventType& event, const std::string& message);
  void Close();
  bool OnBack() override {
    Close();
    return true;
  }
  // The event on screen, or none.
  const Game::AdvisorEventType* Current() const;
  std::string Message() const;
  std::string ArrowShown() const;

 private:
  // On its slot from its binding on, whether shown or not, for as long as it lives.
  Engine::Registration registration0_;
  void Advance();
  void Init(Game::AdvisorTypeEnum advisor, const std::string& message, Game::AdvisorTooltipArrow arrow,
            bool withPicture, bool blockBackground);
  void Place(Game::AdvisorScreenPosEnum pos, const std::string& targetName);
  // What the bubble keeps clear of: its target and the other shown panels, but modal ones.
  std::vector<Engine::Ui::Rect> Obstacles(Engine::Object* target) const;
  // By name: the events are the scene's records, looked up again at each step.
  struct Chain {
    std::deque<std::string> events;
    bool showing = false;
  };
  std::vector<Chain> chains_;
  Engine::Handle<Engine::Ui::RectTransform> bubble_;
  Engine::Handle<Engine::Ui::Text> text_, portrait_;
  Engine::ObjectHandle background_, target_;
  std::string current_;
};

}  // namespace Kelvarin::UI
