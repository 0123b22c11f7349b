// Input fields: typed text and editing keys from the event system, password masking,
// character limits, one line and several.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

// A 300 by 40 field centred on (400, 300), so it spans x from 250 to 550. The listeners record
// each value an event carries, in order, and the tests compare whole lists, which catches an extra
// event as well as a missing one.
struct Fields : Testing::UiScene {
  InputField* field = nullptr;
  Text* shown = nullptr;
  std::vector<std::string> changes, ends, submits;

  Fields() {
    Image& back = Box("Name", {400, 300}, {300, 40});
    field = &back.GetObject().AddComponent<InputField>();
    RectTransform& tr = Add("Text", &back.GetObject());
    tr.Stretch();
    shown = &tr.GetObject().AddComponent<Text>();
    shown->SetAlignment(TextAnchor::MiddleLeft);
    field->SetTextComponent(Handle<Text>(shown));
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
    field->onSubmit.AddListener([this](const std::string& s) { submits.push_back(s); });
  }
  // The move, press and release are queued first and handled by a single Process, a whole click on
  // the field's centre.
  void Focus() {
    events->InjectMove({400, 300});
    events->InjectDown({400, 300});
    events->InjectUp({400, 300});
    events->Process();
  }
  // The keys of one call are all queued before Process runs, so several keys are taken in one
  // pass.
  void Keys(std::initializer_list<Key> keys) {
    for (Key k : keys) events->InjectKey(k);
    events->Process();
  }
  void Type(std::string s) {
    events->InjectText(std::move(s));
    events->Process();
  }
};

TEST_F(Fields, TypingAndEditingKeysChangeTheTextAtTheCaret) {
  Type("ignored");
  EXPECT_EQ(field->GetText(), "") << "nothing is typed into a field without the focus";
  Focus();
  ASSERT_TRUE(field->Editing());
  // The caret counts bytes, not characters: after "Ro" plus the two bytes of é it stands at 4.
  struct Step {
    std::function<void()> act;
    const char* text;
    std::size_t caret;
  };
  const Step steps[] = {
      {[&] { Type("Rome"); }, "Rome", 4},
      {[&] { Keys({Key::Left, Key::Left}); }, "Rome", 2},
      {[&] { Type("\xc3\xa9"); }, "Ro\xc3\xa9me", 4},  // é: one character, two bytes
      {[&] { Keys({Key::Backspace}); }, "Rome", 2},
      {[&] { Keys({Key::Delete}); }, "Roe", 2},
      {[&] { Keys({Key::Home}); }, "Roe", 0},
      {[&] { Keys({Key::Backspace}); }, "Roe", 0},
      {[&] { Keys({Key::End, Key::Right}); }, "Roe", 3},
      {[&] { Type("a\tb\nc"); }, "Roeabc", 6},  // control characters and line feeds left out
      {[&] { field->SelectAll(); Type("Veii"); }, "Veii", 4},
      {[&] { field->SelectAll(); Keys({Key::Delete}); }, "", 0},
  };
  // Each step starts from the text and caret the one before it left, so the steps can't be
  // reordered or dropped singly.
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(field->GetText(), s.text);
    EXPECT_EQ(field->Caret(), s.caret) << s.text;
  }
  // Eleven steps give seven events: moving the caret and Backspace at position 0 report nothing,
  // and typing over a selection reports one change, not a removal and an insertion.
  EXPECT_EQ(changes, std::vector<std::string>(
                         {"Rome", "Ro\xc3\xa9me", "Rome", "Roe", "Roeabc", "Veii", ""}))
      << "one event per change, none for keys that changed nothing";
  EXPECT_EQ(shown->GetText(), "");
  Type("Veii");
  Keys({Key::Return});
  EXPECT_EQ(submits, std::vector<std::string>({"Veii"}));
  EXPECT_EQ(ends, std::vector<std::string>({"Veii"}));
  EXPECT_FALSE(field->Editing()) << "return ends a one-line edit";
}

TEST_F(Fields, PasswordsShowStarsAndLimitsCountCharacters) {
  field->SetContentType(InputField::ContentType::Password);
  field->SetCharacterLimit(5);
  Focus();
  Type("s\xc3\xa9same!");  // seven characters, eight bytes
  EXPECT_EQ(field->GetText(), "s\xc3\xa9sam");
  EXPECT_EQ(shown->GetText(), "*****") << "one star per character";
  // Takes the m off, leaving four of five characters, so of "xyz" only the x fits.
  Keys({Key::Backspace});
  Type("xyz");
  EXPECT_EQ(field->GetText(), "s\xc3\xa9sax") << "only what fits the limit goes in";
  // Text set from code is cut to the limit like typed text; the space counts as a character.
  field->SetText("too long for five");
  EXPECT_EQ(field->GetText(), "too l");
  // A press at the field's left end puts the caret before the first character.
  events->InjectDown({252, 300});
  events->InjectUp({252, 300});
  events->Process();
  EXPECT_EQ(field->Caret(), 0u);
}

TEST_F(Fields, AMultiLineFieldTakesReturnAsALineFeed) {
  field->SetLineType(InputField::LineType::MultiLine);
  Focus();
  Type("one");
  Keys({Key::Return});
  Type("two");
  EXPECT_EQ(field->GetText(), "one\ntwo");
  Keys({Key::Home});
  // The line feed is byte 3, so the second line starts at 4.
  EXPECT_EQ(field->Caret(), 4u) << "home goes to the start of the line";
  EXPECT_TRUE(submits.empty());
  // The edit ends inside this call; no Process runs before the check.
  events->SetSelected(nullptr);
  EXPECT_EQ(ends, std::vector<std::string>({"one\ntwo"})) << "losing the focus ends the edit";
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
