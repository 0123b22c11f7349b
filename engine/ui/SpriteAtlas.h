#pragma once

// Sprites by name: the pictures an atlas description lists, packed into one texture so
// that a screen's icons and frames draw in one batch.
//
//   { "sprites": { "Panel": { "file": "Textures/UI/Panel", "border": [8, 8, 8, 8] },
//                  "Coin":  { "file": "Textures/UI/Coin" } } }
//
// "border" (left, bottom, right, top, in pixels) is what a sliced image keeps at size.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/ui/Graphic.h"

namespace Kelvarin::Engine::Ui {

class SpriteAtlas {
 public:
  // The atlas the description at `resourcePath` lists; null, with the reason in
  // `error`, when the description is invalid, a picture is missing or they do not fit
  // one texture.
  static std::shared_ptr<const SpriteAtlas> Load(const Assets& assets, std::string_view resourcePath,
                                                 std::string* error = nullptr);

  std::optional<Sprite> Find(std::string_view name) const;
  std::vector<std::string> Names() const;
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }

 private:
  std::shared_ptr<Texture> texture_;
  std::map<std::string, Sprite, std::less<>> sprites_;
};

}  // namespace Kelvarin::Engine::Ui
