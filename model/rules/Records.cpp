/*
 * Copies improvement records and picks a city's stage by its size.
 */
#include "model/rules/Records.h"

namespace Kelvarin::Game {

std::shared_ptr<TerrainImprovementType> TerrainImprovementType::GetCopy() const {
  return std::make_shared<TerrainImprovementType>(*this);
}

const CitySize* Era::GetCitySize(int size) const {
  if (citySizes.empty()) return nullptr;
  for (std::size_t i = 0; i < citySizes.size(); ++i) {
    // With thresholds 1, 5 and 10, size 7 stops at 10 and returns 5.
    if (citySizes[i].size > size) return &citySizes[i == 0 ? 0 : i - 1];
  }
  return &citySizes.back();
}

}  // namespace Kelvarin::Game
