#pragma once
// The drawn game scene as the program plays it: the window's interface over the map
// (ui/hud) and the game's screens (ui/screens), each serving its slot.
#include <filesystem>

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::App {

void BuildPlayedWorldScene(Engine::Engine& engine, const std::filesystem::path& data);

}  // namespace Kelvarin::App
