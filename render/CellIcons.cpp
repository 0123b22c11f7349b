#include "render/CellIcons.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "generator/HexMapEditor.h"
#include "model/hex/HexGridChunk.h"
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

HexCell* CellIcon::Cell() {
  if (HexCell* c = cell_.Get()) return c;
  Engine::Object* canvas = GetObject().Parent();
  Engine::Object* chunkObject = canvas ? canvas->Parent() : nullptr;
  const HexGridChunk* chunk = chunkObject ? chunkObject->GetComponent<HexGridChunk>() : nullptr;
  if (!chunk) return nullptr;
  for (HexCell* c : chunk->cells)
    if (c && c->imgIcon.Get() == &GetObject()) cell_ = c;
  return cell_.Get();
}

void CellIcon::Build() {
  Engine::Object& root = GetObject();
  auto& rect = root.AddComponent<Engine::Ui::RectTransform>();
  rect.SetSizeDelta({kSize, kSize});
  auto& canvas = root.AddComponent<Engine::Ui::Canvas>();
  canvas.SetRenderMode(Engine::Ui::RenderMode::WorldSpace);
  // Icons mark cells; strokes go through them to the map.
  canvas.SetReceivesPointer(false);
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
  // On the cell's ground, or on the water over a sunken cell, as the labels lie.
  const float ground = cell->IsUnderwater() ? std::max(cell->Position().y, cell->WaterSurfaceY()) : cell->Position().y;
  Engine::Transform& t = GetTransform();
  Engine::Vec3 at = t.LocalPosition();
  at.z = -(ground + kLift);
  if (!(at == t.LocalPosition())) t.SetLocalPosition(at);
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
