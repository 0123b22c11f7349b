#pragma once
// Placeholder art for the pieces on the map, made in code when the drawing starts: a
// low-poly model per kind of unit (parts painted in the owner's colour), the boat shown
// under a land unit at sea, city models per era and size stage, the barbarian camp, the
// floating island, the city shield and the floating city's jets (nozzles blowing
// particles), and the pictures of the unit symbol cards and army badges. Registered as
// the templates the rules catalogue names, so every unit and city the world places is
// drawn from the moment it exists; headless, nothing registers them and pieces stay
// plain objects.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Engine {
class Engine;
class Material;
class Mesh;
class Texture;
class Object;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Game {

class GameData;
class Player;
struct UnitType;

// What a unit's placeholder model shows it to be.
enum class PieceKind { LandMelee, Ranged, Mounted, Siege, Naval, Air, Missile, Civilian };
PieceKind PieceKindOf(const UnitType& type);

class PieceArt : public std::enable_shared_from_this<PieceArt> {
 public:
  // Needs the engine's assets (the shaders).
  static std::shared_ptr<PieceArt> Create(Engine::Engine& engine);
  // Registers the templates the catalogue names (unit models, boat, city stages,
  // floating island, shield, jets) and the barbarian camp; a name already registered is left
  // alone.
  void RegisterTemplates(Engine::Engine& engine, const GameData& rules,
                         const std::string& barbarianCamp = "Cities/BarbarianCamp");

  static std::shared_ptr<Engine::Mesh> UnitMesh(PieceKind kind);
  static std::shared_ptr<Engine::Mesh> CityMesh(int eraIndex, int stage);
  // The card the symbol and the army badge are drawn on: 6 x 6, standing on its lower edge.
  static std::shared_ptr<Engine::Mesh> CardMesh();
  // The symbol card of one symbol: the card quad showing that symbol's picture in the
  // symbols' sheet.
  static std::shared_ptr<Engine::Mesh> SymbolCardMesh(UnitSymbolEnum symbol);

  // Shared by every model of every owner, so that all of them can be drawn together:
  // a model's renderer carries its owner's colour as its tint.
  std::shared_ptr<Engine::Material> ModelMaterial();
  // Shared by every symbol card: the sheet of all symbols, tinted per card.
  std::shared_ptr<Engine::Material> SymbolMaterial();
  std::shared_ptr<Engine::Material> ArmyMaterial(int size);
  const std::shared_ptr<Engine::Material>& ShieldMaterial() const { return shield_; }
  // The floating city's jet streams: a soft spot, tinted per particle.
  std::shared_ptr<Engine::Material> JetMaterial();

 private:
  Engine::Engine* engine_ = nullptr;
  std::shared_ptr<Engine::Material> shield_;
  std::shared_ptr<Engine::Material> jet_;
  std::shared_ptr<Engine::Material> model_;
  std::shared_ptr<Engine::Material> symbols_;
  std::map<int, std::shared_ptr<Engine::Material>> armies_;
};

// On the root of every placeholder model: tints it in its owner's colour, and for a
// unit gives the symbol card and the army badge (children of the unit's main object)
// their quad and picture. It looks again each drawn frame, so a captured city, a new
// badge or a new owner colour show at once.
class PieceView : public Engine::Component {
 public:
  std::shared_ptr<PieceArt> art;

 protected:
  void OnStart() override { Refresh(); }
  void OnBeforeDraw() override { Refresh(); }

 private:
  void Refresh();
  static void DressCard(Engine::Object& card, const std::shared_ptr<Engine::Mesh>& mesh,
                        const std::shared_ptr<Engine::Material>& material, Engine::Color tint);
  const Player* owner_ = nullptr;
  std::uint32_t colour_ = 0;
  int armySize_ = 0;
  bool cardDressed_ = false;
};

}  // namespace Kelvarin::Game
