#pragma once
// The city panel and the city list of the game scene, opened hidden from the scene's
// screen stack; each serves its slot (`world/ScreenSlots.h`) while it lives.
namespace Kelvarin::UI {

class ScreenStack;
class UICities;
class UICity;

struct CityScreens {
  UICity* panel = nullptr;
  UICities* list = nullptr;
};
CityScreens OpenCityScreens(ScreenStack& stack);

}  // namespace Kelvarin::UI
