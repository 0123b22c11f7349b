#pragma once
// The game scene's message box and question box as the world asks for them. Each goes
// to the window's boxes when a window serves them (`WorldDialogsSlot`), and the latest are
// kept whether shown or not: a headless game and the tests read what would have been
// on screen. Bounded, since a long game asks for thousands.
#include <functional>
#include <string>

#include "model/EnumTypes.h"
#include "world/RecentHistory.h"

namespace Kelvarin::Game {

// One message of the message box: its title, its text and the seconds after which it
// closes by itself.
struct WorldMessage {
  std::string title;
  std::string text;
  float seconds = 0;
};

// One question of the OK/Cancel box.
struct WorldQuestion {
  std::string title, message;
  bool withField = false;
};

class WorldBoxes {
 public:
  // The latest messages shown, oldest first.
  RecentHistory<WorldMessage> messages;
  // The latest questions asked, oldest first.
  RecentHistory<WorldQuestion> questions;

  // A notice behind the background blocker that the user may close.
  void ShowMessage(std::string title, std::string text, float seconds);
  // `mustRun`: a later box shown over this one keeps the end action to run after it.
  void ShowMessageBox(std::string title, std::string text, float seconds, bool blockBackground,
                      std::function<void()> endAction, bool isBlocked, bool mustRun);
  void AskInput(std::string title, std::string message, bool withField, std::string defaultValue,
                std::function<void(UI::InputBoxResponseEnum, const std::string&)> answer);
};

}  // namespace Kelvarin::Game
