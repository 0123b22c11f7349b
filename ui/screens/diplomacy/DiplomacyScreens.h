#pragma once
// The game scene's windows for the other civilizations: the trade window, the negotiation
// window, the relations board and the player list, opened hidden on the scene's screen
// stack. Each serves its slot (new trade route, negotiation, player list) while it lives.
namespace Kelvarin::UI {

class ScreenStack;

// False when a layout did not build (the reason is logged); the others are installed.
bool OpenDiplomacyScreens(ScreenStack& stack);

}  // namespace Kelvarin::UI
