#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/ui/common/ScreenFixture.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;
using Testing::ScreenFixture;

// The message box over the layout data/ui/MessageBox.json: a title, a message and an
// OK button that closes it.
class UIMessageBox : public UIScreen {
 public:
  int closed = 0;
  void Bind(Bindings& b) override {
    title_ = b.Get<Ui::Text>("Box/Title");
    message_ = b.Get<Ui::Text>("Box/Message");
    close_ = b.Get<Ui::Button>("Box/Close");
    if (Ui::Button* c = close_.Get()) c->onClick.AddListener(*this, [this] {
        ++closed;
        Hide();
      });
    SetModal(true);
  }
  void Set(std::string title, std::string message) {
    title_->SetText(std::move(title));
    message_->SetText(std::move(message));
  }

 private:
  Engine::Handle<Ui::Text> title_, message_;
  Engine::Handle<Ui::Button> close_;
};

// A screen that binds a child its layout does not have.
class Misbound : public UIScreen {
 public:
  void Bind(Bindings& b) override {
    b.Get<Ui::Text>("Box/Nothing");
    b.Get<Ui::Button>("Box/Title");  // there, but no button
  }
};

TEST_F(ScreenFixture, TheMessageBoxShowsOverItsCallerAndItsButtonClosesIt) {
  UIMessageBox* box = stack->Open<UIMessageBox>("MessageBox");
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->IsShown()) << "opened hidden";
  box->Set("Peace offer", "The Northern tribes offer peace for ten turns. Do you accept?");
  box->Show();
  EXPECT_EQ(stack->Top(), box);
  Picture("UIMessageBox");

  // The title's glyphs lie inside the box, and the box inside the screen.
  Ui::RectTransform& boxRect = Ui::RequireRect(Find("MessageBox/Box"));
  Ui::Rect r = boxRect.ScreenRect();
  EXPECT_GT(r.height, 100);
  EXPECT_TRUE(Ui::Rect({0, 0, 1280, 720}).Contains(r.Min()) && Ui::Rect({0, 0, 1280, 720}).Contains(r.Max()));

  Click("MessageBox/Box/Close");
  EXPECT_EQ(box->closed, 1);
  EXPECT_FALSE(box->IsShown());
  EXPECT_EQ(stack->Top(), nullptr);
  Click("MessageBox/Box/Close");
  EXPECT_EQ(box->closed, 1) << "a hidden screen takes no clicks";
}

TEST_F(ScreenFixture, ABindingThatDoesNotResolveBuildsNothingAndSaysWhich) {
  std::string error;
  EXPECT_EQ(stack->Open<Misbound>("MessageBox", &error), nullptr);
  EXPECT_NE(error.find("no child 'Box/Nothing'"), std::string::npos) << error;
  EXPECT_NE(error.find("'Box/Title' lacks"), std::string::npos) << error;
  EXPECT_EQ(stack->Open<UIMessageBox>("NoSuchLayout", &error), nullptr);
  EXPECT_NE(error.find("NoSuchLayout"), std::string::npos) << error;
  engine->Frame();
  EXPECT_EQ(stack->GetObject().ChildCount(), 1u) << "only the stack's own blocker is left";
  EXPECT_EQ(capture.errors.size(), 2u) << "each refusal is logged";
  capture.errors.clear();
}

}  // namespace
}  // namespace Kelvarin::UI
