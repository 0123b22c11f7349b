/*
 * Builds galaxy records from JSON and looks up the definitions they refer to. The readers call one
 * another: a place may hold an object, an object may hold a place and sub-objects, and those are
 * read the same way, so one call returns a whole tree. Properties missing from the JSON leave the
 * field's default, and unknown ones are passed over. Planets take their type from the installed
 * SpaceData, so that has to be in place before they are read.
 */
#include "galaxy/SpaceRecords.h"

#include <string_view>

#include "codec/Text.h"
#include "model/RecordRead.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {

namespace {

using Codec::JsonValue;
using detail::ForEachProperty;
using detail::IdIn;
using detail::IntIn;

template <class E>
E EnumIn(const JsonValue& v, std::string_view key) {
  return detail::KnownEnum<E>(v, key);
}

// Rethrows a date fault as JsonError, so callers of the readers have one error type to catch for a
// malformed date or number.
DateTime DateIn(const JsonValue& v) {
  try {
    return Codec::ParseUtcTime(v.AsString());
  } catch (const Codec::CodecError& e) {
    throw Codec::JsonError(std::string("JSON: a date: ") + e.what(), Codec::JsonError::npos);
  }
}

// placeRecord owns the place and the raw pointer borrows from it; replacing placeRecord alone
// would leave `place` dangling.
void ReadPlace(SpaceObject& o, const JsonValue& v) {
  o.placeRecord = PlaceFromJson(v);
  o.place = o.placeRecord.get();
}

void ReadSubObjects(SpaceObject& o, const JsonValue& v) {
  if (!v.IsArray()) throw Codec::JsonError("JSON: 'subObjects' must be an array", Codec::JsonError::npos);
  for (std::size_t i = 0; i < v.Size(); ++i) {
    const JsonValue& element = v.At(i);
    if (!element.IsObject() || element.Size() < 2)
      throw Codec::JsonError("JSON: a sub-object needs its kind as its second property", Codec::JsonError::npos);
    // The kind is found by position, not by name: the second property must be the number, whatever
    // its key. Kinds other than planet and building are dropped without an error.
    const int kind = element.At(1).AsInt();
    if (kind == static_cast<int>(SpaceObjectTypeEnum::Planet))
      o.subObjects.push_back(Planet::FromJson(element));
    else if (kind == static_cast<int>(SpaceObjectTypeEnum::Building))
      o.subObjects.push_back(SBuilding::FromJson(element));
  }
}

}  // namespace

// The first entry wins when two share a type; null when none matches. The pointer leads into the
// vector, so adding entries may invalidate it.
const StarType* SpaceData::GetStarType(StarTypeEnum type) const {
  for (const StarType& s : starTypes)
    if (s.type == type) return &s;
  return nullptr;
}

const PlanetType* SpaceData::GetPlanetType(PlanetTypeEnum type) const {
  for (const PlanetType& p : planetTypes)
    if (p.type == type) return &p;
  return nullptr;
}

const SpaceShipHull* SpaceData::GetSpaceShipHull(SpaceShipHullEnum type) const {
  for (const SpaceShipHull& h : spaceShipHulls)
    if (h.type == type) return &h;
  return nullptr;
}

namespace {

// Shares ownership of the whole definition set while pointing at one entry, so a record keeps its
// set alive after another is installed. That does not pin the entry within its vector: the lists
// must not grow or be reordered once entries are handed out.
template <class T>
std::shared_ptr<const T> Kept(const std::shared_ptr<SpaceData>& data, const T* entry) {
  return entry ? std::shared_ptr<const T>(data, entry) : nullptr;
}

}  // namespace

std::shared_ptr<const StarType> SpaceData::StarTypeOf(StarTypeEnum type) {
  // The local copy makes the set that is searched and the set that is kept the same one; with
  // nothing installed the result is null.
  std::shared_ptr<SpaceData> d = instance;
  return d ? Kept(d, d->GetStarType(type)) : nullptr;
}

std::shared_ptr<const PlanetType> SpaceData::PlanetTypeOf(PlanetTypeEnum type) {
  std::shared_ptr<SpaceData> d = instance;
  return d ? Kept(d, d->GetPlanetType(type)) : nullptr;
}

std::shared_ptr<const SpaceShipHull> SpaceData::HullOf(SpaceShipHullEnum type) {
  std::shared_ptr<SpaceData> d = instance;
  return d ? Kept(d, d->GetSpaceShipHull(type)) : nullptr;
}

// Holds no planet types, so with this set installed PlanetTypeOf returns null for any type.
std::shared_ptr<SpaceData> SpaceData::Default() {
  auto d = std::make_shared<SpaceData>();
  d->starTypes.push_back({"Red star", StarTypeEnum::RedStar, {}, {"SpaceStar"}});
  d->spaceShipHulls.push_back({"Scout", SpaceShipHullEnum::Scout, 1, {}, "SpaceScout"});
  return d;
}

std::shared_ptr<Place> PlaceFromJson(const JsonValue& json) {
  auto place = std::make_shared<Place>();
  ForEachProperty(json, [&](const std::string& key, const JsonValue& v) {
    if (key == "id")
      place->id = IdIn(v, key);
    else if (key == "xPos")
      place->xPos = IntIn(v, 0, maxCellX, key);
    else if (key == "zPos")
      place->zPos = IntIn(v, 0, maxCellZ, key);
    else if (key == "spaceObject")
      place->spaceObject = SpaceObject::FromJson(v);
  });
  return place;
}

// Makes a plain SpaceObject even when "type" says planet or building; the fields of those classes
// are filled in just by their own readers, which ReadSubObjects picks.
std::shared_ptr<SpaceObject> SpaceObject::FromJson(const JsonValue& json) {
  auto o = std::make_shared<SpaceObject>();
  ForEachProperty(json, [&](const std::string& key, const JsonValue& v) {
    if (key == "id")
      o->id = IdIn(v, key);
    else if (key == "type")
      o->objectType = EnumIn<SpaceObjectTypeEnum>(v, key);
    else if (key == "place")
      ReadPlace(*o, v);
    else if (key == "subObjects")
      ReadSubObjects(*o, v);
  });
  return o;
}

std::shared_ptr<Planet> Planet::FromJson(const JsonValue& json) {
  auto o = std::make_shared<Planet>();
  o->objectType = SpaceObjectTypeEnum::Planet;
  ForEachProperty(json, [&](const std::string& key, const JsonValue& v) {
    if (key == "id") {
      o->id = IdIn(v, key);
    } else if (key == "name") {
      o->name = v.AsString();
    } else if (key == "variantId") {
      o->variantId = static_cast<std::uint8_t>(IntIn(v, 0, 255, key));
    } else if (key == "planetType") {
      // A number outside the enumeration is refused here, but a known type without a definition
      // passes and leaves planetType null, which users of the record must check for.
      const auto type = EnumIn<PlanetTypeEnum>(v, key);
      o->planetType = SpaceData::PlanetTypeOf(type);
    } else if (key == "playerId") {
      o->playerId = IdIn(v, key);
    } else if (key == "action") {
      o->action = EnumIn<ActionEnum>(v, key);
    } else if (key == "actionDate") {
      o->actionDate = DateIn(v);
    } else if (key == "place") {
      ReadPlace(*o, v);
    } else if (key == "subObjects") {
      ReadSubObjects(*o, v);
    }
    // "queue" is known and left unread.
  });
  return o;
}

// The kind is fixed up front, so a "type" property in the JSON has no effect; createDate is not
// read and keeps its default.
std::shared_ptr<SBuilding> SBuilding::FromJson(const JsonValue& json) {
  auto o = std::make_shared<SBuilding>();
  o->objectType = SpaceObjectTypeEnum::Building;
  ForEachProperty(json, [&](const std::string& key, const JsonValue& v) {
    if (key == "id")
      o->id = IdIn(v, key);
    else if (key == "buildingType")
      o->buildingType = EnumIn<BuildingTypeEnum>(v, key);
    else if (key == "playerId")
      o->playerId = IdIn(v, key);
    else if (key == "action")
      o->action = EnumIn<ActionEnum>(v, key);
    else if (key == "actionDate")
      o->actionDate = DateIn(v);
    else if (key == "place")
      ReadPlace(*o, v);
    else if (key == "subObjects")
      ReadSubObjects(*o, v);
    // "parent" is known and left unread.
  });
  return o;
}

}  // namespace Kelvarin::Game::Space
