/*
 * Hands back the game scene's city panel and city list, reusing each one that is already current
 * and opening it from the stack otherwise.
 */
#include "ui/screens/city/CityScreens.h"

#include "ui/common/ScreenStack.h"
#include "ui/screens/city/UICities.h"
#include "ui/screens/city/UICity.h"

namespace Kelvarin::UI {

CityScreens OpenCityScreens(ScreenStack& stack) {
  CityScreens s;
  s.panel = UICity::Current() ? UICity::Current() : stack.Open<UICity>("screens/city/City");
  s.list = UICities::Current() ? UICities::Current() : stack.Open<UICities>("screens/city/CityList");
  return s;
}

}  // namespace Kelvarin::UI
