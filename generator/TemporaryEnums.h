#pragma once

// TEMPORARY: stands in for model/Enums.h until it lands on main; delete this file and
// include the model's header instead. Values match the rules data.

namespace Kelvarin::Hex {

enum class HexBiomeEnum {
  Ocean = 0, DeepOcean = 1, Plain = 2, Grassland = 3, Forest = 4, Jungle = 5, Marsh = 6,
  Mountain = 7, Tundra = 8, Ice = 9, Lake = 10, Desert = 11, Snow = 12, None = 13,
};
enum class HexIslandSizeEnum { None = 0, Small = 1, Medium = 2, Big = 3, ExtraBig = 4 };
enum class HexIslandShapeEnum { Square = 0, Perlin = 1, Radial = 2, Round = 3 };

}  // namespace Kelvarin::Hex
