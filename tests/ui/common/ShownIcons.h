#pragma once

// Whether an image shows a shipped icon: the texture it draws against the one the icon
// loads to (null when the icon is not shipped), under the current screen stack's assets.

#include <memory>
#include <optional>
#include <string_view>

#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "ui/common/Sprites.h"

namespace Kelvarin::UI::Testing {

inline std::shared_ptr<Engine::Texture> DrawnTexture(Engine::Object& object) {
  auto* image = object.GetComponent<Engine::Ui::Image>();
  return image ? image->GetSprite().texture : nullptr;
}

inline std::shared_ptr<Engine::Texture> ShippedTexture(std::string_view icon) {
  std::optional<Engine::Ui::Sprite> sprite = IconSprite(icon);
  return sprite ? sprite->texture : nullptr;
}

}  // namespace Kelvarin::UI::Testing
