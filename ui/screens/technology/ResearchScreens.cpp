/*
 * Opens four screens on the given stack, each call pairing a screen class with its layout path;
 * Bind looks parts up by name, so class and layout must match.
 */
#include "ui/screens/technology/ResearchScreens.h"

#include "ui/common/ScreenStack.h"
#include "ui/screens/moon/UIMoon.h"
#include "ui/screens/spies/UISpies.h"
#include "ui/screens/technology/UITechnology.h"
#include "ui/screens/technology/UITechnologyDiscovered.h"

namespace Kelvarin::UI {

void OpenResearchSpiesAndMoonScreens(ScreenStack& stack) {
  stack.Open<UITechnology>("screens/technology/Technology");
  stack.Open<UITechnologyDiscovered>("screens/technology/TechnologyDiscovered");
  stack.Open<UISpies>("screens/spies/Spies");
  stack.Open<UIMoonBuildings>("screens/moon/MoonBuildings");
}

}  // namespace Kelvarin::UI
