#pragma once

// Shaders and materials. A shader is a GLSL file under the assets folder, found by name
// ("Unlit/Color" is shaders/Unlit/Color.glsl); one file holds both stages, split by
// `#ifdef VERTEX` / `#ifdef FRAGMENT`, and every enabled keyword becomes a `#define`.
// A material is a shader with property values by name, which the backend hands to the
// shader's uniforms of the same names.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Color.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

class Texture;

// When a material draws within a camera's frame: lower queues first. Opaque and
// alpha-tested things draw front to back by state (queue, shader, material);
// transparent ones back to front, so what lies behind shows through; overlays last.
enum class RenderQueue : int { Opaque = 2000, AlphaTest = 2450, Transparent = 3000, Overlay = 4000 };
enum class BlendMode { Off, Alpha, Additive };
enum class CullMode { Off, Back, Front };

// The pipeline a material draws with. The defaults draw solid, front faces only.
struct RenderState {
  RenderQueue queue = RenderQueue::Opaque;
  BlendMode blend = BlendMode::Off;
  CullMode cull = CullMode::Back;
  bool depthWrite = true;
  bool depthTest = true;
  constexpr bool operator==(const RenderState&) const = default;

  // Solid surfaces that may be seen from both sides (flat cut-outs, billboards).
  static constexpr RenderState AlphaTested() {
    return {RenderQueue::AlphaTest, BlendMode::Off, CullMode::Off, true, true};
  }
  // Blended over what is drawn before, without hiding what comes after.
  static constexpr RenderState Transparent() {
    return {RenderQueue::Transparent, BlendMode::Alpha, CullMode::Off, false, true};
  }
  // Drawn over everything of the camera's scene.
  static constexpr RenderState OverlayState() {
    return {RenderQueue::Overlay, BlendMode::Alpha, CullMode::Off, false, false};
  }
};

class Shader {
 public:
  Shader(std::string name, std::string source);
  const std::string& Name() const { return name_; }
  const std::string& Source() const { return source_; }
  std::uint64_t Id() const { return id_; }

 private:
  std::string name_;
  std::string source_;
  std::uint64_t id_;
};

// The common property names.
inline constexpr std::string_view kMainTex = "_MainTex";
inline constexpr std::string_view kColor = "_Color";

class Material {
 public:
  using Value = std::variant<float, Vec4, std::shared_ptr<Texture>>;

  explicit Material(std::shared_ptr<const Shader> shader = nullptr);
  // A copy has its own identity and values; changing it leaves the original alone.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  std::uint64_t Id() const { return id_; }
  std::uint64_t Version() const { return version_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::shared_ptr<const Shader>& GetShader() const { return shader_; }
  const RenderState& State() const { return state_; }
  void SetState(RenderState state);
  RenderQueue Queue() const { return state_.queue; }
  void SetShader(std::shared_ptr<const Shader> shader);

  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float v) { Set(name, v); }
  float GetFloat(std::string_view name) const;  // 0 when unset
  void SetVector(std::string_view name, Vec4 v) { Set(name, v); }
  Vec4 GetVector(std::string_view name) const;  // zero when unset
  void SetColor(std::string_view name, Color c) { Set(name, Vec4{c.r, c.g, c.b, c.a}); }
  Color GetColor(std::string_view name) const;  // white when unset
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { Set(name, std::move(t)); }
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  // Texture scale and offset go to the vector property "<name>_ST" (scale xy, offset zw).
  void SetTextureScale(std::string_view name, Vec2 scale);
  void SetTextureOffset(std::string_view name, Vec2 offset);
  Vec2 GetTextureScale(std::string_view name) const;
  Vec2 GetTextureOffset(std::string_view name) const;

  // "_Color" and "_MainTex".
  Color GetMainColor() const { return GetColor(kColor); }
  void SetMainColor(Color c) { SetColor(kColor, c); }
  std::shared_ptr<Texture> MainTexture() const { return GetTexture(kMainTex); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(kMainTex, std::move(t)); }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& Keywords() const { return keywords_; }

  const std::map<std::string, Value, std::less<>>& Properties() const { return properties_; }

 private:
  void Set(std::string_view name, Value v);

  std::string name_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
  std::shared_ptr<const Shader> shader_;
  RenderState state_;
  std::map<std::string, Value, std::less<>> properties_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace Kelvarin::Engine
