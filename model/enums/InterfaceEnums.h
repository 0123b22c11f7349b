#pragma once
// The enumerations of interface widgets and network interfaces, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::UI {

// City cell marker style (UIWorkingTerrain::StyleEnum).
enum class StyleEnum : int {
  AutomaticWorking = 0,
  CustomWorking = 1,
  Buy = 2,
  MoveFloatingCity = 3,
};

// Answer of the OK/Cancel box (UIInputBox::InputBoxResponseEnum).
enum class InputBoxResponseEnum : int {
  Ok = 0,
  Cancel = 1,
};

// Where a browsed file lives.
enum class FileBrowserStorageEnum : int {
  Local = 0,
  DropBox = 1,
};

}  // namespace Kelvarin::UI

namespace Kelvarin::Utils {

// Kind of a network interface.
enum class InterfaceTypeEnum : int {
  Ethernet = 0,
  Wireless = 1,
  Modem = 2,
};

}  // namespace Kelvarin::Utils
