/*
 * Turns the raw values of new-game menu controls into world parameters, resource rarities,
 * civilization ability numbers, colours and players. Most of the functions are stateless: they
 * check an option index or slider value, write the result into the object passed in, and report a
 * refused value by returning false or an empty optional. PartyRarities is the part that holds
 * state: slider weights and, for each biome, a list of running totals built from them. Those
 * totals reach the world parameters only through WriteTo, while ChooseResourcePreset sets the flag
 * that selects rarities over a plain resource amount.
 */
#include "ui/menus/newgame/NewGameChoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "codec/Guid.h"
#include "engine/Assets.h"
#include "engine/Random.h"
#include "generator/HexWorldGenerator.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/services/TranslationManager.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::UI::NewGame {

using Game::ResourceTypeEnum;
using Hex::HexBiomeEnum;
using Hex::HexWorldTypeEnum;

namespace {

// The whole part of a slider's value, held within an int.
int Whole(float value) {
  // Casting NaN, an infinity or an out-of-range float to int is undefined behaviour, so these
  // cases are settled before the cast at the end.
  if (!std::isfinite(value)) return 0;
  const float t = std::trunc(value);
  // INT_MAX has no exact float form and rounds up to 2147483648, which no longer fits an int. The
  // test must therefore be >= and not >.
  if (t >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// Fixed default totals of the presets, entry by entry.
const std::vector<std::pair<HexBiomeEnum, std::vector<int>>>& DefaultTotals() {
  // Each list is cumulative, so an entry's own weight is its difference from the one before:
  // Forest's 10, 110, 210 means weights of 10, 100 and 100.
  static const std::vector<std::pair<HexBiomeEnum, std::vector<int>>> table = {
      {HexBiomeEnum::Ocean, {100, 150}},
      {HexBiomeEnum::DeepOcean, {100, 150, 170}},
      {HexBiomeEnum::Plain, {50, 110, 150, 210, 220, 320, 420, 520, 600, 680, 730, 830, 930, 1030, 1130, 1230, 1330}},
      {HexBiomeEnum::Grassland, {50, 110, 150, 160, 260, 340, 420, 470, 570, 670, 770, 870}},
      {HexBiomeEnum::Forest, {10, 110, 210}},
      {HexBiomeEnum::Jungle, {20, 30, 130, 210}},
      {HexBiomeEnum::Marsh, {20, 30, 130}},
      {HexBiomeEnum::Tundra, {50, 110, 130, 190, 200, 300, 400, 480, 530}},
      {HexBiomeEnum::Ice, {100, 110, 190}},
      {HexBiomeEnum::Lake, {100}},
      {HexBiomeEnum::Desert, {50, 70, 130, 140, 220, 300, 350, 450, 550}}};
  return table;
}

// The weight under None also serves every resource that has no entry of its own here; Update
// applies it.
const std::vector<PartyRarities::Weight>& DefaultWeights() {
  static const std::vector<PartyRarities::Weight> w = {
      {ResourceTypeEnum::None, 100}, {ResourceTypeEnum::Gold, 50},    {ResourceTypeEnum::Coal, 50},
      {ResourceTypeEnum::Horse, 50}, {ResourceTypeEnum::Oil, 30},     {ResourceTypeEnum::Uranium, 10},
      {ResourceTypeEnum::Iron, 30},  {ResourceTypeEnum::Aluminium, 30}};
  return w;
}

}  // namespace

// Refuses an index outside the enum and the Custom type, leaving param untouched in both cases. On
// success any chosen map file is dropped.
bool ChooseWorldType(Hex::HexWorldParam& param, int value, Engine::RandomGenerator& random,
                     const Game::GameData& rules) {
  if (value < 0 || value > static_cast<int>(HexWorldTypeEnum::Water)) return false;
  const auto type = static_cast<HexWorldTypeEnum>(value);
  if (type == HexWorldTypeEnum::Custom) return false;
  param.worldType = type;
  param.worldMapFile.clear();
  // Runs after worldType is stored, so the island counts are set on a param that already has the
  // new type.
  param.SetNewGameIslandCounts(random, rules.islandTypes);
  return true;
}

// The resource name is built from the type and the cell dimensions, so a size the rules don't know
// can have no map and gives false.
bool BuiltInMapExists(const Engine::Assets& assets, HexWorldTypeEnum type, Hex::HexWorldSizeEnum size,
                      const Game::GameData& rules) {
  const Hex::HexWorldSize* s = rules.GetWorldSize(size);
  if (!s) return false;
  return assets.Resolve(Hex::BuiltInMapResource(type, s->xSize, s->zSize) + ".vdnm").has_value();
}

// Both dimensions are written together or not at all. Island counts are not touched here;
// FitIslandsToSize sets them again as a separate step.
bool ChooseWorldSize(Hex::HexWorldParam& param, int value, const Game::GameData& rules) {
  if (value < 0 || value >= static_cast<int>(Hex::HexWorldSizeEnum::Custom)) return false;
  const Hex::HexWorldSize* s = rules.GetWorldSize(static_cast<Hex::HexWorldSizeEnum>(value));
  if (!s || s->xSize <= 0 || s->zSize <= 0) return false;
  param.xSize = s->xSize;
  param.zSize = s->zSize;
  return true;
}

void FitIslandsToSize(Hex::HexWorldParam& param, Engine::RandomGenerator& random, const Game::GameData& rules) {
  param.SetNewGameIslandCounts(random, rules.islandTypes);
}

// The slider counts in units of 8 cells: 12.7 with maxUnits 20 becomes 12 units, or 96 cells. The
// inner max keeps the upper bound at 1 or more, because std::clamp requires that it not lie below
// the lower one.
int SliderCells(float value, int maxUnits) { return std::clamp(Whole(value), 1, std::max(1, maxUnits)) * 8; }

// Random and Custom both turn randomBiome on, but only Random draws from the generator. Any other
// climate turns the flag off, so a flag left from an earlier choice doesn't linger.
bool ChooseClimate(Hex::HexWorldParam& param, int value, Engine::RandomGenerator& random) {
  if (value < 0 || value > static_cast<int>(Hex::HexWorldClimatEnum::Random)) return false;
  param.climat = static_cast<Hex::HexWorldClimatEnum>(value);
  switch (param.climat) {
    case Hex::HexWorldClimatEnum::Random:
      param.DrawRandomClimate(random);
      param.randomBiome = true;
      break;
    case Hex::HexWorldClimatEnum::Custom:
      param.randomBiome = true;
      break;
    default:
      param.randomBiome = false;
  }
  return true;
}

// Fractions are cut off and negative values become 0; no upper limit is applied, nor are the
// percentages made to add up to 100. Biomes without a percentage field, such as Ocean or Ice,
// return false.
bool SetBiomePercent(Hex::HexWorldParam& param, HexBiomeEnum biome, float value) {
  const int n = std::max(0, Whole(value));
  switch (biome) {
    case HexBiomeEnum::Desert: param.desertPercent = n; return true;
    case HexBiomeEnum::Forest: param.forestPercent = n; return true;
    case HexBiomeEnum::Plain: param.plainPercent = n; return true;
    case HexBiomeEnum::Grassland: param.grassPercent = n; return true;
    case HexBiomeEnum::Jungle: param.junglePercent = n; return true;
    case HexBiomeEnum::Tundra: param.tundraPercent = n; return true;
    case HexBiomeEnum::Lake: param.lakePercent = n; return true;
    case HexBiomeEnum::Mountain: param.mountainPercent = n; return true;
    case HexBiomeEnum::Marsh: param.marshPercent = n; return true;
    default: return false;
  }
}

// None comes last and stands for the "Other" slider. TotalsLines relies on it being in this list
// and prints the shares in this order.
const std::vector<ResourceTypeEnum>& PartyRarities::SliderResources() {
  static const std::vector<ResourceTypeEnum> r = {ResourceTypeEnum::Gold,    ResourceTypeEnum::Coal,
                                                  ResourceTypeEnum::Horse,   ResourceTypeEnum::Oil,
                                                  ResourceTypeEnum::Uranium, ResourceTypeEnum::Iron,
                                                  ResourceTypeEnum::Aluminium, ResourceTypeEnum::None};
  return r;
}

// The totals start as the rules' own rarities and not as sums of the default weights; they are
// first computed from weights when SetWeight succeeds. One entry is made per terrain record, in
// the same order, which Update depends on when it pairs them by index.
PartyRarities::PartyRarities(const Game::GameData& rules) : rules_(rules), weights_(DefaultWeights()) {
  for (const Game::TerrainResources& t : rules.terrainResources) totals_.push_back({t.biome, t.resourceRarity});
}

// A change to one weight recomputes the totals of all biomes. A negative amount or a resource
// without a weight entry is refused and changes nothing.
bool PartyRarities::SetWeight(ResourceTypeEnum res, int amount) {
  if (amount < 0) return false;
  for (Weight& w : weights_)
    if (w.res == res) {
      w.amount = amount;
      Update();
      return true;
    }
  return false;
}

int PartyRarities::WeightOf(ResourceTypeEnum res) const {
  for (const Weight& w : weights_)
    if (w.res == res) return w.amount;
  return 0;
}

// Restores the weights, then copies the fixed table into the totals instead of calling Update,
// since the table's figures are not derived from those weights. Biomes missing from the table keep
// their present totals. Returns how many table entries found no place: a biome with two totals
// facing a table of three adds 1.
int PartyRarities::ResetToDefaults() {
  weights_ = DefaultWeights();
  int refused = 0;
  for (const auto& [biome, table] : DefaultTotals()) {
    for (Hex::BiomeResourceRarity& own : totals_) {
      if (own.biome != biome) continue;
      // The list keeps its length, one total per resource of the biome: entries the
      // table has beyond it have no resource to belong to.
      for (std::size_t i = 0; i < table.size(); ++i) {
        if (i < own.totals.size())
          own.totals[i] = table[i];
        else
          ++refused;
      }
      break;
    }
  }
  return refused;
}

// Rebuilds each biome's list as a running sum over its resources. With Gold at 50, Oil at 30 and
// None at 100, a biome holding Gold, Oil and an unlisted resource gets 50, 80, 180.
void PartyRarities::Update() {
  const int other = WeightOf(ResourceTypeEnum::None);
  for (std::size_t b = 0; b < totals_.size() && b < rules_.terrainResources.size(); ++b) {
    const Game::TerrainResources& t = rules_.terrainResources[b];
    std::vector<int>& out = totals_[b].totals;
    out.assign(t.resourceTypes.size(), 0);
    long long sum = 0;
    for (std::size_t i = 0; i < t.resourceTypes.size(); ++i) {
      const auto it = std::find_if(weights_.begin(), weights_.end(),
                                   [&](const Weight& w) { return w.res == t.resourceTypes[i]; });
      // A resource without its own weight takes the None weight. The sum is kept in a long long
      // and capped at INT_MAX, so large weights can't overflow and the totals never decrease.
      sum = std::min<long long>(sum + (it == weights_.end() ? other : it->amount), std::numeric_limits<int>::max());
      out[i] = static_cast<int>(sum);
    }
  }
}

// The pointer refers to this object's own list, so its contents change with later updates and it
// must not outlive the object. Null means the biome has no entry.
const std::vector<int>* PartyRarities::TotalsOf(HexBiomeEnum biome) const {
  for (const Hex::BiomeResourceRarity& own : totals_)
    if (own.biome == biome) return &own.totals;
  return nullptr;
}

std::vector<std::string> PartyRarities::TotalsLines() const {
  // Each biome's running totals told as the share of each slider's resource (the others
  // together under the "Other" slider), as the player set them.
  const std::vector<ResourceTypeEnum>& sliders = SliderResources();
  std::vector<std::string> lines;
  for (const Hex::BiomeResourceRarity& own : totals_) {
    if (own.totals.empty()) continue;
    const auto record = std::find_if(rules_.terrainResources.begin(), rules_.terrainResources.end(),
                                     [&](const Game::TerrainResources& t) { return t.biome == own.biome; });
    if (record == rules_.terrainResources.end()) continue;
    // The last running total is the sum of all the weights, and so the base for the percentages.
    const long long whole = own.totals.back();
    std::vector<long long> shares(sliders.size(), 0);
    for (std::size_t i = 0; i < own.totals.size() && i < record->resourceTypes.size(); ++i) {
      // Undoes the running sum: totals 50, 80, 180 give back the weights 50, 30 and 100.
      const long long weight = own.totals[i] - (i == 0 ? 0 : own.totals[i - 1]);
      const auto at = std::find(sliders.begin(), sliders.end(), record->resourceTypes[i]);
      const auto other = std::find(sliders.begin(), sliders.end(), ResourceTypeEnum::None);
      // Resources without a slider are added to the share of None, which is always found in the
      // slider list.
      shares[static_cast<std::size_t>((at != sliders.end() ? at : other) - sliders.begin())] += weight;
    }
    std::string line = Utils::TranslationManager::GetTranslationOrKey(std::string(Kelvarin::EnumName(own.biome))) + ":";
    bool any = false;
    for (std::size_t k = 0; k < sliders.size(); ++k) {
      // Skips sliders with no share in this biome, and also prevents a division by zero below.
      if (shares[k] <= 0 || whole <= 0) continue;
      const std::string name = sliders[k] == ResourceTypeEnum::None
                                   ? Utils::TranslationManager::GetTranslationOrKey("ResourcesOther")
                                   : Utils::TranslationManager::GetTranslationOrKey(std::string(Kelvarin::EnumName(sliders[k])));
      // Adding half of the whole rounds to the nearest percent. Weights 50, 30 and 100 of 180 show
      // as 28%, 17% and 56%, so a line may add up to slightly more or less than 100.
      line += std::string(any ? ", " : " ") + name + " " + std::to_string((shares[k] * 100 + whole / 2) / whole) + "%";
      any = true;
    }
    if (!any) line += " " + Utils::TranslationManager::GetTranslationOrKey("ResourcesNone");
    lines.push_back(std::move(line));
  }
  return lines;
}

// Replaces the whole list in param with a copy, so later slider changes need another call to take
// effect there.
void PartyRarities::WriteTo(Hex::HexWorldParam& param) const { param.resourceRarities = totals_; }

bool ChooseResourcePreset(Hex::HexWorldParam& param, int value, Engine::RandomGenerator& random) {
  // Both bounds included.
  switch (value) {
    case 0: param.resourceAmount = random.RangeInt(5, 10); break;
    case 1: param.resourceAmount = random.RangeInt(20, 30); break;
    case 2: param.resourceAmount = random.RangeInt(40, 60); break;
    case 4: param.resourceAmount = random.RangeInt(5, 50); break;
    // Returns early to keep the flag on and resourceAmount as it was; the other valid presets fall
    // through to the line that clears the flag.
    case 3: param.useResourceRarity = true; return true;
    default: return false;
  }
  param.useResourceRarity = false;
  return true;
}

// Gives at most three badges, taken from the non-zero values in the table's order, so that order
// decides which are dropped. A food of 2 and a gold of 10 in percent give "+2" and "+10%".
std::vector<AbilityBadge> AbilityBadges(const Game::CivilizationAbility& a) {
  using Game::IconTypeEnum;
  // Attack range, move and visibility are plain numbers with no percent flag, hence the fixed
  // false.
  const std::array<std::tuple<int, bool, IconTypeEnum>, 12> values = {{
      {a.attackRange, false, IconTypeEnum::AttackRange},
      {a.culture, a.cultureIsPercent, IconTypeEnum::Culture},
      {a.defense, a.defenseIsPercent, IconTypeEnum::Defense},
      {a.food, a.foodIsPercent, IconTypeEnum::Food},
      {a.gold, a.goldIsPercent, IconTypeEnum::Gold},
      {a.happy, a.happyIsPercent, IconTypeEnum::Happy},
      {a.hp, a.hpIsPercent, IconTypeEnum::HP},
      {a.move, false, IconTypeEnum::Move},
      {a.power, a.powerIsPercent, IconTypeEnum::Power},
      {a.production, a.productionIsPercent, IconTypeEnum::Production},
      {a.search, a.searchIsPercent, IconTypeEnum::Search},
      {a.visibility, false, IconTypeEnum::Visibility},
  }};
  std::vector<AbilityBadge> out;
  for (const auto& [v, percent, icon] : values) {
    if (v == 0) continue;
    if (out.size() == 3) break;
    out.push_back({icon, "+" + std::to_string(v) + (percent ? "%" : "")});
  }
  return out;
}

// Writes the strength n, held to 0 to 6, into the fields the custom ability uses and returns the
// resulting figures. For CustomLandMaster, n = 3 sets food to 3 and growth to 15 and returns 15,
// then 3. Any ability not listed is left unchanged and returns an empty list.
std::vector<int> ApplyCustomAbility(Game::CivilizationAbility& a, int n) {
  using Game::CivilizationAbilityEnum;
  n = std::clamp(n, 0, 6);
  switch (a.ability) {
    case CivilizationAbilityEnum::CustomMerchant: a.gold = n; return {n};
    case CivilizationAbilityEnum::CustomLandMaster: a.food = n; a.growth = 5 * n; return {5 * n, n};
    case CivilizationAbilityEnum::CustomWorker: a.production = n; return {n, 5 * n};
    case CivilizationAbilityEnum::CustomWarriorCode: a.production = 5 * n; return {5 * n};
    case CivilizationAbilityEnum::CustomFreeThought: a.search = n; return {n};
    case CivilizationAbilityEnum::CustomMaritimeInfra: a.production = n; return {n};
    case CivilizationAbilityEnum::CustomMerchantNavy: a.gold = n; return {n};
    case CivilizationAbilityEnum::CustomCulturalCenters: a.culture = 10 * n; return {10 * n};
    case CivilizationAbilityEnum::CustomStartWithMoreGold: a.gold = 50 * n; return {50 * n};
    case CivilizationAbilityEnum::CustomStartWithMoreTech: a.value = n; return {n};
    default: return {};
  }
}

// The budget is 6 points across all sliders: 3, 2 and 2 leave -1, which PointsColor shows in red.
// The sum is a long long and the result is clamped, so it fits an int and never exceeds 6.
int PointsLeft(const std::vector<int>& sliderValues) {
  long long sum = 0;
  for (int v : sliderValues) sum += v;
  return static_cast<int>(std::clamp<long long>(6 - sum, -1000000, 6));
}

Engine::Color PointsColor(int points) {
  if (points > 0) return {0, 1, 0, 1};
  if (points == 0) return {1, 1, 1, 1};
  return {1, 0, 0, 1};
}

// The position in the array is the option index, so the array and the bound of 4 must change
// together with the menu's order.
std::optional<Game::EraEnum> EraOfOption(int index) {
  using Game::EraEnum;
  static const EraEnum eras[] = {EraEnum::Ancient, EraEnum::Medieval, EraEnum::Industrial, EraEnum::Modern,
                                 EraEnum::Future};
  if (index < 0 || index > 4) return std::nullopt;
  return eras[index];
}

// Steps of 30 seconds starting at 30: index 0 gives 30 and index 3 gives 120. The clamp treats
// negative indexes as 0 and keeps the product small.
int SecondsOfTimeOption(int index) { return 30 + 30 * std::clamp(index, 0, 1000); }

// ColorOfToggle pairs these names with its colours by position, so a name added, removed or moved
// here needs the same change there.
const std::vector<std::string>& ColorToggleNames() {
  static const std::vector<std::string> names = {"toggleYellow", "togglePink",  "toggleMagenta", "toggleCyan",
                                                 "toggleSummon", "toggleWhite", "toggleGreen",   "toggleOrange",
                                                 "toggleBlue",   "toggleSky",   "toggleDarkGreen", "toggleGray"};
  return names;
}

// Needs one colour for each name in ColorToggleNames, as the index found among the names is used
// on this list unchecked. An unknown name gives an empty optional.
std::optional<Engine::Color> ColorOfToggle(const std::string& name) {
  static const std::vector<Engine::Color> colors = {
      {1, 235.0f / 255, 4.0f / 255, 1}, {1, 0.62f, 1, 1}, {1, 0, 1, 1},     {0, 1, 1, 1},
      {1, 0.5f, 0.5f, 1},               {1, 1, 1, 1},     {0, 1, 0, 1},     {1, 0.5f, 0, 1},
      {0, 0, 1, 1},                     {0, 0.5f, 0.5f, 1}, {0, 0.5f, 0, 1}, {0.5f, 0.5f, 0.5f, 1}};
  const auto& names = ColorToggleNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return colors[i];
  return std::nullopt;
}

// Numbering starts at 2, so player 1 is not created here and a party of one human gains nobody.
// Players are appended without looking for existing ids, so a second call would add the same ids
// again.
void AddHotSeatHumans(Game::Party& party) {
  for (int id = 2; id <= party.numHumans; ++id) {
    auto p = std::make_shared<Game::Player>();
    p->control = Game::PlayerControlEnum::Human;
    p->id = id;
    // Each added player gets a newly generated id of its own, although hot-seat players share one
    // machine.
    p->deviceId = Codec::NewGuid();
    p->Reset();
    party.players.push_back(std::move(p));
  }
}

}  // namespace Kelvarin::UI::NewGame
