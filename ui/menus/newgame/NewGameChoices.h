#pragma once
// What the new-game screens write into the party, as free functions the screens call
// and the tests check without widgets: the world's type, size and climate, the
// resource weights with their running totals, the civilization's ability badges and
// custom points, and the party options.
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "model/enums/MapEnums.h"
#include "model/party/HexWorldParam.h"

namespace Kelvarin::Engine {
class Assets;
class RandomGenerator;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Game {
class GameData;
class Party;
struct CivilizationAbility;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI::NewGame {

// Above this many megabytes the big preset and the larger custom sliders are offered.
inline constexpr int kBigWorldMemory = 1500;

// Applies a world-type button: false for Custom (a map file is asked for instead) and
// for a value that names no type, which change nothing.
bool ChooseWorldType(Hex::HexWorldParam& param, int value, Engine::RandomGenerator& random,
                     const Game::GameData& rules);

// Which size buttons the size screen enables, and where its custom sliders stop (in
// units of 8 cells).
struct SizeChoices {
  bool verySmall = false, small = false, medium = false, big = false, custom = false;
  int maxWidth = 12, maxHeight = 9;
};
// `mapExists(size)` says whether the built-in map of a Europe or Earth world exists at
// that preset size.
template <class MapExists>
SizeChoices SizesFor(Hex::HexWorldTypeEnum type, int memoryMegabytes, MapExists mapExists) {
  SizeChoices c;
  const bool bigMemory = memoryMegabytes > kBigWorldMemory;
  if (type == Hex::HexWorldTypeEnum::Europe || type == Hex::HexWorldTypeEnum::Earth) {
    c.verySmall = mapExists(Hex::HexWorldSizeEnum::VerySmall);
    c.small = mapExists(Hex::HexWorldSizeEnum::Small);
    c.medium = mapExists(Hex::HexWorldSizeEnum::Medium);
    c.big = bigMemory && mapExists(Hex::HexWorldSizeEnum::Big);
  } else {
    c.verySmall = c.small = c.medium = c.custom = true;
    c.big = bigMemory;
  }
  c.maxWidth = bigMemory ? 16 : 12;
  c.maxHeight = bigMemory ? 12 : 9;
  return c;
}
// Whether the built-in map of that type and preset size is among the assets.
bool BuiltInMapExists(const Engine::Assets& assets, Hex::HexWorldTypeEnum type, Hex::HexWorldSizeEnum size,
                      const Game::GameData& rules);

// A preset size: its catalogue record's cells. False (nothing written) for Custom, a
// value out of range or a preset the catalogue lacks.
bool ChooseWorldSize(Hex::HexWorldParam& param, int value, const Game::GameData& rules);
// The island counts of a scattered layout (Random, Continents, Fractal) made again for
// the size now chosen: which island classes fit depends on it, and the type is chosen
// before the size.
void FitIslandsToSize(Hex::HexWorldParam& param, Engine::RandomGenerator& random, const Game::GameData& rules);
// A custom size slider: cells = the whole part of the value times 8, kept within
// 1 to `maxUnits` units of 8 cells.
int SliderCells(float value, int maxUnits);

// A climate button: false for a value out of range (nothing written). Random draws the
// nine shares; Custom and Random set randomBiome.
bool ChooseClimate(Hex::HexWorldParam& param, int value, Engine::RandomGenerator& random);
// The share a custom climate slider writes, by the biome it names; false for another biome.
bool SetBiomePercent(Hex::HexWorldParam& param, Hex::HexBiomeEnum biome, float value);

// The resource weights of this party: the user's weights (one per resource with a
// slider, and None for every other resource) and, per biome of the catalogue, the running
// totals the generator draws from. The catalogue is only read: the totals go into the
// party's world parameters, so choosing here never changes what another game reads.
class PartyRarities {
 public:
  struct Weight {
    Game::ResourceTypeEnum res{};
    int amount = 0;
  };
  // The weights of the sliders, in the order of the screen.
  static const std::vector<Game::ResourceTypeEnum>& SliderResources();

  // The default weights, and the biomes' totals as the catalogue has them.
  explicit PartyRarities(const Game::GameData& rules);

  // The weight of `res`; false for a resource without a slider of its own (None is the
  // slider for all the others) or a negative amount.
  bool SetWeight(Game::ResourceTypeEnum res, int amount);
  int WeightOf(Game::ResourceTypeEnum res) const;
  const std::vector<Weight>& Weights() const { return weights_; }
  // The fixed default totals, entry by entry, into the party's lists; an entry the
  // biome's list has no room for is not written (and counted in the result).
  int ResetToDefaults();
  // Every biome's totals rebuilt from the weights.
  void Update();
  // The party's totals of `biome`; nullptr for a biome the catalogue lacks.
  const std::vector<int>* TotalsOf(Hex::HexBiomeEnum biome) const;
  // "Desert: Gold 9%, Coal 5%, ..." lines the custom panel shows, one per biome with
  // resources: the chance of each slider's resource there.
  std::vector<std::string> TotalsLines() const;
  // Writes the totals into the party's world parameters.
  void WriteTo(Hex::HexWorldParam& param) const;

 private:
  const Game::GameData& rules_;
  std::vector<Weight> weights_;
  std::vector<Hex::BiomeResourceRarity> totals_;
};

// A resource preset (0 to 4): the amount drawn for 0, 1, 2, 4 and no rarity; 3 is the
// custom panel (useResourceRarity on). False for any other value.
bool ChooseResourcePreset(Hex::HexWorldParam& param, int value, Engine::RandomGenerator& random);

// One badge of an ability row: icon and "+10%".
struct AbilityBadge {
  Game::IconTypeEnum icon{};
  std::string text;
};
// At most three, in the fixed order attack range, culture, defence, food, gold,
// happiness, hit points, moves, power, production, research, sight.
std::vector<AbilityBadge> AbilityBadges(const Game::CivilizationAbility& a);

// A custom ability slider at `n`: the record's values for its kind, and the arguments
// of its format text.
std::vector<int> ApplyCustomAbility(Game::CivilizationAbility& a, int n);
// The points left of six and the colour they show in.
int PointsLeft(const std::vector<int>& sliderValues);
Engine::Color PointsColor(int points);

// Party options.
std::optional<Game::EraEnum> EraOfOption(int index);  // Ancient, Medieval, Industrial, Modern, Future
int SecondsOfTimeOption(int index);                     // 30 + 30 * index, index >= 0
// The colour a colour toggle gives by its name, or nothing.
std::optional<Engine::Color> ColorOfToggle(const std::string& name);
const std::vector<std::string>& ColorToggleNames();

// Hot seat: players 2 to numHumans appended as humans with new device ids.
void AddHotSeatHumans(Game::Party& party);

}  // namespace Kelvarin::UI::NewGame
