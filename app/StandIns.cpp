#include "app/StandIns.h"

namespace Kelvarin::App {

// Every hook of this build has its real implementer now; a hook that lands before its
// implementer gets its counted stand-in here.
struct StandIns::Parts {};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {}

StandIns::~StandIns() { registrations_.clear(); }

std::vector<StandInCalls> StandIns::Calls() const { return {}; }

}  // namespace Kelvarin::App
