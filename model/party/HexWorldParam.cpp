#include "model/party/HexWorldParam.h"

#include "model/RecordRead.h"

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

HexWorldParam HexWorldParam::FromJson(const Codec::JsonValue& json) {
  HexWorldParam p;
  Game::detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "xSize") {
      p.xSize = v.AsInt();
    } else if (key == "zSize") {
      p.zSize = v.AsInt();
    } else if (key == "climat") {
      p.climat = static_cast<HexWorldClimatEnum>(v.AsInt());
    } else if (key == "worldType") {
      p.worldType = static_cast<HexWorldTypeEnum>(v.AsInt());
    } else if (key == "useFogOfWar") {
      p.useFogOfWar = v.AsBool();
    } else if (key == "resourceAmount") {
      p.resourceAmount = v.AsInt();
    }
  });
  return p;
}

}  // namespace Kelvarin::Hex
