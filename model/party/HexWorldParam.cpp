#include "model/party/HexWorldParam.h"

#include "engine/Random.h"
#include "model/RecordRead.h"
#include "model/rules/Records.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {

std::string HexWorldParam::ToJson() const {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("xSize", xSize);
  w.Field("zSize", zSize);
  w.Field("climat", ToInt(climat));
  w.Field("worldType", ToInt(worldType));
  w.Field("useFogOfWar", useFogOfWar);
  w.Field("resourceAmount", resourceAmount);
  w.EndObject();
  return w.Take();
}

namespace {

// The map files' own limit: no world this game makes or loads is wider or taller.
constexpr int kMaxMapSide = 512;

// Maps are made of chunks of 8 x 8 cells; 0 is a size not chosen yet (lobby lists).
int MapSide(const Codec::JsonValue& v, std::string_view key) {
  const int n = Game::detail::IntIn(v, 0, kMaxMapSide, key);
  if (n % 8 != 0)
    throw Codec::JsonError("JSON: '" + std::string(key) + "' is not a multiple of 8", Codec::JsonError::npos);
  return n;
}

}  // namespace

HexWorldParam HexWorldParam::FromJson(const Codec::JsonValue& json) {
  HexWorldParam p;
  Game::detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "xSize") {
      p.xSize = MapSide(v, key);
    } else if (key == "zSize") {
      p.zSize = MapSide(v, key);
    } else if (key == "climat") {
      p.climat = Game::detail::KnownEnum<HexWorldClimatEnum>(v, key);
    } else if (key == "worldType") {
      p.worldType = Game::detail::KnownEnum<HexWorldTypeEnum>(v, key);
    } else if (key == "useFogOfWar") {
      p.useFogOfWar = v.AsBool();
    } else if (key == "resourceAmount") {
      p.resourceAmount = Game::detail::IntIn(v, 0, 100, key);
    }
  });
  return p;
}

void HexWorldParam::SetNewGameIslandCounts(Engine::RandomGenerator& random, const std::vector<HexIslandType>& islandTypes) {
  switch (worldType) {
    case HexWorldTypeEnum::Random:
      numExtraBigIslands = random.RangeInt(0, 5);
      numBigIslands = random.RangeInt(0, 17);
      numMediumIslands = random.RangeInt(0, 65);
      numSmallIslands = random.RangeInt(0, 257);
      break;
    case HexWorldTypeEnum::Continents:
      numExtraBigIslands = 100;
      numBigIslands = 100;
      numMediumIslands = 0;
      numSmallIslands = 0;
      break;
    case HexWorldTypeEnum::Fractal:
      numExtraBigIslands = 0;
      numBigIslands = 0;
      numMediumIslands = 64;
      numSmallIslands = 256;
      break;
    default:
      return;
  }
  // An island is placed with a column to spare and three rows of polar sea beside it plus
  // one drawn row at each pole. When no island of the layout can be placed at all (the
  // Continents layout on a VerySmall world), the whole count goes to the largest class
  // that fits; a layout with any island that fits keeps its counts, and its worlds.
  const std::pair<HexIslandSizeEnum, int*> classes[] = {{HexIslandSizeEnum::ExtraBig, &numExtraBigIslands},
                                                        {HexIslandSizeEnum::Big, &numBigIslands},
                                                        {HexIslandSizeEnum::Medium, &numMediumIslands},
                                                        {HexIslandSizeEnum::Small, &numSmallIslands}};
  auto fits = [&](HexIslandSizeEnum size) {
    for (const HexIslandType& t : islandTypes)
      if (t.islandSize == size) return t.maxSizeX <= xSize - 1 && t.maxSizeZ <= zSize - 7;
    return false;
  };
  int total = 0;
  for (const auto& c : classes) {
    if (*c.second > 0 && fits(c.first)) return;
    total += *c.second;
  }
  for (const auto& c : classes) *c.second = 0;
  for (const auto& c : classes)
    if (fits(c.first)) {
      *c.second = total;
      return;
    }
}

void HexWorldParam::DrawRandomClimate(Engine::RandomGenerator& random) {
  for (int* percent : {&desertPercent, &forestPercent, &grassPercent, &junglePercent, &lakePercent, &marshPercent,
                       &mountainPercent, &plainPercent, &tundraPercent})
    *percent = random.RangeInt(10, 90);
  randomBiome = true;
}

}  // namespace Kelvarin::Hex
