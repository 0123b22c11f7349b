#include "render/CellIcons.h"

#include <filesystem>
#include <map>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "generator/HexMapEditor.h"
#include "render/CellLabels.h"

namespace Kelvarin::Hex {

namespace {

// Read once per assets folder and path; a picture that is not shipped is kept as a miss
// too, so that a cell painted every frame does not search the disk every frame.
std::shared_ptr<Engine::Texture> IconPicture(const Engine::Assets& assets, const std::string& path) {
  static std::map<std::filesystem::path, std::map<std::string, std::shared_ptr<Engine::Texture>>> loaded;
  auto& folder = loaded[assets.Root()];
  auto it = folder.find(path);
  if (it == folder.end()) it = folder.emplace(path, Engine::LoadTexture(assets, path)).first;
  return it->second;
}

}  // namespace

std::string CellIconPath(std::string_view name, std::string_view housePicture) {
  return std::string(name == kHouseIconName ? housePicture : name);
}

HexCell* CellIcon::Cell() { return FindMarkedCell(GetObject(), cell_, &HexCell::imgIcon); }

void CellIcon::Build() {
  Engine::Object& root = GetObject();
  MakeMarkerCanvas(root, kSize);
  Engine::Object& picture = root.GetEngine().CreateObject("Icon", &root);
  auto& r = picture.AddComponent<Engine::Ui::RectTransform>();
  r.SetAnchors({0, 0}, {1, 1});
  r.SetSizeDelta({0, 0});
  auto& image = picture.AddComponent<Engine::Ui::Image>();
  image.SetRaycastTarget(false);
  image.SetEnabled(false);
  image_ = &image;
}

void CellIcon::Sync() {
  HexCell* cell = Cell();
  if (!cell) return;
  if (!image_) Build();
  const HexMapEditor* editor = HexMapEditor::Instance();
  const std::string name = editor ? editor->IconOf(*cell) : std::string();
  if (name != name_) {
    name_ = name;
    shown_.clear();
    std::shared_ptr<Engine::Texture> picture;
    if (!name.empty()) {
      const std::string path = CellIconPath(name, housePicture);
      picture = IconPicture(GetObject().GetEngine().GetGraphics().GetAssets(), path);
      if (picture) shown_ = path;
    }
    if (picture) image_->SetSprite(Engine::Ui::Sprite::Of(picture));
    image_->SetColor(Engine::Color::White());
    image_->SetEnabled(picture != nullptr);
  }
  LayOnCellGround(GetTransform(), *cell, kLift);
}

void RegisterCellIcons(Engine::Engine& engine, std::string housePicture) {
  // The canvas and picture are made when the icon is first shown: most cells never
  // hold one.
  engine.RegisterTemplate("HexStartingPointIcon", [housePicture](Engine::Object& root) {
    root.GetTransform().SetLocalScale({CellLabel::kScale, CellLabel::kScale, CellLabel::kScale});
    root.AddComponent<CellIcon>().housePicture = housePicture;
  });
}

}  // namespace Kelvarin::Hex
