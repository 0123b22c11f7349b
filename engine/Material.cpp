/*
 * Keeps a material's values in a map by name, next to its render state and keyword set. Value
 * setters and SetShader raise version_ on each call, while state and keyword changes raise it only
 * when something differs, so a reader can compare Id and Version to spot a change. Getters fall
 * back to a default both when the name is unset and when it holds another type.
 */
#include "engine/Material.h"

#include <atomic>

#include "engine/Texture.h"

namespace Kelvarin::Engine {

namespace {

std::uint64_t NextId() {
  // One counter serves shaders and materials, so an id is not shared between the two kinds either.
  // It is atomic because objects may be built on several threads, and it starts at 1, leaving 0
  // free.
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

std::string StName(std::string_view texture) { return std::string(texture) + "_ST"; }

}  // namespace

Shader::Shader(std::string name, std::string source)
    : name_(std::move(name)), source_(std::move(source)), id_(NextId()) {}

Material::Material(std::shared_ptr<const Shader> shader) : id_(NextId()), shader_(std::move(shader)) {
  // Reads the member, since the parameter has been moved from. A later SetShader keeps this name.
  if (shader_) name_ = shader_->Name();
}

// version_ isn't copied and starts at 1 again under the new id. Shader and textures are shared
// pointers, so both materials refer to the same objects.
Material::Material(const Material& o)
    : name_(o.name_), id_(NextId()), shader_(o.shader_), state_(o.state_), properties_(o.properties_),
      keywords_(o.keywords_) {}

void Material::SetShader(std::shared_ptr<const Shader> shader) {
  shader_ = std::move(shader);
  ++version_;
}

void Material::SetState(RenderState state) {
  if (state == state_) return;
  state_ = state;
  ++version_;
}

// The new value may have another type than the old: a float set over a vector makes GetVector
// return zero from then on.
void Material::Set(std::string_view name, Value v) {
  auto it = properties_.find(name);
  if (it == properties_.end())
    properties_.emplace(std::string(name), std::move(v));
  else
    it->second = std::move(v);
  ++version_;
}

bool Material::HasProperty(std::string_view name) const { return properties_.contains(name); }

float Material::GetFloat(std::string_view name) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return 0;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return 0;
}

Vec4 Material::GetVector(std::string_view name) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return {};
  if (auto* v = std::get_if<Vec4>(&it->second)) return *v;
  return {};
}

Color Material::GetColor(std::string_view name) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return Color::White();
  if (auto* v = std::get_if<Vec4>(&it->second)) return {v->x, v->y, v->z, v->w};
  return Color::White();
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  auto it = properties_.find(name);
  if (it == properties_.end()) return nullptr;
  if (auto* t = std::get_if<std::shared_ptr<Texture>>(&it->second)) return *t;
  return nullptr;
}

void Material::SetTextureScale(std::string_view name, Vec2 scale) {
  // Scale and offset share one vector, so the offset is read back first or it would be lost. With
  // offset (0.5, 0), setting scale (2, 2) stores (2, 2, 0.5, 0).
  Vec2 offset = GetTextureOffset(name);
  SetVector(StName(name), {scale.x, scale.y, offset.x, offset.y});
}

void Material::SetTextureOffset(std::string_view name, Vec2 offset) {
  Vec2 scale = GetTextureScale(name);
  SetVector(StName(name), {scale.x, scale.y, offset.x, offset.y});
}

Vec2 Material::GetTextureScale(std::string_view name) const {
  std::string st = StName(name);
  // GetVector gives zero for an unset name, which would shrink the texture coordinates to nothing,
  // so the unset case is told apart here.
  if (!HasProperty(st)) return {1, 1};
  Vec4 v = GetVector(st);
  return {v.x, v.y};
}

Vec2 Material::GetTextureOffset(std::string_view name) const {
  Vec4 v = GetVector(StName(name));
  return {v.z, v.w};
}

void Material::EnableKeyword(std::string_view keyword) {
  if (keywords_.emplace(keyword).second) ++version_;
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  ++version_;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }

}  // namespace Kelvarin::Engine
