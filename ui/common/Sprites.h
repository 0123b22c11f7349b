#pragma once

// The interface's sprites by name ("Panel", "Check", "Coin" ...): the pictures listed by
// the atlas description Textures/UI/Interface.json, packed once per assets folder.
// Layouts name them as an image's "spriteName"; code asks for them here.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Assets.h"
#include "engine/ui/SpriteAtlas.h"

namespace Kelvarin::UI {

inline constexpr std::string_view kInterfaceAtlas = "Textures/UI/Interface.json";

// The atlas of `assets`, read on first use; null (the reason in `error`) when it is
// missing or invalid.
std::shared_ptr<const Engine::Ui::SpriteAtlas> InterfaceSprites(const Engine::Assets& assets,
                                                                std::string* error = nullptr);

// One sprite of that atlas, or nothing.
std::optional<Engine::Ui::Sprite> InterfaceSprite(const Engine::Assets& assets, std::string_view name);

}  // namespace Kelvarin::UI
