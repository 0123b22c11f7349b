/*
 * Reads advisor events from JSON and follows the chains that their nextEvent names form. The first
 * case walks the chains of the tiny fixture and then changes events in memory, which skips the
 * checks made while reading. The second writes faulty event files into a scratch folder and
 * expects ReadAdvisorEvents to throw a RulesError that names the file and field.
 */
#include "model/rules/AdvisorData.h"

#include <gtest/gtest.h>

#include "tests/model/rules/RulesTestUtil.h"
#include "model/enums/TechnologyEnums.h"

using namespace Kelvarin::Game;

namespace {

AdvisorData TinyEvents() {
  AdvisorData data;
  data.events = ReadAdvisorEvents(RulesTest::TinyFolder() / "advisorEvents.json");
  return data;
}

std::vector<std::string> Names(const std::vector<AdvisorEventType*>& events) {
  std::vector<std::string> names;
  for (auto* e : events) names.push_back(e->name);
  return names;
}

}  // namespace

TEST(AdvisorData, ChainsAndTechnologyEvents) {
  AdvisorData data = TinyEvents();
  // The chain leaves out the event it starts from: A leads to B, B to C, and C ends it.
  EXPECT_EQ(Names(data.GetSubEvents(*data.GetEvent("A"))), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(Names(data.GetSubEvents(*data.GetEvent("B"))), (std::vector<std::string>{"C"}));
  EXPECT_TRUE(data.GetSubEvents(*data.GetEvent("C")).empty());
  EXPECT_EQ(data.GetEvent("a"), nullptr);
  // B names the same technology but is not a technology-earned event.
  EXPECT_EQ(data.FindTechnologyEarnedEvent(TechnologyTypeEnum::Pottery), data.GetEvent("D"));
  EXPECT_EQ(data.FindTechnologyEarnedEvent(TechnologyTypeEnum::Agriculture), nullptr);

  AdvisorEventType dangling;
  dangling.nextEvent = "Nowhere";
  // A next name that no event carries ends the chain quietly here, whereas the reader rejects it
  // in a file.
  EXPECT_TRUE(data.GetSubEvents(dangling).empty());
  // A loop built in memory stops instead of running forever.
  data.GetEvent("C")->nextEvent = std::string("A");
  // C now points back to A, and the walk stops before listing the start again, so the result
  // equals that of the open chain.
  EXPECT_EQ(Names(data.GetSubEvents(*data.GetEvent("A"))), (std::vector<std::string>{"B", "C"}));
}

TEST(AdvisorData, EventFileFaults) {
  struct Case { const char* what; const char* text; const char* field; };
  const Case cases[] = {
      {"dangling next event", R"([{"name": "A", "nextEvent": "B"}])", "nextEvent"},
      {"loop", R"([{"name": "A", "nextEvent": "B"}, {"name": "B", "nextEvent": "A"}])", "nextEvent"},
      {"duplicate name", R"([{"name": "A"}, {"name": "A"}])", "name"},
      {"unnamed", R"([{"eventType": "Explanation"}])", "name"},
      {"unknown kind", R"([{"name": "A", "eventType": "Whenever"}])", "eventType"},
      {"unknown field", R"([{"name": "A", "text": "hi"}])", "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RulesTest::ScratchRules rules;
    rules.Write("advisorEvents.json", c.text);
    try {
      ReadAdvisorEvents(rules.dir() / "advisorEvents.json");
      // This records the failure and lets the loop go on to the remaining cases.
      ADD_FAILURE() << "no error";
    } catch (const RulesError& e) {
      EXPECT_EQ(e.problems.front().file, "advisorEvents.json");
      EXPECT_EQ(e.problems.front().field, c.field) << e.what();
    }
  }
}
