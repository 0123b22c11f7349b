#pragma once
// Opens the research, spies and moon screens of the game scene on its screen stack, each
// registered on its slot while it lives.
namespace Kelvarin::UI {

class ScreenStack;

void OpenResearchSpiesAndMoonScreens(ScreenStack& stack);

}  // namespace Kelvarin::UI
