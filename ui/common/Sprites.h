#pragma once

// The interface's sprites by name ("Panel", "Check", "Coin" ...): the pictures listed by
// the atlas description Textures/UI/Interface.json, packed once per assets folder.
// Layouts name them as an image's "spriteName"; code asks for them here.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Assets.h"
#include "engine/Color.h"
#include "engine/ui/SpriteAtlas.h"

namespace Kelvarin::Engine::Ui {
class Image;
}

namespace Kelvarin::UI {

inline constexpr std::string_view kInterfaceAtlas = "Textures/UI/Interface.json";

// The atlas of `assets`, read on first use; null (the reason in `error`) when it is
// missing or invalid.
std::shared_ptr<const Engine::Ui::SpriteAtlas> InterfaceSprites(const Engine::Assets& assets,
                                                                std::string* error = nullptr);

// One sprite of that atlas, or nothing.
std::optional<Engine::Ui::Sprite> InterfaceSprite(const Engine::Assets& assets, std::string_view name);

// A shipped icon or picture by the path the rules give it ("Icons/Farm",
// "Images/Units/Archer"), read once per assets folder. Nothing when it is not shipped
// (or the path leaves the folder), so that callers keep the placeholder they draw.
std::optional<Engine::Ui::Sprite> IconSprite(const Engine::Assets& assets, std::string_view resourcePath);
// The same under the current screen stack's assets; nothing without a stack.
std::optional<Engine::Ui::Sprite> IconSprite(std::string_view resourcePath);

// Puts that icon on `image`, drawn in its own colours (white tint); false, and the
// image left as it was, when the icon is not shipped.
bool ShowIcon(Engine::Ui::Image& image, std::string_view resourcePath);
// The same on an image that shows one thing after another: when the icon is not shipped
// the image goes back to a plain badge of `plain` (no sprite), so no earlier icon stays.
bool ShowIconOrPlain(Engine::Ui::Image& image, std::string_view resourcePath, Engine::Color plain);

}  // namespace Kelvarin::UI
