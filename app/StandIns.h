#pragma once
// The hooks that no layer of this build implements yet, each served by a named stand-in
// for the program's life. A stand-in answers only while no real implementer is
// registered, counts what it is asked and answers "nothing" (no cell on screen, no
// network, no construction chosen), so the calls stay visible instead of vanishing; the
// test of the assembled program lists which hooks are still served this way. A stand-in
// goes from here when its real implementer lands.
#include <memory>
#include <string>
#include <vector>

#include "engine/Slot.h"

namespace Kelvarin::App {

struct StandInCalls {
  std::string name;
  int calls = 0;
};

class StandIns {
 public:
  StandIns();
  ~StandIns();
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  // Each stand-in's name and the calls it answered so far.
  std::vector<StandInCalls> Calls() const;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
  std::vector<Engine::Registration> registrations_;
};

}  // namespace Kelvarin::App
