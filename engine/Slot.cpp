#include "engine/Slot.h"

#include <algorithm>

namespace Kelvarin::Engine {

namespace {

// Made on the first slot's construction, so it outlives every slot made after it, which
// is all of them.
std::vector<SlotBase*>& Directory() {
  static std::vector<SlotBase*> slots;
  return slots;
}

}  // namespace

SlotBase::SlotBase(std::string_view name) : name_(name) { Directory().push_back(this); }

SlotBase::~SlotBase() {
  auto& d = Directory();
  d.erase(std::remove(d.begin(), d.end(), this), d.end());
}

std::vector<SlotState> Slots() {
  std::vector<SlotState> states;
  for (const SlotBase* s : Directory()) states.push_back(s->State());
  std::sort(states.begin(), states.end(), [](const SlotState& a, const SlotState& b) { return a.name < b.name; });
  return states;
}

std::vector<SlotState> EmptySlotCalls() {
  std::vector<SlotState> states = Slots();
  std::erase_if(states, [](const SlotState& s) { return s.emptyCalls == 0; });
  return states;
}

void ForgetEmptySlotCalls() {
  for (SlotBase* s : Directory()) s->ForgetEmptyCalls();
}

}  // namespace Kelvarin::Engine
