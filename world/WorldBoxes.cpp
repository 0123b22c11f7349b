/*
 * Hands each message or question to the registered window slot, if there is one, then records its
 * text whether or not a slot took it.
 */
#include "world/WorldBoxes.h"

#include "world/WindowSlots.h"

namespace Kelvarin::Game {

void WorldBoxes::ShowMessage(std::string title, std::string text, float seconds) {
  ShowMessageBox(std::move(title), std::move(text), seconds, true, nullptr, false, false);
}

void WorldBoxes::ShowMessageBox(std::string title, std::string text, float seconds, bool blockBackground,
                                std::function<void()> endAction, bool isBlocked, bool mustRun) {
  if (WorldDialogsSlot* dialogs = WorldDialogsSlot::Instance())
    dialogs->ShowMessage(title, text, seconds, blockBackground, std::move(endAction), isBlocked, mustRun);
  // Recorded last because the slot reads these strings by reference; moving them out earlier would
  // hand it emptied ones.
  messages.push_back({std::move(title), std::move(text), seconds});
}

void WorldBoxes::AskInput(std::string title, std::string message, bool withField, std::string defaultValue,
                          std::function<void(UI::InputBoxResponseEnum, const std::string&)> answer) {
  // With no slot registered, the answer callback is dropped uncalled, so the caller gets no reply.
  if (WorldDialogsSlot* dialogs = WorldDialogsSlot::Instance())
    dialogs->AskInput(title, message, withField, defaultValue, std::move(answer));
  questions.push_back({std::move(title), std::move(message), withField});
}

}  // namespace Kelvarin::Game
