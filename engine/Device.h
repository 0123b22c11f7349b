#pragma once

// Facts about the device the game runs on.

#include <filesystem>
#include <string>

namespace Kelvarin::Engine {

// A lasting identifier of this installation: network games recognise a player's device
// by it across runs (continuing a saved LAN game). It is kept in `folder` (the config
// folder) as the file "device-id" and created there, as a random GUID text, on first
// use. A stored text that is empty, over-long or not printable is replaced. When the
// folder cannot be written the new identifier is still returned (it then lasts one run).
std::string DeviceUniqueIdentifier(const std::filesystem::path& folder);

}  // namespace Kelvarin::Engine
