#include "app/GameScreens.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "ui/common/ScreenStack.h"
#include "ui/hud/UIAdvisor.h"
#include "ui/hud/UIWorldWindow.h"
#include "ui/screens/city/CityScreens.h"
#include "ui/screens/diplomacy/DiplomacyScreens.h"
#include "ui/screens/technology/ResearchScreens.h"

namespace Kelvarin::App {

namespace {

// Opens the screens on the stack beside it once the stack itself is made (a scene's
// components are created when the scene starts, after its builder ran).
class GameScreensOpener : public Engine::Component {
 protected:
  void OnCreate() override {
    if (UI::ScreenStack* stack = GetObject().GetComponent<UI::ScreenStack>()) {
      UI::OpenCityScreens(*stack);
      UI::OpenDiplomacyScreens(*stack);
      stack->Open<UI::UIAdvisor>("hud/Advisor");
      UI::OpenResearchSpiesAndMoonScreens(*stack);
    }
  }
};

}  // namespace

void BuildPlayedWorldScene(Engine::Engine& engine, const std::filesystem::path& data) {
  UI::BuildDrawnWorldScene(engine, data);
  for (UI::UIWorldWindow* window : engine.FindComponents<UI::UIWorldWindow>())
    if (window->GetObject().GetComponent<UI::ScreenStack>()) {
      window->GetObject().AddComponent<GameScreensOpener>();
      return;
    }
}

}  // namespace Kelvarin::App
