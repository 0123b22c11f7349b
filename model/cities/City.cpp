/*
 * Founds a city, keeps its labels in step with its data and works out what it makes each turn.
 * UpdateNumbers is the centre: it takes the city's old gold and research out of the owner's
 * totals, rebuilds all yields from the worked cells, buildings and abilities, and adds the new
 * ones back. The turn estimates read the yields it leaves behind, so they are right only after it
 * has run. Setters ask the city list and city screen to redraw. Init must link cells and owner
 * before the first count, and Destroy undoes those links.
 */
#include "model/cities/City.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "model/cities/CellYields.h"
#include "model/cities/CityInternal.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/SceneSlots.h"
#include "model/services/ViewRefresh.h"
#include "model/rules/Records.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using namespace CityDetail;
using B = BuildingTypeEnum;

namespace {

// Rounded-up turns for `remaining` at `rate` per turn (rate > 0).
int CeilDiv(int remaining, int rate) {
  // With 10 left at 3 per turn, 3 turns leave a remainder of 1, so the answer is 4. A negative
  // remainder adds nothing: -10 at 8 gives -1, which the construction estimates raise to 0.
  int turns = remaining / rate;
  if (remaining % rate > 0) ++turns;
  return turns;
}

// Multiplies before dividing, so that small values keep their precision, and 100 leaves a value
// unchanged. The division truncates towards zero: 15 at 110 gives 16, and -3 at 50 gives -1.
int Percent(int value, int percent) { return value * percent / 100; }

}  // namespace

// ---- founding and properties ----

void City::Init(int id_, const std::string& name, Player& owner, int size_,
                Hex::HexCell& position, const std::vector<Hex::HexCell*>& territory_,
                Engine::Object* parent) {
  id = id_;
  SetCityName(name);
  SetPlayer(&owner);
  // As the size setter, but the owner's score takes the size when the city joins it.
  StoreSize(size_);

  location = CellHandle(position);
  territory.clear();
  for (Hex::HexCell* c : territory_)
    if (c) territory.emplace_back(*c);
  hasTerritory_ = true;
  buildings.clear();
  // A new city works only its own cell until other cells are assigned.
  workingTerritory = {CellHandle(position)};

  // SetMaxHP only shifts the current hit points by the change in the maximum, so the second call
  // is what fills the city to full health.
  SetMaxHP(size + Global::cityBaseHP);
  SetCurrentHP(maxHP);

  // Ten points for each cell and ten more for a resource on it, even one the owner can't see yet:
  // seven cells with two resources add 90. The link set on each cell is also how
  // GetResourceProduction finds this city's buildings.
  for (const CellHandle& h : territory) {
    Hex::HexCell* c = h.Get();
    if (!c) continue;
    c->SetTerritory(Engine::Handle<City>(this));
    score += 10;
    if (c->GetResourceTypeForAdmin()) score += 10;
  }

  position.SetCity(Engine::Handle<City>(this));
  if (parent) GetObject().SetParent(parent, false);
  txtCityName = cityName;
  txtCitySize = std::to_string(size);

  // 100 stands for no water within five cells. The loop stops at the first water cell listed, so
  // the distance is the shortest only as long as the grid lists nearer cells first.
  // CustomMaritimeInfra in UpdateNumbers asks for exactly 1.
  distanceToWater = 100;
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance()) {
    for (Hex::HexCell* c : grid->GetCellsInRadius(&position, 5)) {
      if (IsWater(c->biome)) {
        distanceToWater = grid->Distance(position.coordinates, c->coordinates);
        break;
      }
    }
  }

  // Citizens per point of unhappiness, used as a divisor in SetBaseNumbers, so it must be set, and
  // not zero, before the first count. Size 15 costs 2 points at 7 but only 1 at 14.
  cityHappyChange = 7;
  for (const auto& a : owner.abilities) {
    if (a && a->ability == CivilizationAbilityEnum::UnhappinessCitiesHalved) {
      cityHappyChange = 14;
      break;
    }
  }

  // Comes last because the count reads the owner, the cell links, the city on the centre cell, the
  // distance to water and cityHappyChange, all set above.
  UpdateNumbers();
}

void City::SetCityName(const std::string& value) {
  cityName = value;
  txtCityName = value;
  RefreshRow();
}

void City::StoreSize(int value) {
  // Adds the difference, so it must run before size is replaced. Growing from 3 to 5 adds 20
  // points, and shrinking back takes the same 20 away.
  score += 10 * (value - size);
  size = value;
  txtCitySize = std::to_string(size);
  SetManage(manage);
}

void City::SetSize(int value) {
  // Has to precede StoreSize, which overwrites the old size that the difference is taken from.
  if (player) player->biggerScore += value - size;
  StoreSize(value);
  RefreshRow();
}

// Keeps score and label in step as StoreSize does, but leaves the owner's biggerScore alone and
// doesn't call SetManage.
void City::SetSizeFromNet(int value) {
  score += 10 * (value - size);
  size = value;
  txtCitySize = std::to_string(size);
  RefreshRow();
}

void City::SetCurrentHP(int value) {
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds in
  // order. The bar is a share from 0 to 1, with a maximum of 0 handled apart to avoid dividing by
  // it.
  currentHP = std::clamp(value, 0, std::max(maxHP, 0));
  imgHealthBar = maxHP > 0 ? static_cast<float>(currentHP) / static_cast<float>(maxHP) : 0.0f;
  RefreshRow();
}

void City::SetMaxHP(int value) {
  const int old = maxHP;
  // Stored before SetCurrentHP, which clamps to it. The damage taken stays the same: 12 of 20
  // becomes 17 of 25. With the old maximum still in place, a full city would stay at 20.
  maxHP = value;
  if (value != old) SetCurrentHP(value + currentHP - old);
  RefreshRow();
}

void City::SetPlayer(Player* value) {
  // Without an owner the name keeps the colour of the last one.
  if (value) imgCityName = value->color;
  player = value;
  Hex::HoldersChanged();  // its territory has a new owner
}

void City::SetDefense(int value) {
  defense = value;
  txtCityShield = std::to_string(value);
  RefreshRow();
}

void City::RefreshRow() const {
  ViewRefresh::Request(View::CityList, this);
  ViewRefresh::Request(View::CityScreen, this);
}

bool City::HasBuilding(BuildingTypeEnum kind) const {
  return std::any_of(buildings.begin(), buildings.end(),
                     [kind](const BuildingType* b) { return b && b->type == kind; });
}

// ---- yields ----

void City::SetBaseNumbers() {
  // Starts again from zero, so nothing from the previous count is carried over. Research begins at
  // one point for each citizen.
  food = production = gold = culture = spyDefense = goldMaintenance = 0;
  search = size;
  SetDefense(5);
  happy = -(size / cityHappyChange);
  // The fixed advantages of a capital; its defence becomes 7 instead of 5. They are flat amounts
  // set before the percentages, so UpdateNumbers scales them along with the rest.
  if (isCapital) {
    gold += 3;
    search += 3;
    production += 3;
    SetDefense(defense + 2);
    culture += 1;
    spyDefense += 1;
  }
  if (!player) return;
  for (const CellHandle& h : workingTerritory) {
    const Hex::HexCell* c = h.Get();
    if (!c) continue;
    // Fresh variables for each cell, because GetResourceProduction overwrites its outputs.
    int f = 0, p = 0, g = 0, s = 0;
    Hex::GetResourceProduction(*c, f, p, g, s, *player);
    food += f;
    production += p;
    gold += g;
    search += s;
  }
}

// Collects the flat and percentage bonuses that buildings bring, without changing the city. Flat
// sums and percentages are kept apart because UpdateNumbers adds further bonuses of both sorts
// before it applies them. Without an owner the result is left as constructed.
BuildingProductionInfo City::GetBuildingProductionInfo() const {
  BuildingProductionInfo info;
  if (!player) return info;

  // Abilities are sorted once before the building loop. Every maintenance exemption is kept, but
  // of each of the other three kinds only the last one found counts.
  std::vector<BuildingTypeEnum> maintenanceFree;
  const CivilizationAbility* miner = nullptr;
  const CivilizationAbility* merchantNavy = nullptr;
  const CivilizationAbility* culturalCenters = nullptr;
  for (const auto& a : player->abilities) {
    if (!a) continue;
    switch (a->ability) {
      case CivilizationAbilityEnum::NoMaintenanceCost: maintenanceFree.push_back(a->buildingType); break;
      case CivilizationAbilityEnum::MinerBuildingBonus: miner = a.get(); break;
      case CivilizationAbilityEnum::CustomMerchantNavy: merchantNavy = a.get(); break;
      case CivilizationAbilityEnum::CustomCulturalCenters: culturalCenters = a.get(); break;
      default: break;
    }
  }
  const bool kremlin = std::any_of(player->uniqueBuildings.begin(), player->uniqueBuildings.end(),
                                   [](const BuildingType* b) { return b && b->type == B::Kremlin; });
  // Checks the pointer along with the type, so that the uses below can read unitInConstruction
  // without testing it again.
  const bool buildingUnit = constructionType == ConstructTypeEnum::Unit && unitInConstruction;
  bool hasWorldWonder = false;

  auto add = [](bool isPercent, int value, int& flat, int& percent) {
    (isPercent ? percent : flat) += value;
  };

  for (const BuildingType* b : buildings) {
    if (!b) continue;
    add(b->foodIsPercent, b->food, info.food, info.foodPercent);
    add(b->productionIsPercent, b->production, info.production, info.productionPercent);
    add(b->goldIsPercent, b->gold, info.gold, info.goldPercent);
    add(b->searchIsPercent, b->search, info.search, info.searchPercent);
    add(b->cultureIsPercent, b->culture, info.culture, info.culturePercent);
    add(b->happyIsPercent, b->happy, info.happy, info.happyPercent);
    if (b->defenseIsPercent) {
      info.defensePercent += b->defense;
    } else {
      info.defense += b->defense;
      // A quarter of each building's own flat defence, rounded down: a building with 10 gives 12.
      // Percentage defence gets nothing extra.
      if (kremlin) info.defense += b->defense / 4;
    }
    // A building is free either by its kind, through an ability, or as this very record in
    // freeBuildings. Either way its yields still count.
    const bool free =
        std::find(maintenanceFree.begin(), maintenanceFree.end(), b->type) != maintenanceFree.end() ||
        std::find(freeBuildings.begin(), freeBuildings.end(), b) != freeBuildings.end();
    if (!free) info.goldMaintenance += b->maintenanceCost;
    info.spyDefense += b->spyDefense;
    if (b->isUniqueInWorld) hasWorldWonder = true;

    if (buildingUnit) {
      switch (unitInConstruction->dimension) {
        case UnitDimensionEnum::Air:
          if (b->bonusProductionAirUnit > 0) info.productionPercent += b->bonusProductionAirUnit;
          break;
        case UnitDimensionEnum::Land:
          if (b->bonusProductionLandUnit > 0) info.productionPercent += b->bonusProductionLandUnit;
          break;
        case UnitDimensionEnum::Naval:
          if (b->bonusProductionNavalUnit > 0) info.productionPercent += b->bonusProductionNavalUnit;
          break;
        default: break;
      }
    }

    // These come on top of what the building's record already added above. With size 5, a Library,
    // PublicSchool and PaperMill give two research each.
    switch (b->type) {
      case B::Library:
      case B::PublicSchool:
      case B::PaperMill: info.search += size / 2; break;
      case B::Lighthouse:
      case B::Harbor:
      case B::SeaPort:
        if (merchantNavy) info.gold += merchantNavy->gold;
        break;
      case B::Market:
      case B::Bank:
      case B::Pelourinho:
      case B::BlueSkyTower: info.goldPercent += 25; break;
      case B::StockExchange:
      case B::SatrapCourt: info.goldPercent += 33; break;
      case B::Forum: info.goldPercent += 30; break;
      case B::Hanse:
        info.goldPercent += 25;
        info.productionPercent += 5;
        break;
      case B::CoffeeHouse: info.productionPercent += 5; break;
      case B::Workshop:
      case B::Factory:
      case B::HooverDam:
      case B::FusionReactor: info.productionPercent += 10; break;
      // Helps only while a building is being constructed, not a unit.
      case B::Windmill:
        if (constructionType == ConstructTypeEnum::Building) info.productionPercent += 10;
        break;
      case B::NuclearPlant:
      case B::SolarPlant: info.productionPercent += 15; break;
      case B::ResearchLab: info.searchPercent += 50; break;
      case B::BroadcastTower:
      case B::CNTower: info.culturePercent += 33; break;
      case B::FloatingGardens: info.foodPercent += 15; break;
      case B::HydroponicFarm: info.foodPercent += 20; break;
      default: break;
    }

    // A criterion left at None fits every building, and the bonus is added once for each building
    // that passes. An ability worth 2 gold for a category gives 4 with two such buildings.
    // Abilities that name an improvement are counted per cell in GetResourceProduction instead.
    for (const auto& a : player->abilities) {
      if (!a || a->ability != CivilizationAbilityEnum::CityBonus ||
          a->improvementType != TerrainImprovementTypeEnum::None)
        continue;
      if (a->onlyInCapital && !isCapital) continue;
      if (a->onlyForWonder && !b->isUniqueInWorld) continue;
      if (a->buildingType != B::None && a->buildingType != b->type) continue;
      if (a->buildingCategory != BuildingCategoryEnum::None && a->buildingCategory != b->category)
        continue;
      add(a->searchIsPercent, a->search, info.search, info.searchPercent);
      add(a->goldIsPercent, a->gold, info.gold, info.goldPercent);
      add(a->productionIsPercent, a->production, info.production, info.productionPercent);
      add(a->foodIsPercent, a->food, info.food, info.foodPercent);
      add(a->cultureIsPercent, a->culture, info.culture, info.culturePercent);
    }

    if (miner) {
      static constexpr ResourceTypeEnum kMined[] = {
          ResourceTypeEnum::Gold,      ResourceTypeEnum::Coal,  ResourceTypeEnum::Oil,
          ResourceTypeEnum::Uranium,   ResourceTypeEnum::Aluminium, ResourceTypeEnum::Stone,
          ResourceTypeEnum::Gems,      ResourceTypeEnum::Marble};
      // The bonus comes once for a building that requires any of these resources, however many of
      // them it lists.
      const bool mined = std::any_of(b->resourceRequired.begin(), b->resourceRequired.end(),
                                     [](ResourceTypeEnum r) {
                                       return std::find(std::begin(kMined), std::end(kMined), r) !=
                                              std::end(kMined);
                                     });
      if (mined) {
        info.production += miner->production;
        info.gold += miner->gold;
      }
    }
  }

  // Outside the building loop, so a second wonder in the city adds nothing. An ability with 2
  // culture gives 20 percentage points.
  if (culturalCenters && hasWorldWonder) info.culturePercent += 10 * culturalCenters->culture;

  // These come from the owner's list and not from the city's buildings, so they reach each city of
  // the owner, wherever the building stands.
  for (const BuildingType* u : player->uniqueBuildings) {
    if (!u) continue;
    switch (u->type) {
      case B::TempleOfArtemis:
        info.foodPercent += 10;
        if (buildingUnit && unitInConstruction->combatType == UnitCombatTypeEnum::Ranged)
          info.productionPercent += 15;
        break;
      case B::ForbiddenPalace: info.happy += 1; break;
      case B::SistineChapel: info.culturePercent += 25; break;
      case B::StatueOfLiberty: info.production += 1; break;
      case B::InternationalSpaceStation:
        info.production += 1;
        info.search += 1;
        break;
      case B::Krepost: info.culturePercent += 33; break;
      case B::NationalIntelligenceAgency:
      case B::GreatFirewall: info.spyDefense += 1; break;
      default: break;  // the Kremlin acts on each building's defence above
    }
  }
  return info;
}

void City::UpdateNumbers() {
  if (!player) return;
  Player& owner = *player;
  // Takes out exactly what the previous call put in, so gold and search must not be changed
  // elsewhere between two calls, or the owner's totals drift. The new values go back in near the
  // end.
  owner.goldPerTurn -= gold;
  owner.searchPerTurn -= search;

  SetBaseNumbers();
  BuildingProductionInfo info = GetBuildingProductionInfo();

  const bool buildingBuilding =
      constructionType == ConstructTypeEnum::Building && buildingInConstruction;
  const bool buildingUnit = constructionType == ConstructTypeEnum::Unit && unitInConstruction;
  auto toProduction = [&info](bool isPercent, int value) {
    (isPercent ? info.productionPercent : info.production) += value;
  };

  for (const auto& a : owner.abilities) {
    if (!a) continue;
    switch (a->ability) {
      case CivilizationAbilityEnum::CityBonus:
        if (a->buildingType == B::None && a->buildingCategory == BuildingCategoryEnum::None &&
            a->improvementType == TerrainImprovementTypeEnum::None && a->onlyForWonder &&
            (!a->onlyInCapital || isCapital)) {
          info.food += a->food;
          info.production += a->production;
          info.gold += a->gold;
          info.search += a->search;
          info.happy += a->happy;
        }
        break;
      // Counts only while the building under construction already stands in the capital; units
      // gain nothing from it.
      case CivilizationAbilityEnum::BonusIfAlreadyInCapital: {
        const City* capital = owner.capitalCity.Get();
        if (buildingBuilding && capital && capital->HasBuilding(buildingInConstruction->type))
          toProduction(a->productionIsPercent, a->production);
        break;
      }
      // Every criterion the ability names must hold, and one it leaves open is ignored. Since a
      // city constructs either a building or a unit, an ability naming both a building category
      // and a unit kind can't apply.
      case CivilizationAbilityEnum::ConstructionBonus: {
        bool ok = true;
        if (a->onlyInCapital && !isCapital) ok = false;
        if (a->onlyForWonder && !(buildingBuilding && buildingInConstruction->isUniqueInWorld))
          ok = false;
        if (a->buildingCategory != BuildingCategoryEnum::None &&
            !(buildingBuilding && buildingInConstruction->category == a->buildingCategory))
          ok = false;
        if (a->unitCategory != UnitCategoryEnum::None &&
            !(buildingUnit && unitInConstruction->category == a->unitCategory))
          ok = false;
        if (a->unitType != UnitTypeEnum::None &&
            !(buildingUnit && unitInConstruction->type == a->unitType))
          ok = false;
        if (ok) toProduction(a->productionIsPercent, a->production);
        break;
      }
      // Paid for each full pair of citizens: size 7 with 2 gold gives 6.
      case CivilizationAbilityEnum::CustomMerchant: info.gold += a->gold * (size / 2); break;
      case CivilizationAbilityEnum::CustomLandMaster:
        if (isCapital) {
          info.food += a->food;
          info.foodPercent += 5 * a->food;
        }
        break;
      case CivilizationAbilityEnum::CustomWorker:
        info.production += a->production;
        // Each point of the ability's production is worth five percentage points on top of the
        // flat amount, but only for buildings.
        if (buildingBuilding) info.productionPercent += 5 * a->production;
        break;
      case CivilizationAbilityEnum::CustomWarriorCode:
        if (buildingUnit && unitInConstruction->combatType == UnitCombatTypeEnum::Melee)
          info.productionPercent += 5 * a->production;
        break;
      case CivilizationAbilityEnum::CustomMaritimeInfra:
        if (distanceToWater == 1) info.production += a->production;
        break;
      default: break;
    }
  }

  // All flat bonuses go in before any percentage, so that they are scaled too. 10 food plus 4 at
  // 125 percent gives 17, while scaling first would give 16. Maintenance is kept apart and
  // subtracted later, unscaled.
  food += info.food;
  production += info.production;
  gold += info.gold;
  search += info.search;
  culture += info.culture;
  happy += info.happy;
  spyDefense += info.spyDefense;
  SetDefense(defense + info.defense);
  goldMaintenance = info.goldMaintenance;

  food = Percent(food, info.foodPercent);
  production = Percent(production, info.productionPercent);
  gold = Percent(gold, info.goldPercent);
  search = Percent(search, info.searchPercent);
  SetDefense(Percent(defense, info.defensePercent));
  culture = Percent(culture, info.culturePercent);
  happy = Percent(happy, info.happyPercent);

  const Party* party = CurrentParty();
  if (party) production *= party->productionSpeed;

  // Subtracted after the percentage on happiness, so buildings can't scale the disorder, and
  // before the happiness steps, so that it counts in them.
  happy -= civilDisorderPower;

  // Each point below zero costs a tenth of production, gold and research: at -2, 15 production
  // becomes 12. GlobeTheatre lifts the city to 0, which brings neither penalty nor bonus.
  // Production and gold at or below zero are left as they are, since scaling would shrink a
  // deficit.
  if (happy < 0) {
    if (HasBuilding(B::GlobeTheatre)) {
      happy = 0;
    } else {
      // Keeps the factor at 10 percent or more. At -10 it would reach zero, and beyond that turn
      // yields negative.
      happy = std::max(happy, -9);
      const int f = 100 + 10 * happy;
      if (production > 0) production = Percent(production, f);
      if (gold > 0) gold = Percent(gold, f);
      search = Percent(search, f);
    }
  } else if (happy >= 3) {
    // Five percent from 3 to 5 happiness and ten from 6 on; 1 and 2 change nothing. Rounding down
    // means that the smaller bonus shows only from 20 upward: 19 stays 19.
    const int f = happy >= 6 ? 110 : 105;
    if (production > 0) production = Percent(production, f);
    if (gold > 0) gold = Percent(gold, f);
    search = Percent(search, f);
  }

  // Units beyond size plus five cost one gold each: ten units in a city of size 3 cost 2. The cast
  // matters, because an unsigned subtraction would wrap instead of going below zero. Upkeep and
  // maintenance come after the happiness factor, so they are charged in full.
  const int upkeep = std::max(static_cast<int>(units.size()) - (size + 5), 0);
  food += foodComm;
  production += prodComm;
  gold = gold + goldComm - upkeep - goldMaintenance;

  if (!tradeRoutes.empty()) {
    for (const auto& a : owner.abilities) {
      // The ability pays once for having any route, and only the first one found counts.
      // The_Internet pays for each route.
      if (a && a->ability == CivilizationAbilityEnum::TradeRouteBonus) {
        gold += a->gold;
        break;
      }
    }
    if (owner.KnowsTechnology(TechnologyTypeEnum::The_Internet))
      gold += static_cast<int>(tradeRoutes.size());
  }

  if (owner.control == PlayerControlEnum::AI && party) {
    // King adds a third but at least 4, Prince a fifth but at least 2, and Rookie loses a tenth
    // but at least 1. So 9 becomes 13, 11 or 8. The minimum also lifts negative values for King
    // and Prince, while Rookie leaves them unchanged.
    auto level = [&](int v) {
      switch (party->aiLevel) {
        case AILevelEnum::King: return v + std::max(v / 3, 4);
        case AILevelEnum::Prince: return v + std::max(v / 5, 2);
        case AILevelEnum::Rookie: return v > 0 ? v - std::max(v / 10, 1) : v;
        default: return v;
      }
    };
    gold = level(gold);
    production = level(production);
    food = level(food);
    search = level(search);
  }

  // A quarter of the production is credited as gold or research, rounded down: 18 gives 4.
  // Production itself is not reduced.
  if (buildingBuilding) {
    if (buildingInConstruction->type == B::Wealth && gold > 0) gold += production * 25 / 100;
    if (buildingInConstruction->type == B::Science && production > 0)
      search += production * 25 / 100;
  }

  // Gold and search must be final here. A later change to either would not be in the owner's
  // totals, yet the next call would subtract it.
  owner.goldPerTurn += gold;
  owner.searchPerTurn += search;

  // Each citizen eats two food. This comes after the computer player's adjustment, so consumption
  // is not scaled. From here on food is the surplus, which may be negative, and the growth
  // estimate relies on that.
  food -= 2 * size;

  if (IsUserPlayer(&owner)) ViewRefresh::Request(View::ResourceBar, &owner);
  RefreshRow();
}

int City::GetRequiredTimeToGrowth() const {
  // -1 means that the city won't grow at this rate; the check also keeps the divisor positive.
  // With 30 needed, 12 stored and a surplus of 5, the answer is 4 turns.
  if (food <= 0) return -1;
  return CeilDiv(GetRequiredFoodForGrowth() - totalFood, food);
}

int City::GetRequiredTimeToExpand() const {
  // As with growth, -1 means never at this rate, and a zero divisor is kept out.
  if (culture <= 0) return -1;
  return CeilDiv(GetRequiredCultureForExpand() - totalCulture, culture);
}

int City::GetRequiredTimeToConstruct(const BuildingType& building) const {
  // These two are never completed; UpdateNumbers credits part of the production for as long as
  // they are chosen.
  if (building.type == B::Wealth || building.type == B::Science) return -1;
  if (production <= 0) return -1;
  // Stored production may exceed the cost, which makes the quotient negative; the result is then 0
  // turns.
  return std::max(CeilDiv(building.constructionCost - totalProduction, production), 0);
}

int City::GetRequiredTimeToConstruct(const UnitType& unit) const {
  if (production <= 0) return -1;
  return std::max(CeilDiv(unit.constructionCost - totalProduction, production), 0);
}

void City::RefreshAvailableResources() {
  resourcesAvailable.clear();
  // Keeps each resource once, whether it comes from several cells or from trade as well.
  auto list = [this](ResourceTypeEnum r) {
    if (std::find(resourcesAvailable.begin(), resourcesAvailable.end(), r) ==
        resourcesAvailable.end())
      resourcesAvailable.push_back(r);
  };
  if (player) {
    for (const CellHandle& h : territory) {
      const Hex::HexCell* c = h.Get();
      if (!c || !c->improvementType) continue;
      // A resource counts only if the owner can see it and the cell's improvement is one that
      // exploits it. A mismatched improvement leaves it out.
      const ResourceType* r = c->GetResourceType(*player);
      if (!r) continue;
      for (const auto& imp : r->improvements) {
        if (imp.type == c->improvementType->type) {
          list(r->type);
          break;
        }
      }
    }
  }
  for (const auto& route : tradeRoutes) {
    if (!route) continue;
    // The city may be either end of a route, so the partner is whichever end isn't this city.
    const TradeCity& other = route->fromCity.city.Get() == this ? route->withCity : route->fromCity;
    for (ResourceTypeEnum r : other.resources) list(r);
  }
}

void City::Update3DCity() {
  // The old model goes first, so each early return below leaves the city without a model rather
  // than with an outdated one.
  if (Engine::Object* old = city3dObject.Get()) old->Destroy();
  city3dObject.Reset();
  const GameData* rules = Rules();
  if (!rules || !player) return;
  const Era* era = rules->GetEra(player->era);
  // The model depends on both the owner's era and the city's size, so a change in either calls for
  // a new one.
  const CitySize* stage = era ? era->GetCitySize(size) : nullptr;
  if (!stage || stage->modelFile.empty()) return;
  Engine::Engine& engine = GetEngine();
  if (!engine.HasTemplate(stage->modelFile)) return;
  city3dObject = engine.Instantiate(stage->modelFile, &GetObject());
}

void City::Destroy() {
  // Releases only cells that still name this city; a cell that has since passed to another city
  // keeps its new holder. The owner lets go of the city next, and its object is destroyed last,
  // while nothing here needs it any more.
  for (const CellHandle& h : territory)
    if (Hex::HexCell* c = h.Get(); c && c->territory.Get() == this) c->SetTerritory(nullptr);
  if (player) player->RemoveCity(*this);
  GetObject().Destroy();
}

// The same notice that SetPlayer gives, since the cells this city held lose their holder.
void City::OnDestroy() { Hex::HoldersChanged(); }

}  // namespace Kelvarin::Game
