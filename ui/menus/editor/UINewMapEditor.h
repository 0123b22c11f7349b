#pragma once
// The map editor's dialog for a new, empty map: two sliders choose the width and the
// height in steps of 8 cells, preset buttons copy the rules catalogue's world sizes,
// and Generate has the editor build an all-ocean map of that size behind the loading
// overlay. On a device with little memory the largest sizes are not offered.
#include "engine/Handle.h"
#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "model/EnumTypes.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Slider;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UILoading;

// The sliders' largest values (size / 8) for a device's memory in megabytes.
struct NewMapLimits {
  int width = 16, height = 12;
  bool bigOffered = true;
};
NewMapLimits NewMapLimitsFor(int systemMemoryMb);

class UINewMapEditor : public UIScreen {
 public:
  Engine::Handle<UILoading> uiLoading;
  // Black at 30 %.
  Engine::Color loadingBackColor{0, 0, 0, 0.3f};

  void Show();
  void SetWidth(float value);
  void SetHeight(float value);
  void SetWorldSize(Hex::HexWorldSizeEnum size);
  void Generate();
  void Close();

  void Bind(Bindings& b) override;
  bool OnBack() override {
    Close();
    return true;
  }

 private:
  Engine::Routine WaitOnGeneration();

  Engine::Handle<Engine::Ui::Slider> sliderWidth_, sliderHeight_;
  Engine::Handle<Engine::Ui::Text> txtWidth_, txtHeight_;
  Engine::Handle<Engine::Ui::Button> btnBig_;
};

}  // namespace Kelvarin::UI
