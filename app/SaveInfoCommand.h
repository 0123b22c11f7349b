#pragma once
// `vdn save-info FILE`: what the load screen shows of a saved game.
#include "app/Cli.h"

namespace Kelvarin::App {

int SaveInfoCommand(Context& ctx);

}  // namespace Kelvarin::App
