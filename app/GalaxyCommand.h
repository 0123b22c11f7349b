#pragma once
#include "app/Cli.h"

namespace Kelvarin::App {

// `vdn galaxy`: the galaxy prototype's scene over the shipped galaxy, in a window, with
// --screenshot off-screen, or headless until the galaxy is loaded.
int GalaxyCommand(Context& ctx);

}  // namespace Kelvarin::App
