/*
 * Builds the placeholder models of units, cities, camp and boat out of coloured facets, and
 * registers them as engine templates under the names the rules give. RegisterTemplates makes the
 * meshes with Builder, and the templates share this art object and its materials, most of which
 * are created on first request. Objects made from the unit, city, boat, camp and island templates
 * carry a PieceView, whose Refresh finds the owner above it and passes the colour on as a renderer
 * tint. Vertex alpha decides which facets take that tint. Refresh also dresses a unit's symbol
 * card and army badge. The art must come from Create, which sets the engine pointer the materials
 * need.
 */
#include "render/PieceArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "model/cities/City.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "model/units/UnitAnimation.h"
#include "render/FogOfWar.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::Game {

using Engine::Vec3;

// The order of the tests decides mixed cases. Civilians and missiles go by category whatever they
// move through, then air, space and sea override the remaining categories, so a Mounted type of
// the Air dimension gets the aircraft. The combat type settles what is left.
PieceKind PieceKindOf(const UnitType& type) {
  switch (type.category) {
    case UnitCategoryEnum::Civilian: return PieceKind::Civilian;
    case UnitCategoryEnum::Missile:
    case UnitCategoryEnum::Bomb: return PieceKind::Missile;
    default: break;
  }
  if (type.dimension == UnitDimensionEnum::Air || type.dimension == UnitDimensionEnum::Space) return PieceKind::Air;
  if (type.dimension == UnitDimensionEnum::Naval) return PieceKind::Naval;
  switch (type.category) {
    case UnitCategoryEnum::Mounted:
    case UnitCategoryEnum::Armor: return PieceKind::Mounted;
    case UnitCategoryEnum::Siege: return PieceKind::Siege;
    case UnitCategoryEnum::Archery: return PieceKind::Ranged;
    default: break;
  }
  return type.combatType == UnitCombatTypeEnum::Ranged ? PieceKind::Ranged : PieceKind::LandMelee;
}

namespace {

// Vertex colours: alpha 1 keeps the colour, alpha 0 marks a part painted in the owner's
// colour (the model shader multiplies those by it).
constexpr Engine::Color kOwner{1, 1, 1, 0};
// Where a floating city's jets sit under its island (whose rim is 8.5 out, its underside
// a shallow cone down to 1.6 below the deck).
constexpr int kCityJets = 4;
// Inside the 8.5 rim, so the nozzles sit under the island and not beside it.
constexpr float kCityJetRadius = 6.5f;
// The nozzles are 1.4 high, so they reach from -2.4 up to -1.0, about where the cone's underside
// runs at this radius.
constexpr float kCityJetMouth = -2.4f;
constexpr Engine::Color kSkin{0.85f, 0.68f, 0.52f, 1};
constexpr Engine::Color kWood{0.50f, 0.34f, 0.18f, 1};
constexpr Engine::Color kMetal{0.62f, 0.64f, 0.68f, 1};
constexpr Engine::Color kDark{0.22f, 0.22f, 0.24f, 1};
constexpr Engine::Color kCloth{0.92f, 0.90f, 0.84f, 1};
constexpr Engine::Color kHorse{0.45f, 0.30f, 0.20f, 1};
// Applied to the finished vertices in Make: a standing figure is 4 units high in the builder and
// 6.8 on the map.
constexpr float kUnitScale = 1.7f;

// Faceted geometry: every face has vertices of its own, so the normals are the faces'.
class Builder {
 public:
  // The corners must run round the face in order, since it is split into a, b, c and a, c, d.
  // Reversing them turns the computed normal to the other side.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Engine::Color col) {
    const auto base = static_cast<std::uint32_t>(v_.size());
    for (Vec3 p : {a, b, c, d}) {
      v_.push_back(p);
      c_.push_back(col);
    }
    i_.insert(i_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  void Tri(Vec3 a, Vec3 b, Vec3 c, Engine::Color col) {
    const auto base = static_cast<std::uint32_t>(v_.size());
    for (Vec3 p : {a, b, c}) {
      v_.push_back(p);
      c_.push_back(col);
    }
    i_.insert(i_.end(), {base, base + 1, base + 2});
  }
  // An axis-aligned box from its lower centre.
  void Box(Vec3 foot, Vec3 size, Engine::Color col) { Frustum(foot, size.x, size.z, size.x, size.z, size.y, col); }
  // A box whose top may be narrower than its foot (hulls, roofs of towers, tents).
  void Frustum(Vec3 foot, float w0, float d0, float w1, float d1, float h, Engine::Color col) {
    // Foot and top corners run round in the same order, so corner k of one lies below corner k of
    // the other and the sides can be joined by index.
    const float x0 = w0 / 2, z0 = d0 / 2, x1 = w1 / 2, z1 = d1 / 2;
    const Vec3 b[4] = {foot + Vec3(-x0, 0, -z0), foot + Vec3(x0, 0, -z0), foot + Vec3(x0, 0, z0),
                       foot + Vec3(-x0, 0, z0)};
    const Vec3 t[4] = {foot + Vec3(-x1, h, -z1), foot + Vec3(x1, h, -z1), foot + Vec3(x1, h, z1),
                       foot + Vec3(-x1, h, z1)};
    for (int k = 0; k < 4; ++k) {
      const int n = (k + 1) % 4;
      Quad(b[k], t[k], t[n], b[n], col);
    }
    // A pyramid has no top face. Its four top corners coincide, so one triangle of each side has
    // no area and the other makes the slope. Top and bottom list their corners in opposite
    // directions because they face opposite ways.
    if (w1 > 0 || d1 > 0) Quad(t[0], t[3], t[2], t[1], col);
    Quad(b[0], b[1], b[2], b[3], col);
  }
  // A four-sided pyramid roof.
  void Pyramid(Vec3 foot, float w, float d, float h, Engine::Color col) { Frustum(foot, w, d, 0, 0, h, col); }
  // A lying box along z, for bodies, barrels and hulls, from its centre.
  void Bar(Vec3 centre, Vec3 size, Engine::Color col) { Box(centre - Vec3(0, size.y / 2, 0), size, col); }
  // An n-sided dome or disc: rings from the foot up, as a half sphere when `dome`.
  void Dome(Vec3 foot, float r, float h, int sides, int rings, Engine::Color col) {
    for (int ring = 0; ring < rings; ++ring) {
      // The angle climbs from 0 at the foot to a quarter turn at the crown. With two rings the
      // radii are r, 0.71 r and 0, at heights 0, 0.71 h and h. There is no floor, so the dome is
      // open below. Multiplying by the float before dividing keeps the integer counts from
      // rounding to zero.
      const float a0 = 1.5707963f * ring / rings, a1 = 1.5707963f * (ring + 1) / rings;
      const float r0 = r * std::cos(a0), r1 = r * std::cos(a1), y0 = h * std::sin(a0), y1 = h * std::sin(a1);
      for (int s = 0; s < sides; ++s) {
        const float b0 = 6.2831853f * s / sides, b1 = 6.2831853f * (s + 1) / sides;
        const Vec3 p00 = foot + Vec3(std::sin(b0) * r0, y0, std::cos(b0) * r0);
        const Vec3 p01 = foot + Vec3(std::sin(b1) * r0, y0, std::cos(b1) * r0);
        const Vec3 p10 = foot + Vec3(std::sin(b0) * r1, y1, std::cos(b0) * r1);
        const Vec3 p11 = foot + Vec3(std::sin(b1) * r1, y1, std::cos(b1) * r1);
        Quad(p00, p10, p11, p01, col);
      }
    }
  }
  // A flat n-sided slab (the floating island's platform).
  void Slab(Vec3 foot, float r, float h, int sides, Engine::Color top, Engine::Color side) {
    // Here foot is the lower edge of the rim: the deck lies h above it and the underside runs to a
    // point h below. The island uses foot -0.8 and h 0.8, giving a deck at 0 and a tip at -1.6.
    for (int s = 0; s < sides; ++s) {
      const float b0 = 6.2831853f * s / sides, b1 = 6.2831853f * (s + 1) / sides;
      const Vec3 o0(std::sin(b0) * r, 0, std::cos(b0) * r), o1(std::sin(b1) * r, 0, std::cos(b1) * r);
      Tri(foot + Vec3(0, h, 0), foot + o1 + Vec3(0, h, 0), foot + o0 + Vec3(0, h, 0), top);
      Quad(foot + o0, foot + o0 + Vec3(0, h, 0), foot + o1 + Vec3(0, h, 0), foot + o1, side);
      Tri(foot - Vec3(0, h, 0), foot + o0, foot + o1, side);
    }
  }
  // A figure standing at `foot`: legs, body in the owner's colour, head.
  void Figure(Vec3 foot, float s, Engine::Color body = kOwner) {
    // At s = 1 the legs reach 1.4, the body 3.2 and the head 4.0. Each part starts where the one
    // below ends, so a changed height must be carried upwards.
    Box(foot + Vec3(-0.35f * s, 0, 0), {0.5f * s, 1.4f * s, 0.6f * s}, kDark);
    Box(foot + Vec3(0.35f * s, 0, 0), {0.5f * s, 1.4f * s, 0.6f * s}, kDark);
    Box(foot + Vec3(0, 1.4f * s, 0), {1.5f * s, 1.8f * s, 0.9f * s}, body);
    Box(foot + Vec3(0, 3.2f * s, 0), {0.8f * s, 0.8f * s, 0.8f * s}, kSkin);
  }

  // Hands over the builder's arrays by moving them, so one Builder gives one mesh. The normals
  // come last because they are worked out from the vertices and indices.
  std::shared_ptr<Engine::Mesh> Make(const std::string& name, float scale = 1) {
    auto mesh = std::make_shared<Engine::Mesh>(name);
    for (Vec3& p : v_) p = p * scale;
    mesh->SetVertices(std::move(v_));
    mesh->SetColors(std::move(c_));
    mesh->SetIndices(std::move(i_));
    mesh->RecalculateNormals();
    return mesh;
  }

 private:
  // Positions and colours run in parallel, one colour per vertex, and the indices count into both.
  std::vector<Vec3> v_;
  std::vector<Engine::Color> c_;
  std::vector<std::uint32_t> i_;
};

// Layouts of city buildings come from the stage, never from the game's random stream.
float Jitter(std::uint32_t& state) {
  // Unsigned overflow is wanted here: it wraps the state. The result uses bits 8 to 23, as the
  // lowest bits of such a generator repeat quickly, and covers 0 to 1 with both ends included.
  state = state * 1664525u + 1013904223u;
  return static_cast<float>((state >> 8) & 0xffff) / 65535.0f;
}

// Packs red into the top byte and alpha into the lowest, rounding to the nearest step: 0.5 becomes
// 128. Refresh compares these values, so a change too small to alter a byte does not count as a
// new colour.
std::uint32_t Pack(Engine::Color c) {
  auto b = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

Engine::Color ToEngine(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Symbol pictures: a light card with a dark rim and a dark mark per symbol, all on one
// sheet so that every card shares one material; the card's tint gives the owner's
// symbol colour.
constexpr int kSymbolPictures = 8;
constexpr int kSymbolSize = 32;
// Each picture repeats its edge one texel around it, so smooth filtering at a card's
// edge reads what the picture alone, clamped, would.
constexpr int kSymbolCell = kSymbolSize + 2;

// Symbols beyond the eighth reuse the pictures from the start: number 9 shows picture 1.
int SymbolPictureOf(UnitSymbolEnum symbol) { return static_cast<int>(symbol) % kSymbolPictures; }

Engine::Color SymbolTexel(int symbol, int x, int y) {
  constexpr int n = kSymbolSize;
  // Measures from the texel's centre on a scale of -1 to 1, so column 0 is at about -0.97 and
  // column 31 at 0.97, and the marks come out symmetrical.
  const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
  const bool rim = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
  bool mark = false;
  switch (symbol) {
    case 0: mark = std::abs(u) < 0.15f || std::abs(v) < 0.15f; break;                  // cross
    case 1: mark = std::abs(u - v) < 0.2f || std::abs(u + v) < 0.2f; break;            // saltire
    case 2: mark = u * u + v * v < 0.3f; break;                                        // disc
    // The half width shrinks from 0.66 at v = -0.6 to nothing at v = 0.5, so the point is at the
    // high end of v.
    case 3: mark = v < 0.5f && v > -0.6f && std::abs(u) < (0.5f - v) * 0.6f; break;    // triangle
    case 4: mark = std::abs(u) + std::abs(v) < 0.6f; break;                            // diamond
    case 5: mark = std::abs(v) < 0.2f && std::abs(u) < 0.7f; break;                    // bar
    // Works on the squared distance, between 0.25 and 0.45, which is a band from radius 0.5 to
    // about 0.67.
    case 6: mark = std::abs(u * u + v * v - 0.35f) < 0.1f; break;                      // ring
    default: mark = std::abs(u) < 0.5f && std::abs(v) < 0.5f && std::abs(u) > 0.25f; break;  // pillars
  }
  return rim || mark ? Engine::Color{0.1f, 0.1f, 0.1f, 1} : Engine::Color::White();
}

std::shared_ptr<Engine::Texture> SymbolSheet() {
  auto t = std::make_shared<Engine::Texture>(kSymbolCell * kSymbolPictures, kSymbolCell);
  t->SetName("UnitSymbols");
  t->SetWrap(Engine::WrapMode::Clamp);
  // The pictures lie in a row, 34 texels apart. Shifting by one and clamping makes columns 0 and 1
  // of a cell both read picture column 0, and columns 32 and 33 both read 31. SymbolCardMesh
  // relies on this layout for its texture coordinates.
  for (int k = 0; k < kSymbolPictures; ++k)
    for (int y = 0; y < kSymbolCell; ++y)
      for (int x = 0; x < kSymbolCell; ++x)
        t->SetPixel(k * kSymbolCell + x, y,
                    SymbolTexel(k, std::clamp(x - 1, 0, kSymbolSize - 1), std::clamp(y - 1, 0, kSymbolSize - 1)));
  t->Apply();
  return t;
}

// Army badges: gold with two or three dark pips.
std::shared_ptr<Engine::Texture> ArmyPicture(int size) {
  constexpr int n = 32;
  auto t = std::make_shared<Engine::Texture>(n, n);
  t->SetName("ArmyBadge" + std::to_string(size));
  t->SetWrap(Engine::WrapMode::Clamp);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
      bool pip = false;
      for (int k = 0; k < size; ++k) {
        // Spaces the pips evenly: at 1/3 and 2/3 for two, at 1/4, 1/2 and 3/4 for three. Their
        // radius is about 0.11, so even three do not touch.
        const float cx = (k + 1.0f) / (size + 1.0f);
        pip = pip || (u - cx) * (u - cx) + (v - 0.5f) * (v - 0.5f) < 0.012f;
      }
      const bool rim = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
      t->SetPixel(x, y, rim || pip ? Engine::Color{0.15f, 0.1f, 0.05f, 1} : Engine::Color{0.95f, 0.78f, 0.2f, 1});
    }
  t->Apply();
  return t;
}

// Wall colours per era, from mud brick to glass.
Engine::Color EraWalls(int era) {
  // The first two eras share a colour. An era outside the table takes the nearest end.
  static constexpr Engine::Color walls[] = {
      {0.72f, 0.58f, 0.40f, 1}, {0.72f, 0.58f, 0.40f, 1}, {0.90f, 0.88f, 0.80f, 1}, {0.60f, 0.60f, 0.58f, 1},
      {0.86f, 0.76f, 0.60f, 1}, {0.62f, 0.32f, 0.24f, 1}, {0.58f, 0.66f, 0.74f, 1}, {0.82f, 0.90f, 0.96f, 1}};
  return walls[std::clamp(era, 0, 7)];
}

}  // namespace

// Forward is +z, as the lance and the gun barrel show. Parts in kOwner take the player's colour.
// Each call builds a new mesh, so callers should keep the result, as RegisterTemplates does per
// kind.
std::shared_ptr<Engine::Mesh> PieceArt::UnitMesh(PieceKind kind) {
  Builder b;
  switch (kind) {
    case PieceKind::LandMelee:
      b.Figure({0, 0, 0}, 1);
      b.Box({1.1f, 0.8f, 0.5f}, {0.3f, 2.2f, 1.6f}, kOwner);   // shield
      b.Box({-1.1f, 1.5f, 0}, {0.2f, 3.6f, 0.2f}, kMetal);     // sword
      break;
    case PieceKind::Ranged:
      b.Figure({0, 0, 0}, 1);
      b.Box({-1.1f, 0.6f, 0.3f}, {0.2f, 4.0f, 0.2f}, kWood);   // bow
      b.Box({-1.1f, 4.4f, 0.0f}, {0.2f, 0.2f, 0.8f}, kWood);
      b.Box({-1.1f, 0.4f, 0.0f}, {0.2f, 0.2f, 0.8f}, kWood);
      b.Box({0, 1.8f, -0.7f}, {0.6f, 1.6f, 0.5f}, kWood);      // quiver
      break;
    case PieceKind::Mounted:
      b.Bar({0, 2.2f, 0}, {1.6f, 1.6f, 4.2f}, kHorse);         // horse
      b.Box({0, 2.4f, 2.2f}, {0.9f, 1.8f, 1.2f}, kHorse);      // neck and head
      for (float x : {-0.5f, 0.5f})
        for (float z : {-1.5f, 1.5f}) b.Box({x, 0, z}, {0.4f, 1.4f, 0.4f}, kDark);
      // The rider's feet start at 2.6 while the horse's back is at 3.0, so the legs sink in and
      // the figure seems to sit.
      b.Figure({0, 2.6f, -0.3f}, 0.8f);                         // rider
      b.Box({0.9f, 3.0f, 0.6f}, {0.2f, 0.2f, 3.6f}, kMetal);   // lance
      break;
    case PieceKind::Siege:
      b.Box({0, 0.8f, 0}, {2.6f, 1.2f, 4.0f}, kWood);          // carriage
      b.Box({0, 2.0f, -0.2f}, {1.8f, 1.0f, 2.2f}, kOwner);
      // Runs from z 0.4 to 4.0, its rear end buried in the housing, which reaches to 0.9.
      b.Bar({0, 2.6f, 2.2f}, {0.7f, 0.7f, 3.6f}, kDark);       // barrel
      for (float x : {-1.5f, 1.5f})
        for (float z : {-1.3f, 1.3f}) b.Box({x, 0, z}, {0.4f, 1.6f, 1.6f}, kDark);  // wheels
      break;
    case PieceKind::Naval:
      // Wider at the deck than at the keel. The deck is at 1.8, where the stern castle and mast
      // begin.
      b.Frustum({0, 0, 0}, 1.6f, 5.0f, 3.0f, 8.0f, 1.8f, kWood);  // hull
      b.Box({0, 1.8f, -2.8f}, {2.4f, 1.2f, 1.8f}, kWood);         // stern castle
      b.Box({0, 1.8f, 0.5f}, {0.3f, 6.0f, 0.3f}, kWood);          // mast
      b.Box({0, 3.6f, 0.5f}, {3.6f, 3.4f, 0.15f}, kOwner);        // sail
      break;
    case PieceKind::Air:
      b.Bar({0, 3.0f, 0}, {1.2f, 1.2f, 6.0f}, kMetal);           // fuselage
      b.Box({0, 2.8f, 0.4f}, {7.0f, 0.25f, 1.8f}, kOwner);       // wings
      b.Box({0, 2.8f, -2.6f}, {3.0f, 0.2f, 0.9f}, kOwner);       // tail plane
      b.Box({0, 3.0f, -2.6f}, {0.2f, 1.6f, 0.9f}, kOwner);       // fin
      // Reaches 2.4, exactly the underside of the fuselage, which is 1.2 thick around height 3.0.
      b.Box({0, 0, 0}, {0.3f, 2.4f, 0.3f}, kDark);               // stand
      break;
    case PieceKind::Missile:
      b.Box({0, 0, 0}, {0.4f, 0.4f, 0.4f}, kDark);
      b.Box({0, 0.4f, 0}, {1.0f, 5.0f, 1.0f}, kCloth);           // body
      b.Pyramid({0, 5.4f, 0}, 1.0f, 1.0f, 1.6f, kOwner);         // nose
      // This thin box and the next cross through the body, so two boxes show as four fins.
      b.Box({0, 0.4f, 0}, {2.4f, 1.2f, 0.15f}, kOwner);          // fins
      b.Box({0, 0.4f, 0}, {0.15f, 1.2f, 2.4f}, kOwner);
      break;
    case PieceKind::Civilian:
      // The body is cloth here, so the hat and the cart's load are what show the owner.
      b.Figure({-0.6f, 0, 0}, 0.9f, kCloth);
      b.Box({-0.6f, 2.9f, 0}, {1.2f, 0.3f, 1.2f}, kOwner);       // hat
      b.Box({1.4f, 0.5f, 0}, {1.6f, 1.2f, 2.2f}, kWood);         // hand cart
      b.Box({1.4f, 1.7f, 0}, {1.2f, 0.8f, 1.6f}, kOwner);        // its load
      b.Box({1.4f, 0, -0.7f}, {1.8f, 0.8f, 0.3f}, kDark);        // wheels
      break;
  }
  // Models stand about as tall as a third of a cell; the card floats well above them.
  return b.Make("Unit Model", kUnitScale);
}

// The layout depends on era and stage alone, so the same pair gives the same town. The Jitter
// calls share one running state: adding, removing or reordering one shifts the buildings that
// follow.
std::shared_ptr<Engine::Mesh> PieceArt::CityMesh(int era, int stage) {
  Builder b;
  std::uint32_t seed = static_cast<std::uint32_t>(era * 31 + stage * 7 + 1);
  const Engine::Color walls = EraWalls(era);
  // Stages 0 to 5 give 1, 3, 5, 7, 9 and 11 buildings; later stages add no more.
  const int houses = 1 + 2 * std::clamp(stage, 0, 5);
  const float baseHeight = 2.0f + 0.5f * static_cast<float>(era);
  const bool flatRoofs = era >= 5;
  for (int h = 0; h < houses; ++h) {
    // The first building stands in the middle, the others on rings around it.
    const float ring = h == 0 ? 0.0f : h <= 6 ? 3.2f : 5.6f;
    // Up to six buildings share a turn, each nudged by at most one radian; stage 1 sets its two
    // outer ones about opposite each other. The h == 0 term keeps the divisor at 1 for a lone
    // building: zero over zero would put NaN in its position even though its ring is 0.
    const float angle = 6.2831853f * static_cast<float>(h) / std::min(houses - 1 + (h == 0), 6) + Jitter(seed);
    const Vec3 foot(std::sin(angle) * ring, 0, std::cos(angle) * ring);
    const float w = 1.8f + Jitter(seed) * 0.8f;
    // The middle building is twice as tall as the lowest possible neighbour. Flat roofed towns
    // also grow upwards with the stage: era 5 at stage 3 gives 4.5 * 1.6 * 1.9, about 13.7, before
    // the final scale of 1.6.
    const float height = baseHeight * (h == 0 ? 1.6f : 0.8f + Jitter(seed) * 0.6f) * (flatRoofs ? 1.0f + stage * 0.3f : 1);
    b.Box(foot, {w, height, w}, walls);
    if (flatRoofs)
      b.Box(foot + Vec3(0, height, 0), {w * 0.7f, 0.3f, w * 0.7f}, kOwner);
    else
      b.Pyramid(foot + Vec3(0, height, 0), w + 0.3f, w + 0.3f, 1.0f + 0.2f * static_cast<float>(era), kOwner);
  }
  // Walled towns from the middle ages to the age of gunpowder.
  if (era >= 3 && era <= 4 && stage >= 1) {
    // The ring of towers moves out at stage 3, ahead of the houses at radius 5.6 that first appear
    // at stage 4.
    const float r = stage >= 3 ? 7.2f : 5.0f;
    for (int s = 0; s < 8; ++s) {
      const float a = 6.2831853f * s / 8;
      // Takes the stone of era 3 in both walled eras, so the towers stand out from the houses of
      // era 4.
      b.Box({std::sin(a) * r, 0, std::cos(a) * r}, {1.2f, 1.8f, 1.2f}, EraWalls(3));
    }
  }
  // Smoke stacks in the industrial age, a dome over the future city's heart.
  if (era == 5)
    b.Box({1.2f, 0, -1.2f}, {0.6f, baseHeight * 2.5f, 0.6f}, kDark);
  if (era >= 7) b.Dome({0, baseHeight * 1.6f, 0}, 1.6f, 1.4f, 8, 2, kOwner);
  return b.Make("City Model", 1.6f);
}

// Built on the first request and then shared by the streams, so a change to it shows on all of
// them.
std::shared_ptr<Engine::Material> PieceArt::JetMaterial() {
  if (!jet_) {
    // A soft round spot, white, its alpha falling to the rim; the particles tint it.
    constexpr int n = 32;
    auto spot = std::make_shared<Engine::Texture>(n, n);
    spot->SetName("JetSpot");
    spot->SetWrap(Engine::WrapMode::Clamp);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
        // The distance passes 1 towards the corners, and the clamp keeps the alpha there at 0
        // instead of letting the square bring it back up.
        const float a = std::clamp(1 - std::sqrt(u * u + v * v), 0.0f, 1.0f);
        spot->SetPixel(x, y, {1, 1, 1, a * a});
      }
    spot->Apply();
    jet_ = engine_->GetGraphics().CreateMaterial("Unlit/Texture");
    jet_->SetName("CityJetStream");
    jet_->SetState(Engine::RenderState::Transparent());
    jet_->SetMainTexture(spot);
  }
  return jet_;
}

// A square of 6 by 6 standing on its origin and centred across it. The corners go bottom left,
// bottom right, top left, top right; SymbolCardMesh replaces the texture coordinates and must keep
// that order.
std::shared_ptr<Engine::Mesh> PieceArt::CardMesh() {
  auto mesh = std::make_shared<Engine::Mesh>("Map Card");
  mesh->SetVertices({{-3, 0, 0}, {3, 0, 0}, {-3, 6, 0}, {3, 6, 0}});
  mesh->SetIndices({0, 2, 1, 2, 3, 1});
  mesh->SetUv(0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  mesh->SetNormals({Vec3::Up(), Vec3::Up(), Vec3::Up(), Vec3::Up()});
  return mesh;
}

// The cards are static, so they are shared by all PieceArt objects and last until the program
// ends. Symbols that fall on the same picture get the same mesh, which must not be edited for one
// unit.
std::shared_ptr<Engine::Mesh> PieceArt::SymbolCardMesh(UnitSymbolEnum symbol) {
  static std::shared_ptr<Engine::Mesh> cards[kSymbolPictures];
  std::shared_ptr<Engine::Mesh>& card = cards[SymbolPictureOf(symbol)];
  if (!card) {
    card = CardMesh();
    constexpr float w = kSymbolCell * kSymbolPictures;
    // Skips the repeated edge texel: picture 3 starts at texel 103 of 272 and ends at 135, so a
    // card shows the 32 texels of its own picture.
    const float u0 = static_cast<float>(SymbolPictureOf(symbol) * kSymbolCell + 1) / w;
    const float u1 = u0 + kSymbolSize / w;
    constexpr float v0 = 1.0f / kSymbolCell, v1 = (1.0f + kSymbolSize) / kSymbolCell;
    card->SetUv(0, {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}});
  }
  return card;
}

// Keeps a plain pointer to the engine, which must therefore outlive the art's use. The shield
// material is made at once, while the model, symbol, army and jet materials wait for their first
// use.
std::shared_ptr<PieceArt> PieceArt::Create(Engine::Engine& engine) {
  auto art = std::make_shared<PieceArt>();
  art->engine_ = &engine;
  art->shield_ = engine.GetGraphics().CreateMaterial("Unlit/Color");
  art->shield_->SetName("CityShield");
  art->shield_->SetState(Engine::RenderState::Transparent());
  art->shield_->SetMainColor({0.45f, 0.75f, 1.0f, 0.35f});
  return art;
}

// One material serves the pieces of every owner, since the colour sits in each renderer's tint.
// Setting a player's colour on the material itself would recolour everybody's pieces.
std::shared_ptr<Engine::Material> PieceArt::ModelMaterial() {
  if (!model_) {
    model_ = engine_->GetGraphics().CreateMaterial("Game/Model");
    model_->SetName("Piece");
  }
  return model_;
}

std::shared_ptr<Engine::Material> PieceArt::SymbolMaterial() {
  if (!symbols_) {
    symbols_ = engine_->GetGraphics().CreateMaterial("Unlit/Texture");
    symbols_->SetName("UnitSymbol");
    symbols_->SetState(Engine::RenderState::AlphaTested());
    symbols_->SetMainTexture(SymbolSheet());
  }
  return symbols_;
}

std::shared_ptr<Engine::Material> PieceArt::ArmyMaterial(int size) {
  // Clamped before the lookup, so the map holds at most the keys 2 and 3, and a larger army shows
  // three pips.
  size = std::clamp(size, 2, 3);
  auto& m = armies_[size];
  if (!m) {
    m = engine_->GetGraphics().CreateMaterial("Unlit/Texture");
    m->SetName(size == 2 ? "Army2" : "Army3");
    m->SetState(Engine::RenderState::AlphaTested());
    m->SetMainTexture(ArmyPicture(size));
  }
  return m;
}

// The art must be owned by a shared_ptr, or shared_from_this throws. The first registration of a
// name wins: names already known to the engine are left alone, as are later records that repeat a
// path, and empty names are skipped.
void PieceArt::RegisterTemplates(Engine::Engine& engine, const GameData& rules, const std::string& barbarianCamp) {
  std::shared_ptr<PieceArt> self = shared_from_this();
  auto model = [&](const std::string& name, std::shared_ptr<Engine::Mesh> mesh) {
    if (name.empty() || engine.HasTemplate(name)) return;
    // The template holds its own references to the art and mesh, so both live as long as the
    // template does, whatever the caller lets go.
    engine.RegisterTemplate(name, [self, mesh](Engine::Object& root) {
      root.AddComponent<Engine::MeshFilter>().SetSharedMesh(mesh);
      root.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(self->ModelMaterial());
      root.AddComponent<PieceView>().art = self;
    });
  };
  // Unit models also carry the unit's state machine, clips and sound source.
  auto unitModel = [&](const std::string& name, std::shared_ptr<Engine::Mesh> mesh) {
    if (name.empty() || engine.HasTemplate(name)) return;
    engine.RegisterTemplate(name, [self, mesh](Engine::Object& root) {
      root.AddComponent<Engine::MeshFilter>().SetSharedMesh(mesh);
      root.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(self->ModelMaterial());
      root.AddComponent<PieceView>().art = self;
      AddUnitAnimations(root);
    });
  };
  // Types of the same kind share one mesh, built when the first of them comes up.
  std::map<PieceKind, std::shared_ptr<Engine::Mesh>> units;
  for (const UnitType& type : rules.unitTypes) {
    auto& mesh = units[PieceKindOf(type)];
    if (!mesh) mesh = UnitMesh(PieceKindOf(type));
    unitModel(type.modelFile, mesh);
    unitModel(type.modelFileTextured, mesh);
  }
  {
    // A smaller hull than the naval unit's, at the same scale, with the sail carrying the owner's
    // colour.
    Builder b;
    b.Frustum({0, 0, 0}, 1.4f, 4.0f, 2.6f, 6.0f, 1.4f, kWood);
    b.Box({0, 1.4f, 0.4f}, {0.25f, 4.0f, 0.25f}, kWood);
    b.Box({0, 2.4f, 0.4f}, {2.6f, 2.4f, 0.15f}, kOwner);
    model(rules.embarkedBoatModel, b.Make("Embarked Boat", kUnitScale));
  }
  // The look follows the record's own era value and not its place in the list, while the stage is
  // the place within citySizes.
  for (std::size_t e = 0; e < rules.eras.size(); ++e) {
    const Era& era = rules.eras[e];
    for (std::size_t s = 0; s < era.citySizes.size(); ++s)
      model(era.citySizes[s].modelFile, CityMesh(static_cast<int>(era.era), static_cast<int>(s)));
  }
  {
    Builder b;
    // Three tents a third of a turn apart around a pole whose flag shows the owner. The camp is
    // built at scale 1, without the unit scale.
    for (int k = 0; k < 3; ++k) {
      const float a = 6.2831853f * k / 3;
      b.Pyramid({std::sin(a) * 2.6f, 0, std::cos(a) * 2.6f}, 2.6f, 2.6f, 2.6f, kCloth);
    }
    b.Box({0, 0, 0}, {0.3f, 4.0f, 0.3f}, kWood);
    b.Box({0.7f, 3.0f, 0}, {1.2f, 0.8f, 0.1f}, kOwner);
    model(barbarianCamp, b.Make("Barbarian Camp"));
  }
  {
    Builder b;
    // Starting 0.8 down puts the deck at height 0, so what stands at the object's origin height
    // stands on it.
    b.Slab({0, -0.8f, 0}, 8.5f, 0.8f, 6, {0.55f, 0.58f, 0.62f, 1}, {0.35f, 0.38f, 0.44f, 1});
    model(rules.floatingCityModel, b.Make("Floating Island"));
  }
  // The jets that hold a floating city up: nozzles under the island's rim, each blowing
  // a hot stream straight down to the sea, seen past the rim. The building names the model.
  for (const BuildingType& building : rules.buildingTypes) {
    if (building.type != BuildingTypeEnum::CityJet) continue;
    const std::string& name = building.modelFile;
    // Tested before the nozzles are built, so a second record with the same model name costs
    // nothing.
    if (name.empty() || engine.HasTemplate(name)) continue;
    Builder b;
    for (int k = 0; k < kCityJets; ++k) {
      const float a = 6.2831853f * k / kCityJets;
      // The wide end is at the bottom, so the nozzle opens towards the sea.
      b.Frustum({std::sin(a) * kCityJetRadius, kCityJetMouth, std::cos(a) * kCityJetRadius}, 1.3f, 1.3f, 0.7f, 0.7f,
                1.4f, kMetal);
    }
    std::shared_ptr<Engine::Mesh> nozzles = b.Make("City Jet");
    // No PieceView is added: the nozzles are plain metal without a part in the owner's colour.
    engine.RegisterTemplate(name, [self, nozzles](Engine::Object& root) {
      root.AddComponent<Engine::MeshFilter>().SetSharedMesh(nozzles);
      root.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(self->ModelMaterial());
      for (int k = 0; k < kCityJets; ++k) {
        // The same angle, radius and height as in the nozzle loop above, so each stream starts at
        // a mouth. Change both places together.
        const float a = 6.2831853f * k / kCityJets;
        Engine::Object& jet = root.GetEngine().CreateObject("Jet", &root);
        jet.GetTransform().SetLocalPosition({std::sin(a) * kCityJetRadius, kCityJetMouth, std::cos(a) * kCityJetRadius});
        // Upside down, so the stream leaves along the nozzle's axis towards the sea.
        jet.GetTransform().SetLocalRotation(Engine::Quat::AxisAngle(Vec3::Right(), 180));
        Engine::ParticleSystem& stream = jet.AddComponent<Engine::ParticleSystem>();
        stream.material = self->JetMaterial();
        // At speed 7 for 0.7 seconds a particle travels about 4.9 units while it shrinks and
        // fades. A rate of 50 a second keeps about 35 of them alive per jet.
        stream.settings = {.duration = 1, .loop = true, .startLifetime = 0.7f, .startSize = 1.8f, .endSize = 0.6f,
                           .startSpeed = 7, .startColor = {0.55f, 0.85f, 1.0f, 0.9f}, .endAlpha = 0.3f, .rate = 50,
                           .spread = 0.12f};
        stream.Play();
      }
    });
  }
  if (!rules.cityShield.empty() && !engine.HasTemplate(rules.cityShield)) {
    Builder b;
    // White vertices leave the colour to the shield material. The dome has no PieceView, so it
    // looks the same for every player.
    b.Dome({0, 0, 0}, 8.0f, 6.0f, 12, 4, Engine::Color::White());
    std::shared_ptr<Engine::Mesh> dome = b.Make("City Shield");
    engine.RegisterTemplate(rules.cityShield, [self, dome](Engine::Object& root) {
      root.AddComponent<Engine::MeshFilter>().SetSharedMesh(dome);
      root.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(self->ShieldMaterial());
    });
  }
}

// ---- the view ----

void PieceView::DressCard(Engine::Object& card, const std::shared_ptr<Engine::Mesh>& mesh,
                          const std::shared_ptr<Engine::Material>& material, Engine::Color tint) {
  // Reuses the card's mesh filter and renderer when it has them, so dressing a card again replaces
  // its look without piling up components.
  Engine::MeshFilter* f = card.GetComponent<Engine::MeshFilter>();
  if (!f) f = &card.AddComponent<Engine::MeshFilter>();
  if (f->SharedMesh() != mesh) f->SetSharedMesh(mesh);
  Engine::MeshRenderer* r = card.GetComponent<Engine::MeshRenderer>();
  if (!r) r = &card.AddComponent<Engine::MeshRenderer>();
  r->SetSharedMaterial(material);
  r->tint = tint;
}

// Compares with what it last applied, so repeated calls do little work. It gives up without art or
// an owner, leaving the remembered state alone for a later call to pick up.
void PieceView::Refresh() {
  if (!art) return;
  Engine::Object& self = GetObject();
  const Unit* unit = self.GetComponentInParent<Unit>();
  // The unit is asked first, so a model under both a unit and a city takes the unit's owner.
  const City* city = unit ? nullptr : self.GetComponentInParent<City>();
  const Player* owner = unit ? unit->player : city ? city->player : nullptr;
  if (!owner) return;
  const std::uint32_t colour = Pack(ToEngine(owner->color));
  // Catches both a change of owner, such as a captured city, and a player whose colour is edited
  // while the owner stays the same.
  if (owner != owner_ || colour != colour_) {
    owner_ = owner;
    colour_ = colour;
    // The symbol card may be tinted from the owner too, so it has to be dressed again.
    cardDressed_ = false;
    if (auto* r = self.GetComponent<Engine::MeshRenderer>()) {
      r->SetSharedMaterial(art->ModelMaterial());
      r->tint = ToEngine(owner->color);
    }
  }
  // The unit's own model dresses its cards; a boat under it leaves them to it.
  if (!unit || self.GetComponent<Unit>() != unit || !unit->type) return;
  // The cards float over the fog's cloud: on a cell the user has not seen they would
  // give the unit away, where the model itself stays under the cloud.
  const bool seen = Hex::UserHasSeen(unit->Location());
  // Switches a card only when its state differs. This runs on each call that gets here, since what
  // the user has seen can change while owner and army size do not.
  for (Engine::Object* card : {unit->unitSymbolObject.Get(), unit->armySymbolObject.Get()})
    if (card && card->ActiveSelf() != seen) card->SetActive(seen);
  if (!cardDressed_)
    if (Engine::Object* card = unit->unitSymbolObject.Get()) {
      Engine::Color tint = ToEngine(owner->color);
      // The owner's own colour for this symbol wins; without an entry the card keeps the player's
      // colour.
      if (auto found = owner->unitSymbols.find(unit->type->symbol); found != owner->unitSymbols.end())
        tint = ToEngine(found->second.color);
      DressCard(*card, PieceArt::SymbolCardMesh(unit->type->symbol), art->SymbolMaterial(), tint);
      // Set only once a card was there to dress, so a card that appears later is still picked up.
      cardDressed_ = true;
    }
  // A single unit counts as 0 and anything above three as 3, so growing from 3 to 4 does not
  // redress the badge.
  const int army = unit->armySize >= 2 ? std::min(unit->armySize, 3) : 0;
  if (army != armySize_)
    if (Engine::Object* badge = unit->armySymbolObject.Get()) {
      // One quad shared by the badges of all units; two and three pips differ by material alone.
      static const std::shared_ptr<Engine::Mesh> quad = PieceArt::CardMesh();
      DressCard(*badge, quad, art->ArmyMaterial(army), Engine::Color::White());
      armySize_ = army;
    }
}

}  // namespace Kelvarin::Game
