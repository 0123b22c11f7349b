#include "app/GameScreens.h"

#include "engine/Engine.h"
#include "ui/common/ScreenStack.h"
#include "ui/hud/UIWorldWindow.h"
#include "ui/screens/city/CityScreens.h"

namespace Kelvarin::App {

void BuildPlayedWorldScene(Engine::Engine& engine, const std::filesystem::path& data) {
  UI::BuildDrawnWorldScene(engine, data);
  // The scene's stack, made just now and the current one.
  if (UI::ScreenStack* stack = UI::ScreenStack::Current()) UI::OpenCityScreens(*stack);
}

}  // namespace Kelvarin::App
