#pragma once
#include "app/Cli.h"

namespace Kelvarin::App {

// `vdn modelise FOLDER`: a developer's aid that draws the rules catalogue's models
// off-screen, one at a time, and writes a picture of each into FOLDER — every unit type,
// every city stage of every era, every map resource that has a model — to make icons from.
int ModeliseCommand(Context& ctx);

}  // namespace Kelvarin::App
