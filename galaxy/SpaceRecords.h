#pragma once
// The galaxy's records: the definitions of star types, planet types and ship hulls, the
// galaxy objects standing on places, and their JSON readers. A reader holds every
// number to its range (ids, lattice coordinates, enumeration numbers, bytes) and throws
// Codec::JsonError for anything else, so a record it returns is always usable.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "galaxy/SpaceGrid.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {

using DateTime = std::chrono::system_clock::time_point;

struct StarType {
  std::string name;
  StarTypeEnum type = StarTypeEnum::None;
  std::vector<std::string> variants;   // sprites
  std::vector<std::string> prefabs3D;  // templates of the star's models
};

struct PlanetType {
  std::string name;
  PlanetTypeEnum type = PlanetTypeEnum::None;
  std::vector<std::string> variants;
};

struct SpaceShipHull {
  std::string name;
  SpaceShipHullEnum type = SpaceShipHullEnum::None;
  int size = 0;
  std::string spriteFile;
  std::string prefabFile;  // template of the ship's model
};

// The scene's definitions; `instance` is installed by the galaxy scene when it starts.
struct SpaceData {
  std::vector<StarType> starTypes;
  std::vector<PlanetType> planetTypes;
  std::vector<SpaceShipHull> spaceShipHulls;

  static inline std::shared_ptr<SpaceData> instance;

  const StarType* GetStarType(StarTypeEnum type) const;
  const PlanetType* GetPlanetType(PlanetTypeEnum type) const;
  const SpaceShipHull* GetSpaceShipHull(SpaceShipHullEnum type) const;

  // The installed definitions' entries, kept alive by the records that name them even
  // when another set of definitions is installed; none without a match.
  static std::shared_ptr<const StarType> StarTypeOf(StarTypeEnum type);
  static std::shared_ptr<const PlanetType> PlanetTypeOf(PlanetTypeEnum type);
  static std::shared_ptr<const SpaceShipHull> HullOf(SpaceShipHullEnum type);

  // What the galaxy scene ships with: a red star and a scout hull, drawn by the
  // templates "SpaceStar" and "SpaceScout".
  static std::shared_ptr<SpaceData> Default();
};

class SpaceObject {
 public:
  virtual ~SpaceObject() = default;
  int id = 0;
  SpaceObjectTypeEnum objectType = SpaceObjectTypeEnum::None;
  Place* place = nullptr;
  // A place read with the record (JSON readers); `place` then points into it.
  std::shared_ptr<Place> placeRecord;
  Engine::ObjectHandle sceneObject;  // what shows it now, or none
  std::vector<std::shared_ptr<SpaceObject>> subObjects;

  static std::shared_ptr<SpaceObject> FromJson(const Codec::JsonValue& json);
};

class SolarSystem : public SpaceObject {
 public:
  std::string name;
  std::shared_ptr<const StarType> starType;
  int variantId = 0;
};

class Planet : public SpaceObject {
 public:
  std::string name;
  std::uint8_t size = 0;
  std::uint8_t variantId = 0;
  SolarSystem* solarSystem = nullptr;
  std::shared_ptr<const PlanetType> planetType;
  std::optional<int> playerId;
  ActionEnum action = ActionEnum::None;
  DateTime actionDate{};
  std::vector<std::shared_ptr<SpaceObject>> queue;

  static std::shared_ptr<Planet> FromJson(const Codec::JsonValue& json);
};

class SBuilding : public SpaceObject {
 public:
  BuildingTypeEnum buildingType{};
  SpaceObject* parent = nullptr;
  DateTime createDate{};
  int playerId = 0;
  ActionEnum action = ActionEnum::None;
  DateTime actionDate{};

  static std::shared_ptr<SBuilding> FromJson(const Codec::JsonValue& json);
};

class SpaceShip : public SpaceObject {
 public:
  std::shared_ptr<const SpaceShipHull> hull;
};

class SNotification : public SpaceObject {
 public:
  DateTime date{};
};

struct SPlayer {
  int id = 0;
  std::string name, language, country;
};

class STroop : public SpaceObject {
 public:
  TroopTypeEnum troopType = TroopTypeEnum::None;
  TroopDimensionEnum dimension = TroopDimensionEnum::None;
  ActionEnum action = ActionEnum::None;
  DateTime actionDate{}, createDate{};
  std::shared_ptr<SPlayer> player;
  SpaceObject* target = nullptr;
};

// Reads a place record (the root of the readers); it has no world position or routes.
std::shared_ptr<Place> PlaceFromJson(const Codec::JsonValue& json);

}  // namespace Kelvarin::Game::Space
