#include "render/CellIcons.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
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

// A picture's square on the sheet, with its edge texels repeated one texel around it
// so that smooth filtering at a quad's edge reads no neighbour.
constexpr int kCell = IconSheets::kPicture + 2;

}  // namespace

const IconSheets::Icon* IconSheets::Find(Engine::Graphics& graphics, const std::string& path) {
  auto it = icons_.find(path);
  if (it != icons_.end()) return it->second ? &*it->second : nullptr;
  std::optional<Icon>& icon = icons_[path];
  std::shared_ptr<Engine::Texture> picture = IconPicture(graphics.GetAssets(), path);
  if (!picture) return nullptr;
  if (sheets_.empty() || sheets_.back().used == kColumns * kColumns) {
    Sheet sheet;
    sheet.texture = std::make_shared<Engine::Texture>(kCell * kColumns, kCell * kColumns);
    sheet.texture->SetName("CellIcons" + std::to_string(sheets_.size()));
    sheet.texture->SetWrap(Engine::WrapMode::Clamp);
    sheet.material = graphics.CreateMaterial("Unlit/Texture");
    sheet.material->SetName("CellIcons");
    sheet.material->SetMainTexture(sheet.texture);
    // Drawn after the ground, blended at their soft rims; what is clear in a picture
    // hides nothing behind it (water drawn later still shows round an icon).
    sheet.material->EnableKeyword("VDN_CUTOUT");
    sheet.material->SetState({Engine::RenderQueue::AlphaTest, Engine::BlendMode::Alpha, Engine::CullMode::Off,
                              true, true});
    sheets_.push_back(std::move(sheet));
  }
  Sheet& sheet = sheets_.back();
  const int slot = sheet.used++;
  const int x0 = slot % kColumns * kCell, y0 = slot / kColumns * kCell;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const float u = (std::clamp(x - 1, 0, kPicture - 1) + 0.5f) / kPicture;
      const float v = (std::clamp(y - 1, 0, kPicture - 1) + 0.5f) / kPicture;
      sheet.texture->SetPixel(x0 + x, y0 + y, picture->GetPixelBilinear(u, v));
    }
  sheet.texture->Apply();
  const float side = static_cast<float>(sheet.texture->Width());
  const float u0 = (x0 + 1) / side, v0 = (y0 + 1) / side, u1 = (x0 + 1 + kPicture) / side,
              v1 = (y0 + 1 + kPicture) / side;
  auto quad = std::make_shared<Engine::Mesh>("CellIcon");
  const float h = side_ / 2;
  quad->SetVertices({{-h, -h, 0}, {-h, h, 0}, {h, -h, 0}, {h, h, 0}});
  quad->SetUv(0, {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}});
  quad->SetIndices({0, 1, 2, 2, 1, 3});
  icon = Icon{std::move(quad), sheet.material};
  return &*icon;
}

std::string CellIconPath(std::string_view name, std::string_view housePicture) {
  return std::string(name == kHouseIconName ? housePicture : name);
}

HexCell* CellIcon::Cell() { return FindMarkedCell(GetObject(), cell_, &HexCell::imgIcon); }

void CellIcon::Build() {
  Engine::Object& root = GetObject();
  if (!sheets) sheets = std::make_shared<IconSheets>(kSize);
  root.AddComponent<Engine::MeshFilter>();
  auto& r = root.AddComponent<Engine::MeshRenderer>();
  r.SetEnabled(false);
  renderer_ = &r;
}

void CellIcon::Sync() {
  HexCell* cell = Cell();
  if (!cell) return;
  if (!renderer_) Build();
  const HexMapEditor* editor = HexMapEditor::Instance();
  const std::string name = editor ? editor->IconOf(*cell) : std::string();
  if (name != name_) {
    name_ = name;
    shown_.clear();
    const IconSheets::Icon* icon = nullptr;
    if (!name.empty()) {
      const std::string path = CellIconPath(name, housePicture);
      icon = sheets->Find(GetObject().GetEngine().GetGraphics(), path);
      if (icon) shown_ = path;
    }
    if (icon) {
      GetObject().GetComponent<Engine::MeshFilter>()->SetSharedMesh(icon->quad);
      renderer_->SetSharedMaterial(icon->material);
    }
    renderer_->SetEnabled(icon != nullptr);
  }
  LayOnCellGround(GetTransform(), *cell, kLift);
}

void RegisterCellIcons(Engine::Engine& engine, std::string housePicture) {
  // The renderer is made when the icon is first shown: most cells never hold one. One
  // set of sheets serves every cell's icon, so that icons of one sheet share a material.
  auto sheets = std::make_shared<IconSheets>(CellIcon::kSize);
  engine.RegisterTemplate("HexStartingPointIcon", [housePicture, sheets](Engine::Object& root) {
    root.GetTransform().SetLocalScale({CellLabel::kScale, CellLabel::kScale, CellLabel::kScale});
    auto& icon = root.AddComponent<CellIcon>();
    icon.housePicture = housePicture;
    icon.sheets = sheets;
  });
}

}  // namespace Kelvarin::Hex
