#include "ui/common/Sprites.h"

#include <map>

namespace Kelvarin::UI {

std::shared_ptr<const Engine::Ui::SpriteAtlas> InterfaceSprites(const Engine::Assets& assets, std::string* error) {
  // Main thread only, like the rest of the interface; kept per folder so that tests
  // with folders of their own see their own pictures.
  static std::map<std::filesystem::path, std::shared_ptr<const Engine::Ui::SpriteAtlas>> loaded;
  auto it = loaded.find(assets.Root());
  if (it != loaded.end()) return it->second;
  std::string why;
  auto atlas = Engine::Ui::SpriteAtlas::Load(assets, kInterfaceAtlas, &why);
  if (!atlas) {
    if (error) *error = why;
    return nullptr;
  }
  loaded.emplace(assets.Root(), atlas);
  return atlas;
}

std::optional<Engine::Ui::Sprite> InterfaceSprite(const Engine::Assets& assets, std::string_view name) {
  auto atlas = InterfaceSprites(assets);
  return atlas ? atlas->Find(name) : std::nullopt;
}

}  // namespace Kelvarin::UI
