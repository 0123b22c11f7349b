#include "ui/common/Sprites.h"

#include <map>
#include <string>

#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "ui/common/ScreenStack.h"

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

std::optional<Engine::Ui::Sprite> IconSprite(const Engine::Assets& assets, std::string_view resourcePath) {
  // Misses are kept too: a screen asks for the same missing icon on every refresh, and
  // the disk would be searched each time.
  static std::map<std::filesystem::path, std::map<std::string, std::shared_ptr<Engine::Texture>, std::less<>>>
      loaded;
  auto& folder = loaded[assets.Root()];
  auto it = folder.find(resourcePath);
  if (it == folder.end())
    it = folder.emplace(std::string(resourcePath), Engine::LoadTexture(assets, resourcePath)).first;
  if (!it->second) return std::nullopt;
  return Engine::Ui::Sprite::Of(it->second);
}

std::optional<Engine::Ui::Sprite> IconSprite(std::string_view resourcePath) {
  ScreenStack* stack = ScreenStack::Current();
  if (!stack || !stack->options.assets) return std::nullopt;
  return IconSprite(*stack->options.assets, resourcePath);
}

bool ShowIcon(Engine::Ui::Image& image, std::string_view resourcePath) {
  std::optional<Engine::Ui::Sprite> icon = IconSprite(resourcePath);
  if (!icon) return false;
  image.SetSprite(std::move(*icon));
  image.SetColor(Engine::Color::White());
  return true;
}

bool ShowIconOrPlain(Engine::Ui::Image& image, std::string_view resourcePath, Engine::Color plain) {
  if (ShowIcon(image, resourcePath)) return true;
  image.SetSprite({});
  image.SetColor(plain);
  return false;
}

}  // namespace Kelvarin::UI
