// The message box, the OK/Cancel box and the loading overlay over their layouts, driven
// through the event system and the frame clock (the fixture runs at 60 frames a second).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/Anim.h"
#include "ui/common/UILoading.h"
#include "ui/common/UIMessageBox.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;

// Opens the message box and the input box once for each test and drives them by layout path, key
// presses and frames. End actions made by Note() append their names to `ran`, so comparing the
// whole vector catches a missing, repeated or misordered action. Open() returns null when a layout
// or binding fails, which is why the tests check the pointer before using it. The loading overlay
// is opened in its own test.
struct Dialogs : Testing::ScreenFixture {
  UIMessageBox* box = nullptr;
  UIInputBox* input = nullptr;
  std::vector<std::string> ran;
  Dialogs() {
    box = stack->Open<UIMessageBox>("MessageBox");
    input = stack->Open<UIInputBox>("InputBox");
  }
  std::function<void()> Note(std::string what) {
    return [this, what] { ran.push_back(what); };
  }
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 2.9 s gives 174 frames, 0.2 s gives 12.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine->Frame();
  }
};

TEST_F(Dialogs, TheMessageBoxClosesByItselfAfterItsTimeAndThenRunsItsEndAction) {
  ASSERT_TRUE(box);
  EXPECT_EQ(UIMessageBox::Instance(), box);
  box->Show("New turn", "Ada, it's your turn", 3, true, Note("end"), false);
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "New turn");
  EXPECT_TRUE(Find("MessageBox/Background").ActiveSelf());
  // 174 frames leave the box 6 short of its 180; the 12 that follow carry it past, so the two
  // checks bracket the closing time.
  Seconds(2.9);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_TRUE(ran.empty());
  Seconds(0.2);
  EXPECT_FALSE(box->IsVisible());
  EXPECT_FALSE(box->IsShown());
  EXPECT_EQ(ran, std::vector<std::string>{"end"});

  // A time of 0 closes on the next frame; the close button closes an unblocked box at once.
  box->Show("", "now", 0, false, Note("zero"), false);
  EXPECT_FALSE(Find("MessageBox/Background").ActiveSelf());
  engine->Frame();
  EXPECT_FALSE(box->IsVisible());
  box->Show("", "closable", 5, true, Note("user"), false);
  Click("MessageBox/Box/Close");
  EXPECT_FALSE(box->IsShown());
  EXPECT_EQ(ran, (std::vector<std::string>{"end", "zero", "user"}));
}

TEST_F(Dialogs, ABlockedBoxIgnoresTheUserAndForcedClosedRunsNothing) {
  ASSERT_TRUE(box);
  box->Show("", "Connection in progress, please wait ...", 120, true, Note("timeout"), true);
  Click("MessageBox/Box/Close");
  Press(Ui::Key::Escape);
  EXPECT_TRUE(box->IsVisible()) << "a blocked box refuses the user's close";
  box->ForceCloseNoEnd();
  EXPECT_FALSE(box->IsShown());
  Seconds(0.5);
  EXPECT_TRUE(ran.empty()) << "the answer came: the countdown's end action is dropped";

  // Left alone, it closes at the end of its countdown and runs its end action.
  box->Show("", "Waiting on the response ...", 2, true, Note("timeout"), true);
  // Blocking holds off the user, not the clock: 126 frames pass the box's 120.
  Seconds(2.1);
  EXPECT_FALSE(box->IsVisible());
  EXPECT_EQ(ran, std::vector<std::string>{"timeout"});
}

TEST_F(Dialogs, ALaterShowDropsAnEarlierEndActionButNeverTheWayOutOfTheGame) {
  ASSERT_TRUE(box);
  box->Show("", "first", 3, true, Note("first"), false);
  box->Show("", "second", 3, true, Note("second"), false);
  Seconds(3.1);
  EXPECT_EQ(ran, std::vector<std::string>{"second"});

  // The lost connection's box leads out of the game: a notice over it keeps that.
  ran.clear();
  box->Show("Error", "You have been disconnected, the game will restart.", 5, true, Note("quit"), false,
            UIMessageBox::EndKeep::MustRun);
  box->Show("", "Trade refused", 3, true, Note("notice"), false);
  EXPECT_EQ(TextAt("MessageBox/Box/Message"), "Trade refused");
  // The kept action runs when the notice closes, after the notice's own, and does not wait for the
  // 5 s of the box it came from.
  Seconds(3.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"notice", "quit"}));

  // Nor does a forced close lose it.
  ran.clear();
  box->Show("Error", "disconnected", 5, true, Note("quit"), false, UIMessageBox::EndKeep::MustRun);
  box->Show("", "Waiting on the response ...", 100, true, Note("wait"), true);
  // Drops the waiting box's own action but runs the kept one inside this call, with no frame
  // needed.
  box->ForceCloseNoEnd();
  EXPECT_EQ(ran, std::vector<std::string>{"quit"});
}

TEST_F(Dialogs, AnEndActionMayShowTheBoxAgain) {
  ASSERT_TRUE(box);
  // The action calls Show() while the box is closing, so the close must be complete before the
  // action runs; hiding the box afterwards would take the follow-up down with it.
  box->Show("", "first", 1, true, [this] { box->Show("", "follow-up", 3, true, nullptr, false); }, false);
  Seconds(1.1);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(TextAt("MessageBox/Box/Message"), "follow-up");
}

TEST_F(Dialogs, TextTypedInTheInputBoxReachesTheCallbackOnOkAndNotOnCancel) {
  ASSERT_TRUE(input);
  EXPECT_EQ(UIInputBox::Instance(), input);
  std::vector<std::pair<InputBoxResponseEnum, std::string>> answers;
  auto answer = [&](InputBoxResponseEnum r, const std::string& text) { answers.emplace_back(r, text); };

  input->Show("", "Enter a name for your game:", true, "", answer);
  Click("InputBox/Box/Input");
  Type("Northern Isles");
  EXPECT_EQ(input->FieldText(), "Northern Isles");
  PictureAs("UIInputBoxTyped");
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_FALSE(input->IsShown());

  input->Show("", "Please enter your name:", true, "Ada", answer);
  Click("InputBox/Box/Input");
  Type(" Lovelace");
  // Cancel answers with an empty string, neither the default nor what was typed: the expected text
  // below is "", not "Ada Lovelace".
  Click("InputBox/Box/Buttons/Cancel");

  // Without the field, OK answers the default text.
  input->Show("Tutorial", "Do you want to activate the tutorial ?", false, "kept", answer);
  EXPECT_FALSE(Find("InputBox/Box/Input").ActiveSelf());
  PictureAs("UIInputBoxTwoButtons");
  Click("InputBox/Box/Buttons/Ok");

  using R = InputBoxResponseEnum;
  EXPECT_EQ(answers, (std::vector<std::pair<R, std::string>>{
                         {R::Ok, "Northern Isles"}, {R::Cancel, ""}, {R::Ok, "kept"}}));
  // A closed box calls nothing.
  input->Show("", "gone", false, "", answer);
  // A forced close answers neither Ok nor Cancel, so the count stays at three.
  input->ForceCloseNoEnd();
  EXPECT_EQ(answers.size(), 3u);
}

TEST_F(Dialogs, AnInputBoxCallbackMayAskAgainWhenTheAnswerIsEmpty) {
  ASSERT_TRUE(input);
  int asked = 0;
  // Declared before it is assigned so that the lambda can capture the variable by reference and
  // pass itself to Show() again.
  std::function<void(InputBoxResponseEnum, const std::string&)> ask;
  ask = [&](InputBoxResponseEnum, const std::string& text) {
    if (text.empty()) {
      ++asked;
      input->Show("", "Please enter your name:", true, "", ask);
    }
  };
  input->Show("", "Please enter your name:", true, "", ask);
  // Nothing was typed and the default is empty, so OK answers "" and the callback shows the box
  // from inside its own close; the second question waits unanswered, hence a count of one.
  Click("InputBox/Box/Buttons/Ok");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(input->IsShown()) << "the question asked again stays";
  EXPECT_EQ(stack->Top(), input);
}

TEST_F(Dialogs, TheLoadingOverlayShowsItsOptionsAndMovesItsBar) {
  UILoading* loading = stack->Open<UILoading>("Loading");
  ASSERT_TRUE(loading);
  loading->Show(true, true, true, "Loading ...", Engine::Color::Black());
  loading->Refresh(0.4f, "Generating Islands ...");
  EXPECT_EQ(loading->Text(), "Generating Islands ...");
  EXPECT_FLOAT_EQ(loading->Amount(), 0.4f);
  ASSERT_TRUE(loading->Spinner());
  EXPECT_TRUE(loading->Spinner()->IsRunning());
  // 0.3 s is 18 frames. Should the index wrap to 0 after the last sprite, as SpriteAnimator's
  // does, a different wait could end on 0 and fail here.
  Seconds(0.3);
  EXPECT_GT(loading->Spinner()->Index(), 0) << "the spinner turns";
  PictureAs("UILoading");

  loading->Refresh(0.7f, std::nullopt);
  EXPECT_EQ(loading->Text(), "Generating Islands ...") << "no text: only the bar moves";
  EXPECT_FLOAT_EQ(loading->Amount(), 0.7f);

  // Shown again: the bar starts empty, the options are the new ones.
  loading->Show(false, false, false, "Saving ...", Engine::Color::Black());
  // The last Refresh() left 0.7, so a 0 here shows that Show() resets the bar.
  EXPECT_FLOAT_EQ(loading->Amount(), 0.0f);
  EXPECT_FALSE(loading->ProgressBarShown());
  EXPECT_FALSE(loading->BackgroundShown());
  loading->Hide();
  EXPECT_FALSE(loading->IsShown());
}

}  // namespace
}  // namespace Kelvarin::UI
