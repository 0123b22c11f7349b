#pragma once
// The row of notification icons under the top bar: one icon per event the world keeps
// for the user (world/Notifications.h), oldest first, rebuilt when the world's row
// changes. A tap on an icon moves the camera to its event, shows its message and
// removes it; during an end of turn or a fight it does nothing.
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "model/EnumTypes.h"
#include "ui/common/UIScreen.h"
#include "world/HexWorldCombat.h"

namespace Kelvarin::UI {

// The icon's colour and glyph, by the catalogue icon of its kind.
Engine::Color NotificationColor(Game::IconTypeEnum icon);
std::string NotificationGlyph(Game::IconTypeEnum icon);

class UINotifications : public UIScreen {
 public:
  // The icon `index` (oldest first) was tapped.
  void Select(std::size_t index);
  std::size_t IconCount() const;
  void Bind(Bindings& b) override;
  void Refresh() override;
  bool OnBack() override { return false; }

 protected:
  void OnLateUpdate() override;

 private:
  struct Shown {
    Game::NotificationTypeEnum type;
    const void* cell;
    bool operator==(const Shown&) const = default;
  };
  Engine::ObjectHandle row_;
  RowTemplate icon_;
  std::vector<Shown> shown_;
};

}  // namespace Kelvarin::UI
