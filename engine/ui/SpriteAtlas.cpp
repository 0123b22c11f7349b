/*
 * Turns a JSON description into one packed texture and a map from names to sprites. Load first
 * checks every entry and collects its picture, name and border, then packs the pictures and fills
 * the map, so a caller gets a complete atlas or null. The checks report by throwing Invalid, which
 * ends in the one catch at the bottom of Load and becomes the error text. The atlas is handed out
 * as const, and Find and Names only read the map.
 */
#include "engine/ui/SpriteAtlas.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "codec/Json.h"
#include "engine/Texture.h"

namespace Kelvarin::Engine::Ui {

namespace {
constexpr std::size_t kMaxBytes = 1 << 20;
constexpr std::size_t kMaxSprites = 4096;

struct Invalid : std::runtime_error {
  using std::runtime_error::runtime_error;
};

float Border(const Codec::JsonValue& v, const std::string& path) {
  if (!v.IsNumber()) throw Invalid(path + ": a number expected");
  double d = v.AsDouble();
  // The finite test is needed because NaN would pass both comparisons. The ends 0 and 4096 are
  // accepted.
  if (!std::isfinite(d) || d < 0 || d > 4096) throw Invalid(path + ": out of range");
  return static_cast<float>(d);
}
}  // namespace

std::shared_ptr<const SpriteAtlas> SpriteAtlas::Load(const Assets& assets, std::string_view resourcePath,
                                                     std::string* error) {
  try {
    std::string where(resourcePath);
    std::optional<std::string> text = assets.LoadText(resourcePath);
    if (!text) throw Invalid("no atlas description '" + where + "'");
    if (text->size() > kMaxBytes) throw Invalid(where + ": larger than 1 MiB");
    Codec::JsonValue doc;
    try {
      doc = Codec::ParseJson(*text, {kMaxBytes, 16});
    } catch (const Codec::JsonError& e) {
      // Rethrown as Invalid because the outer catch takes no other type; this also puts the
      // resource path in front of the parser's message.
      throw Invalid(where + ": " + e.what());
    }
    const Codec::JsonValue* list = doc.IsObject() ? doc.Find("sprites") : nullptr;
    if (!list || !list->IsObject()) throw Invalid(where + ": {\"sprites\": {...}} expected");
    if (list->Size() > kMaxSprites) throw Invalid(where + ": too many sprites");
    // The three lists run in parallel: index i is the same sprite in each, and later in rects. The
    // first one also keeps the textures alive while sources holds bare pointers to them.
    std::vector<std::shared_ptr<Texture>> pictures;
    std::vector<std::string> names;
    std::vector<std::array<float, 4>> borders;
    for (std::size_t i = 0; i < list->Size(); ++i) {
      const std::string& name = list->KeyAt(i);
      std::string path = where + ".sprites." + name;
      const Codec::JsonValue& s = list->At(i);
      if (!s.IsObject()) throw Invalid(path + ": an object expected");
      // A misspelt optional key is refused here; otherwise the sprite would load with zero borders
      // and no message.
      for (std::size_t k = 0; k < s.Size(); ++k)
        if (s.KeyAt(k) != "file" && s.KeyAt(k) != "border") throw Invalid(path + ": unknown key '" + s.KeyAt(k) + "'");
      const Codec::JsonValue* file = s.Find("file");
      if (!file || !file->IsString()) throw Invalid(path + ".file: the picture's path expected");
      // Without this check, emplace below would silently keep the first of two equal names.
      for (const std::string& n : names)
        if (n == name) throw Invalid(path + ": a second sprite of that name");
      std::shared_ptr<Texture> picture = LoadTexture(assets, file->AsString());
      if (!picture) throw Invalid(path + ".file: no picture '" + file->AsString() + "'");
      std::array<float, 4> border{};
      if (const Codec::JsonValue* b = s.Find("border")) {
        if (!b->IsArray() || b->Size() != 4) throw Invalid(path + ".border: four numbers (left, bottom, right, top) expected");
        for (std::size_t k = 0; k < 4; ++k) border[k] = Border(b->At(k), path + ".border");
      }
      pictures.push_back(std::move(picture));
      names.push_back(name);
      borders.push_back(border);
    }
    auto atlas = std::shared_ptr<SpriteAtlas>(new SpriteAtlas());
    atlas->texture_ = std::make_shared<Texture>(1, 1, TextureFormat::RGBA32);
    atlas->texture_->SetName(where);
    atlas->texture_->SetWrap(WrapMode::Clamp);
    std::vector<const Texture*> sources;
    for (const auto& p : pictures) sources.push_back(p.get());
    // With no sprites listed this stays empty, and the loop that dereferences it runs zero times:
    // the result is a valid atlas with no names and a 1 x 1 texture.
    std::optional<std::vector<UvRect>> rects;
    if (!sources.empty()) {
      rects = atlas->texture_->PackTextures(sources);
      if (!rects) throw Invalid(where + ": the pictures do not fit one texture");
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      Sprite s{atlas->texture_, (*rects)[i]};
      // The order follows the description: [8, 4, 6, 2] gives left 8, bottom 4, right 6 and top 2.
      s.borderLeft = borders[i][0], s.borderBottom = borders[i][1];
      s.borderRight = borders[i][2], s.borderTop = borders[i][3];
      atlas->sprites_.emplace(names[i], s);
    }
    return atlas;
  } catch (const Invalid& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::optional<Sprite> SpriteAtlas::Find(std::string_view name) const {
  // The map's std::less<> lets a string_view be looked up without building a string.
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
  std::vector<std::string> out;
  // Names come out in the map's sorted order, not in the order of the description.
  for (const auto& [name, s] : sprites_) out.push_back(name);
  return out;
}

}  // namespace Kelvarin::Engine::Ui
