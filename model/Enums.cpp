// Name tables of the game enumerations; see Enums.h.
#include "model/enums/AdvisorEnums.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/enums/WebEnums.h"

namespace Kelvarin {

// The pattern of all the functions here: a constexpr table local to the function, returned as a
// span. The using enum is confined to the function body, so rows can use bare names although None,
// Gold and others occur in many enumerations. The table is built at compile time, so it is ready
// even when another source file asks for it while its own globals are being initialised.
std::span<const EnumEntry<Kelvarin::Hex::HexBiomeEnum>> EnumTraits<Kelvarin::Hex::HexBiomeEnum>::Entries() {
  using enum Kelvarin::Hex::HexBiomeEnum;
  // A value without a row here has no name: EnumName gives an empty view for it, and ParseEnum and
  // EnumFromInt cannot produce it. The text is typed separately from the enumerator, so the two
  // have to be kept alike by hand. None closes this table instead of opening it, so write
  // HexBiomeEnum::None in full and do not expect `{}` to mean it.
  static constexpr EnumEntry<Kelvarin::Hex::HexBiomeEnum> table[] = {
    {Ocean, "Ocean"}, {DeepOcean, "DeepOcean"}, {Plain, "Plain"}, {Grassland, "Grassland"},
    {Forest, "Forest"}, {Jungle, "Jungle"}, {Marsh, "Marsh"}, {Mountain, "Mountain"},
    {Tundra, "Tundra"}, {Ice, "Ice"}, {Lake, "Lake"}, {Desert, "Desert"}, {Snow, "Snow"},
    {None, "None"},
  };
  // The span takes its length from the array, so adding a row needs no count to be changed. It
  // stays valid after the return because the table is static; an ordinary local array would leave
  // it dangling.
  return table;
}

// None is an ordinary row, so ParseEnum accepts "None" as a size. Code that needs a real island
// size has to refuse that value as well as an empty result.
std::span<const EnumEntry<Kelvarin::Hex::HexIslandSizeEnum>> EnumTraits<Kelvarin::Hex::HexIslandSizeEnum>::Entries() {
  using enum Kelvarin::Hex::HexIslandSizeEnum;
  static constexpr EnumEntry<Kelvarin::Hex::HexIslandSizeEnum> table[] = {
    {None, "None"}, {Small, "Small"}, {Medium, "Medium"}, {Big, "Big"}, {ExtraBig, "ExtraBig"},
  };
  return table;
}

// There is no None row: each value is a real shape, and the enumeration cannot express "not
// chosen". Unknown text is reported only by the empty optional.
std::span<const EnumEntry<Kelvarin::Hex::HexIslandShapeEnum>> EnumTraits<Kelvarin::Hex::HexIslandShapeEnum>::Entries() {
  using enum Kelvarin::Hex::HexIslandShapeEnum;
  static constexpr EnumEntry<Kelvarin::Hex::HexIslandShapeEnum> table[] = {
    {Square, "Square"}, {Perlin, "Perlin"}, {Radial, "Radial"}, {Round, "Round"},
  };
  return table;
}

// Random, Custom and Load stand in one list with the named worlds, so a loop over the rows meets
// them too. A menu or a random pick built from this table has to filter what it does not want.
std::span<const EnumEntry<Kelvarin::Hex::HexWorldTypeEnum>> EnumTraits<Kelvarin::Hex::HexWorldTypeEnum>::Entries() {
  using enum Kelvarin::Hex::HexWorldTypeEnum;
  static constexpr EnumEntry<Kelvarin::Hex::HexWorldTypeEnum> table[] = {
    {Random, "Random"}, {Continents, "Continents"}, {Fractal, "Fractal"},
    {SeaInCenter, "SeaInCenter"}, {Europe, "Europe"}, {Earth, "Earth"}, {Custom, "Custom"},
    {Water, "Water"}, {Load, "Load"},
  };
  return table;
}

// The type is spelled Climat, without a final e, and typeName follows it. Random closes this table
// but opens the one for world types, so carry a choice between the two by name and not by number.
std::span<const EnumEntry<Kelvarin::Hex::HexWorldClimatEnum>> EnumTraits<Kelvarin::Hex::HexWorldClimatEnum>::Entries() {
  using enum Kelvarin::Hex::HexWorldClimatEnum;
  static constexpr EnumEntry<Kelvarin::Hex::HexWorldClimatEnum> table[] = {
    {Barren, "Barren"}, {Normal, "Normal"}, {Wet, "Wet"}, {Custom, "Custom"},
    {Random, "Random"},
  };
  return table;
}

// Small, Medium and Big also occur in the island and brush sizes, but here VerySmall comes before
// them. Position in one size table is no guide to position in another.
std::span<const EnumEntry<Kelvarin::Hex::HexWorldSizeEnum>> EnumTraits<Kelvarin::Hex::HexWorldSizeEnum>::Entries() {
  using enum Kelvarin::Hex::HexWorldSizeEnum;
  static constexpr EnumEntry<Kelvarin::Hex::HexWorldSizeEnum> table[] = {
    {VerySmall, "VerySmall"}, {Small, "Small"}, {Medium, "Medium"}, {Big, "Big"},
    {Custom, "Custom"},
  };
  return table;
}

// The rows from Milk to Whale are the twenty-two resources, in the order ResourceTypeEnum has
// them. Milk is the fourth row here and the second there, and House follows Whale, so a resource
// added at the end of both tables would not keep that distance. Translate between the two by name.
std::span<const EnumEntry<Kelvarin::Hex::FeatureEnum>> EnumTraits<Kelvarin::Hex::FeatureEnum>::Entries() {
  using enum Kelvarin::Hex::FeatureEnum;
  static constexpr EnumEntry<Kelvarin::Hex::FeatureEnum> table[] = {
    {Nothing, "Nothing"}, {Clean, "Clean"}, {River, "River"}, {Milk, "Milk"}, {Wheat, "Wheat"},
    {Banana, "Banana"}, {Corn, "Corn"}, {Meat, "Meat"}, {Fish, "Fish"}, {Wine, "Wine"},
    {Gold, "Gold"}, {Coal, "Coal"}, {Horse, "Horse"}, {Sheep, "Sheep"}, {Oil, "Oil"},
    {Uranium, "Uranium"}, {Sugar, "Sugar"}, {Iron, "Iron"}, {Aluminium, "Aluminium"},
    {Stone, "Stone"}, {Gems, "Gems"}, {Marble, "Marble"}, {Ivory, "Ivory"}, {Citrus, "Citrus"},
    {Whale, "Whale"}, {House, "House"},
  };
  return table;
}

// With three rows and no None, a brush always has one of these sizes as far as the table is
// concerned. A caller that fails to parse one has to pick the fallback itself.
std::span<const EnumEntry<Kelvarin::Hex::BrushSizeEnum>> EnumTraits<Kelvarin::Hex::BrushSizeEnum>::Entries() {
  using enum Kelvarin::Hex::BrushSizeEnum;
  static constexpr EnumEntry<Kelvarin::Hex::BrushSizeEnum> table[] = {
    {Small, "Small"}, {Medium, "Medium"}, {Big, "Big"},
  };
  return table;
}

// Science and Culture are names in other enumerations too, for instance among the city priorities
// and the icons. The type given to ParseEnum decides which is meant.
std::span<const EnumEntry<Kelvarin::Hex::VictoryConditionEnum>> EnumTraits<Kelvarin::Hex::VictoryConditionEnum>::Entries() {
  using enum Kelvarin::Hex::VictoryConditionEnum;
  static constexpr EnumEntry<Kelvarin::Hex::VictoryConditionEnum> table[] = {
    {None, "None"}, {Supremacy, "Supremacy"}, {Science, "Science"}, {Culture, "Culture"},
    {Score, "Score"},
  };
  return table;
}

// Lan is written as a word, with only its first letter in upper case, so "LAN" does not parse.
// LocalMultiplayer is one word with no space.
std::span<const EnumEntry<Kelvarin::Game::PartyModeEnum>> EnumTraits<Kelvarin::Game::PartyModeEnum>::Entries() {
  using enum Kelvarin::Game::PartyModeEnum;
  static constexpr EnumEntry<Kelvarin::Game::PartyModeEnum> table[] = {
    {Standalone, "Standalone"}, {LocalMultiplayer, "LocalMultiplayer"}, {Lan, "Lan"},
    {Online, "Online"},
  };
  return table;
}

// None and Playing are shared with PlayerStatusEnum. They are separate types, so comparing a
// party's status with a player's does not compile without casts.
std::span<const EnumEntry<Kelvarin::Game::PartyStatusEnum>> EnumTraits<Kelvarin::Game::PartyStatusEnum>::Entries() {
  using enum Kelvarin::Game::PartyStatusEnum;
  static constexpr EnumEntry<Kelvarin::Game::PartyStatusEnum> table[] = {
    {None, "None"}, {WaitingOnPlayers, "WaitingOnPlayers"}, {Starting, "Starting"},
    {Playing, "Playing"},
  };
  return table;
}

// Falling back to the first row when a name is unknown would turn a damaged or newer setting into
// Open. An empty parse result is better treated as an error or mapped to a deliberate choice.
std::span<const EnumEntry<Kelvarin::Game::PartyVisibilityEnum>> EnumTraits<Kelvarin::Game::PartyVisibilityEnum>::Entries() {
  using enum Kelvarin::Game::PartyVisibilityEnum;
  static constexpr EnumEntry<Kelvarin::Game::PartyVisibilityEnum> table[] = {
    {Open, "Open"}, {Private, "Private"}, {Secret, "Secret"},
  };
  return table;
}

// AI is upper case in both letters. Barbarian names a kind of control here and a kind of unit in
// UnitTypeEnum, with no link between the two values.
std::span<const EnumEntry<Kelvarin::Game::PlayerControlEnum>> EnumTraits<Kelvarin::Game::PlayerControlEnum>::Entries() {
  using enum Kelvarin::Game::PlayerControlEnum;
  static constexpr EnumEntry<Kelvarin::Game::PlayerControlEnum> table[] = {
    {Human, "Human"}, {AI, "AI"}, {Barbarian, "Barbarian"},
  };
  return table;
}

// Ready, Busy and Loading have no counterpart among the party states, so a player's status cannot
// be turned into a party's status by name in general.
std::span<const EnumEntry<Kelvarin::Game::PlayerStatusEnum>> EnumTraits<Kelvarin::Game::PlayerStatusEnum>::Entries() {
  using enum Kelvarin::Game::PlayerStatusEnum;
  static constexpr EnumEntry<Kelvarin::Game::PlayerStatusEnum> table[] = {
    {None, "None"}, {Ready, "Ready"}, {Busy, "Busy"}, {Loading, "Loading"},
    {Playing, "Playing"},
  };
  return table;
}

// New values go to the end whatever they mean, so a level weaker than King would still be listed
// after it. Number order is therefore not a dependable measure of strength.
std::span<const EnumEntry<Kelvarin::Game::AILevelEnum>> EnumTraits<Kelvarin::Game::AILevelEnum>::Entries() {
  using enum Kelvarin::Game::AILevelEnum;
  static constexpr EnumEntry<Kelvarin::Game::AILevelEnum> table[] = {
    {Rookie, "Rookie"}, {Equal, "Equal"}, {Prince, "Prince"}, {King, "King"},
  };
  return table;
}

// Ancient to Future run in historical order, with None in front. Scoped enumerations can be
// compared with <, which gives earlier and later as long as that order holds; an era added at the
// end that belongs in the middle would break such comparisons.
std::span<const EnumEntry<Kelvarin::Game::EraEnum>> EnumTraits<Kelvarin::Game::EraEnum>::Entries() {
  using enum Kelvarin::Game::EraEnum;
  static constexpr EnumEntry<Kelvarin::Game::EraEnum> table[] = {
    {None, "None"}, {Ancient, "Ancient"}, {Classic, "Classic"}, {Medieval, "Medieval"},
    {Renaissance, "Renaissance"}, {Industrial, "Industrial"}, {Modern, "Modern"},
    {Future, "Future"},
  };
  return table;
}

// After None the eighteen civilizations are in alphabetical order. That is no rule to restore: a
// new one goes after Russia even if its name starts with A, since sorting it in would shift the
// stored numbers.
std::span<const EnumEntry<Kelvarin::Game::CivilizationEnum>> EnumTraits<Kelvarin::Game::CivilizationEnum>::Entries() {
  using enum Kelvarin::Game::CivilizationEnum;
  static constexpr EnumEntry<Kelvarin::Game::CivilizationEnum> table[] = {
    {None, "None"}, {America, "America"}, {Arabia, "Arabia"}, {Austria, "Austria"},
    {Aztec, "Aztec"}, {Brazil, "Brazil"}, {China, "China"}, {Egypt, "Egypt"},
    {England, "England"}, {France, "France"}, {Germany, "Germany"}, {Greece, "Greece"},
    {India, "India"}, {Japan, "Japan"}, {Ottoman, "Ottoman"}, {Persia, "Persia"},
    {Poland, "Poland"}, {Portugal, "Portugal"}, {Russia, "Russia"},
  };
  return table;
}

// The ten names that begin with Custom stand together, from CustomMerchant to
// CustomStartWithMoreTech, and five other rows follow them. A further one would be added after
// ArmyBonus, outside that run, so testing for the group by a range of values would miss it. The 50
// in DiscountTile50 is part of the name and not read as a number anywhere in the lookup.
std::span<const EnumEntry<Kelvarin::Game::CivilizationAbilityEnum>> EnumTraits<Kelvarin::Game::CivilizationAbilityEnum>::Entries() {
  using enum Kelvarin::Game::CivilizationAbilityEnum;
  static constexpr EnumEntry<Kelvarin::Game::CivilizationAbilityEnum> table[] = {
    {None, "None"}, {NoMaintenanceCost, "NoMaintenanceCost"}, {CityBonus, "CityBonus"},
    {BonusIfAlreadyInCapital, "BonusIfAlreadyInCapital"},
    {UnhappinessCitiesHalved, "UnhappinessCitiesHalved"}, {DiscountTile50, "DiscountTile50"},
    {FreeBuilding, "FreeBuilding"}, {ConstructionBonus, "ConstructionBonus"},
    {LuxuryResourceBonus, "LuxuryResourceBonus"}, {MinerBuildingBonus, "MinerBuildingBonus"},
    {TradeRouteBonus, "TradeRouteBonus"}, {StrategicResourceBonus, "StrategicResourceBonus"},
    {UnitBonus, "UnitBonus"}, {CustomMerchant, "CustomMerchant"},
    {CustomLandMaster, "CustomLandMaster"}, {CustomWorker, "CustomWorker"},
    {CustomWarriorCode, "CustomWarriorCode"}, {CustomFreeThought, "CustomFreeThought"},
    {CustomMaritimeInfra, "CustomMaritimeInfra"}, {CustomMerchantNavy, "CustomMerchantNavy"},
    {CustomCulturalCenters, "CustomCulturalCenters"},
    {CustomStartWithMoreGold, "CustomStartWithMoreGold"},
    {CustomStartWithMoreTech, "CustomStartWithMoreTech"},
    {ForestJungleBonus, "ForestJungleBonus"}, {DesertMaster, "DesertMaster"},
    {BonusUnitKilled, "BonusUnitKilled"}, {Scientist, "Scientist"}, {ArmyBonus, "ArmyBonus"},
  };
  return table;
}

// Unknown comes before None, and the two are different values. The rule that a leading None is 0
// does not apply here, so code that means None has to name it and not rely on `{}`.
std::span<const EnumEntry<Kelvarin::Game::DiplomacyTypeEnum>> EnumTraits<Kelvarin::Game::DiplomacyTypeEnum>::Entries() {
  using enum Kelvarin::Game::DiplomacyTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::DiplomacyTypeEnum> table[] = {
    {Unknown, "Unknown"}, {None, "None"}, {Friend, "Friend"}, {Ally, "Ally"}, {War, "War"},
  };
  return table;
}

// There is no None row, so an offer that has not been chosen yet needs some other mark, such as an
// empty optional. Gold and Technology are kinds of offer here, not amounts or particular
// technologies.
std::span<const EnumEntry<Kelvarin::Game::DiplomacyOfferTypeEnum>> EnumTraits<Kelvarin::Game::DiplomacyOfferTypeEnum>::Entries() {
  using enum Kelvarin::Game::DiplomacyOfferTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::DiplomacyOfferTypeEnum> table[] = {
    {Treaty, "Treaty"}, {Gold, "Gold"}, {OpenBorders, "OpenBorders"},
    {Technology, "Technology"}, {DeclareWarOnPlayer, "DeclareWarOnPlayer"},
    {ExchangeMaps, "ExchangeMaps"},
  };
  return table;
}

// The idle value is called Nothing, not None, so ParseEnum gives no result for "None". Generic
// code that looks for an empty value by name has to know both spellings.
std::span<const EnumEntry<Kelvarin::Game::SpyActionEnum>> EnumTraits<Kelvarin::Game::SpyActionEnum>::Entries() {
  using enum Kelvarin::Game::SpyActionEnum;
  static constexpr EnumEntry<Kelvarin::Game::SpyActionEnum> table[] = {
    {Nothing, "Nothing"}, {MoveToCity, "MoveToCity"}, {Surveillance, "Surveillance"},
    {StealTechnology, "StealTechnology"}, {Sabotage, "Sabotage"}, {Corruption, "Corruption"},
    {CivilDisorder, "CivilDisorder"}, {DefendCity, "DefendCity"},
  };
  return table;
}

// Custom is not the last row: Gold follows it. Code must not take the end of the table for the
// custom setting, nor assume that everything before the end is a preset.
std::span<const EnumEntry<Kelvarin::Game::CityManageEnum>> EnumTraits<Kelvarin::Game::CityManageEnum>::Entries() {
  using enum Kelvarin::Game::CityManageEnum;
  static constexpr EnumEntry<Kelvarin::Game::CityManageEnum> table[] = {
    {Expansion, "Expansion"}, {Production, "Production"}, {Science, "Science"},
    {Balanced, "Balanced"}, {Custom, "Custom"}, {Gold, "Gold"},
  };
  return table;
}

// As with the spy actions, the empty value is Nothing. Unit and Building are single rows here and
// tell the kind only, so the value alone does not identify a particular unit or building.
std::span<const EnumEntry<Kelvarin::Game::ConstructTypeEnum>> EnumTraits<Kelvarin::Game::ConstructTypeEnum>::Entries() {
  using enum Kelvarin::Game::ConstructTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::ConstructTypeEnum> table[] = {
    {Nothing, "Nothing"}, {Unit, "Unit"}, {Building, "Building"},
  };
  return table;
}

// Buy is also a StyleEnum name. The types differ, so a mode cannot be handed over where a style is
// expected, although EnumName gives the same text for both.
std::span<const EnumEntry<Kelvarin::Game::UICityProductionModeEnum>> EnumTraits<Kelvarin::Game::UICityProductionModeEnum>::Entries() {
  using enum Kelvarin::Game::UICityProductionModeEnum;
  static constexpr EnumEntry<Kelvarin::Game::UICityProductionModeEnum> table[] = {
    {Construction, "Construction"}, {Buy, "Buy"}, {Home, "Home"},
  };
  return table;
}

// The spy rows resemble SpyActionEnum but cannot be derived from it by adding a prefix. Sabotage
// does become SpySabotage, yet StealTechnology corresponds in wording to SpyStealTech and
// MoveToCity to SpyMovedToCity. An explicit mapping is needed between an action and its
// notification.
std::span<const EnumEntry<Kelvarin::Game::NotificationTypeEnum>> EnumTraits<Kelvarin::Game::NotificationTypeEnum>::Entries() {
  using enum Kelvarin::Game::NotificationTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::NotificationTypeEnum> table[] = {
    {None, "None"}, {WonderBuilt, "WonderBuilt"}, {UnitAttacked, "UnitAttacked"},
    {CityAttacked, "CityAttacked"}, {Ally, "Ally"}, {War, "War"}, {UnitKilled, "UnitKilled"},
    {EnemyUnitApproaching, "EnemyUnitApproaching"}, {CityLost, "CityLost"},
    {SpyArrested, "SpyArrested"}, {SpySabotage, "SpySabotage"}, {SpyStealTech, "SpyStealTech"},
    {SpyCivilDisorder, "SpyCivilDisorder"}, {SpyCorruption, "SpyCorruption"},
    {SpyMovedToCity, "SpyMovedToCity"}, {SpySurveillance, "SpySurveillance"},
    {SpyFailedAction, "SpyFailedAction"}, {UnitPromotion, "UnitPromotion"},
    {CityNoFood, "CityNoFood"},
  };
  return table;
}

// Icons for notifications mostly have a Notification prefix, but the wording differs from
// NotificationTypeEnum: NotificationWonder stands beside WonderBuilt, and CityNoFood has the same
// name in both tables with no prefix. Choosing an icon by composing its name would therefore fail
// for some of them. None and NA are two separate values, so a test for one does not catch the
// other.
std::span<const EnumEntry<Kelvarin::Game::IconTypeEnum>> EnumTraits<Kelvarin::Game::IconTypeEnum>::Entries() {
  using enum Kelvarin::Game::IconTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::IconTypeEnum> table[] = {
    {None, "None"}, {Power, "Power"}, {Defense, "Defense"}, {Move, "Move"},
    {Visibility, "Visibility"}, {AttackRange, "AttackRange"}, {HP, "HP"},
    {Production, "Production"}, {Gold, "Gold"}, {Search, "Search"}, {Culture, "Culture"},
    {Happy, "Happy"}, {Food, "Food"}, {Health, "Health"}, {Military, "Military"},
    {Marketing, "Marketing"}, {Research, "Research"}, {Manufacturing, "Manufacturing"},
    {Land, "Land"}, {Naval, "Naval"}, {Air, "Air"}, {Melee, "Melee"}, {Ranged, "Ranged"},
    {Hex, "Hex"}, {Map, "Map"}, {Energy, "Energy"}, {Maintenance, "Maintenance"},
    {SpyDefense, "SpyDefense"}, {NotificationWonder, "NotificationWonder"},
    {NotificationAttacked, "NotificationAttacked"}, {NotificationAlly, "NotificationAlly"},
    {NotificationWar, "NotificationWar"}, {NotificationUnitKilled, "NotificationUnitKilled"},
    {NotificationUnitWarning, "NotificationUnitWarning"},
    {NotificationSpyArrested, "NotificationSpyArrested"},
    {NotificationSpySabotage, "NotificationSpySabotage"},
    {NotificationSpyTech, "NotificationSpyTech"},
    {NotificationCityLost, "NotificationCityLost"}, {Trade, "Trade"}, {Spy, "Spy"}, {NA, "NA"},
    {Army2, "Army2"}, {Army3, "Army3"}, {Promotion, "Promotion"}, {CityNoFood, "CityNoFood"},
  };
  return table;
}

// Apart from None, each name here is also a FeatureEnum name, so going from resource to feature by
// name finds a row every time. The other way can fail, as River, Clean and House have no resource.
std::span<const EnumEntry<Kelvarin::Game::ResourceTypeEnum>> EnumTraits<Kelvarin::Game::ResourceTypeEnum>::Entries() {
  using enum Kelvarin::Game::ResourceTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::ResourceTypeEnum> table[] = {
    {None, "None"}, {Milk, "Milk"}, {Wheat, "Wheat"}, {Banana, "Banana"}, {Corn, "Corn"},
    {Meat, "Meat"}, {Fish, "Fish"}, {Wine, "Wine"}, {Gold, "Gold"}, {Coal, "Coal"},
    {Horse, "Horse"}, {Sheep, "Sheep"}, {Oil, "Oil"}, {Uranium, "Uranium"}, {Sugar, "Sugar"},
    {Iron, "Iron"}, {Aluminium, "Aluminium"}, {Stone, "Stone"}, {Gems, "Gems"},
    {Marble, "Marble"}, {Ivory, "Ivory"}, {Citrus, "Citrus"}, {Whale, "Whale"},
  };
  return table;
}

// Names are matched whole: "Oil" does not find OilWell, and "Platform" does not find
// OffshorePlatform. Shortened names in data files are not understood.
std::span<const EnumEntry<Kelvarin::Game::TerrainImprovementTypeEnum>> EnumTraits<Kelvarin::Game::TerrainImprovementTypeEnum>::Entries() {
  using enum Kelvarin::Game::TerrainImprovementTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::TerrainImprovementTypeEnum> table[] = {
    {None, "None"}, {Farm, "Farm"}, {Fort, "Fort"}, {Mine, "Mine"}, {Pasture, "Pasture"},
    {Plantation, "Plantation"}, {TradingPost, "TradingPost"}, {FishingBoat, "FishingBoat"},
    {Quarry, "Quarry"}, {Camp, "Camp"}, {OilWell, "OilWell"},
    {OffshorePlatform, "OffshorePlatform"}, {Dome, "Dome"}, {LumberMill, "LumberMill"},
  };
  return table;
}

// Roads and Railroads are plural, and "Road" or "Railroad" gives nothing. TechnologyTypeEnum
// spells its own entry Railroad, in the singular, so the two names do not match either.
std::span<const EnumEntry<Kelvarin::Game::UrbanImprovementTypeEnum>> EnumTraits<Kelvarin::Game::UrbanImprovementTypeEnum>::Entries() {
  using enum Kelvarin::Game::UrbanImprovementTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::UrbanImprovementTypeEnum> table[] = {
    {None, "None"}, {Roads, "Roads"}, {Railroads, "Railroads"},
    {MagneticRoads, "MagneticRoads"},
  };
  return table;
}

// Each of the six categories after None has an icon of the same name in IconTypeEnum, so a lookup
// by name works between them. A category added here keeps that true only if an icon of that name
// is added as well.
std::span<const EnumEntry<Kelvarin::Game::BuildingCategoryEnum>> EnumTraits<Kelvarin::Game::BuildingCategoryEnum>::Entries() {
  using enum Kelvarin::Game::BuildingCategoryEnum;
  static constexpr EnumEntry<Kelvarin::Game::BuildingCategoryEnum> table[] = {
    {None, "None"}, {Health, "Health"}, {Culture, "Culture"}, {Military, "Military"},
    {Marketing, "Marketing"}, {Research, "Research"}, {Manufacturing, "Manufacturing"},
  };
  return table;
}

// One of the longest tables, and each lookup walks it from the top: Shrine is found in the second
// row, LunarHabitat only in the last. Code that looks up many names in a loop may want to keep the
// results.
std::span<const EnumEntry<Kelvarin::Game::BuildingTypeEnum>> EnumTraits<Kelvarin::Game::BuildingTypeEnum>::Entries() {
  using enum Kelvarin::Game::BuildingTypeEnum;
  // Related buildings are not kept in one block. Wealth and Science follow HubbleTelescope, and
  // HooverDam comes after Bunker and Airport, so a range of numbers does not describe a group.
  // Spelling varies too: Theatre and GlobeTheatre end in re, Amphitheater in er, and a parse has
  // to use the form in the row.
  static constexpr EnumEntry<Kelvarin::Game::BuildingTypeEnum> table[] = {
    {None, "None"}, {Shrine, "Shrine"}, {Monument, "Monument"}, {Granary, "Granary"},
    {Barracks, "Barracks"}, {Walls, "Walls"}, {StoneWorks, "StoneWorks"}, {Library, "Library"},
    {Temple, "Temple"}, {Aqueduct, "Aqueduct"}, {Market, "Market"}, {Colosseum, "Colosseum"},
    {Lighthouse, "Lighthouse"}, {Forum, "Forum"}, {Mint, "Mint"}, {Stable, "Stable"},
    {Courthouse, "Courthouse"}, {Amphitheater, "Amphitheater"}, {Castle, "Castle"},
    {Forge, "Forge"}, {Bank, "Bank"}, {Harbor, "Harbor"}, {Workshop, "Workshop"},
    {Armory, "Armory"}, {Observatory, "Observatory"}, {PaperMill, "PaperMill"},
    {SeaPort, "SeaPort"}, {Factory, "Factory"}, {Hospital, "Hospital"},
    {PublicSchool, "PublicSchool"}, {Windmill, "Windmill"}, {HydroPlant, "HydroPlant"},
    {PowerPlant, "PowerPlant"}, {StockExchange, "StockExchange"},
    {BroadcastTower, "BroadcastTower"}, {ResearchLab, "ResearchLab"},
    {MilitaryBase, "MilitaryBase"}, {Stadium, "Stadium"}, {PoliceStation, "PoliceStation"},
    {NuclearPlant, "NuclearPlant"}, {MedicalLab, "MedicalLab"}, {Zoo, "Zoo"},
    {SolarPlant, "SolarPlant"}, {HydroponicFarm, "HydroponicFarm"},
    {MilitaryAcademy, "MilitaryAcademy"}, {University, "University"}, {Theatre, "Theatre"},
    {Museum, "Museum"}, {Ironworks, "Ironworks"}, {NationalCollege, "NationalCollege"},
    {NationalEpic, "NationalEpic"}, {HeroicEpic, "HeroicEpic"}, {Pyramids, "Pyramids"},
    {Stonehenge, "Stonehenge"}, {HangingGardens, "HangingGardens"},
    {GreatLighthouse, "GreatLighthouse"}, {Colossus, "Colossus"},
    {GreatLibrary, "GreatLibrary"}, {TempleOfArtemis, "TempleOfArtemis"}, {Oracle, "Oracle"},
    {HagiaSofia, "HagiaSofia"}, {GreatWall, "GreatWall"}, {AngkorWat, "AngkorWat"},
    {MachuPicchu, "MachuPicchu"}, {HimejiCastle, "HimejiCastle"},
    {ForbiddenPalace, "ForbiddenPalace"}, {NotreDame, "NotreDame"}, {Alhambra, "Alhambra"},
    {SistineChapel, "SistineChapel"}, {LeaningTower, "LeaningTower"},
    {PorcelainTower, "PorcelainTower"}, {TajMahal, "TajMahal"}, {Kremlin, "Kremlin"},
    {BigBen, "BigBen"}, {Louvre, "Louvre"}, {Pentagon, "Pentagon"},
    {EiffelTower, "EiffelTower"}, {StatueOfLiberty, "StatueOfLiberty"},
    {BrandenburgGate, "BrandenburgGate"}, {GlobeTheatre, "GlobeTheatre"},
    {HubbleTelescope, "HubbleTelescope"}, {Wealth, "Wealth"}, {Science, "Science"},
    {Bunker, "Bunker"}, {Airport, "Airport"},
    {NationalIntelligenceAgency, "NationalIntelligenceAgency"}, {HooverDam, "HooverDam"},
    {CristoRedentor, "CristoRedentor"}, {SydneyOperaHouse, "SydneyOperaHouse"},
    {ManhattanProject, "ManhattanProject"}, {ApolloProgram, "ApolloProgram"},
    {UnitedNations, "UnitedNations"}, {GreatFirewall, "GreatFirewall"},
    {InternationalSpaceStation, "InternationalSpaceStation"}, {FusionReactor, "FusionReactor"},
    {BlueSkyTower, "BlueSkyTower"}, {SatrapCourt, "SatrapCourt"}, {Hanse, "Hanse"},
    {DucalStable, "DucalStable"}, {Feitoria, "Feitoria"}, {FloatingGardens, "FloatingGardens"},
    {Krepost, "Krepost"}, {Pelourinho, "Pelourinho"}, {CoffeeHouse, "CoffeeHouse"},
    {CNTower, "CNTower"}, {Dojo, "Dojo"}, {Stepwell, "Stepwell"}, {Odeon, "Odeon"},
    {BurialTomb, "BurialTomb"}, {Chateau, "Chateau"}, {PaperMaker, "PaperMaker"},
    {Skyscraper, "Skyscraper"}, {RoyalExchange, "RoyalExchange"}, {Madrasa, "Madrasa"},
    {Hammam, "Hammam"}, {Supermarket, "Supermarket"}, {RecyclingCenter, "RecyclingCenter"},
    {BombShelter, "BombShelter"}, {CityShield, "CityShield"}, {CityJet, "CityJet"},
    {AutonomousCenterLevel1, "AutonomousCenterLevel1"},
    {AutonomousCenterLevel2, "AutonomousCenterLevel2"},
    {AutonomousFactoryLevel1, "AutonomousFactoryLevel1"},
    {AutonomousFactoryLevel2, "AutonomousFactoryLevel2"}, {OceanFarm, "OceanFarm"},
    {TidalPlant, "TidalPlant"}, {Arcology, "Arcology"},
    {RegenerationCenter, "RegenerationCenter"}, {QuantumLab, "QuantumLab"},
    {Spaceport, "Spaceport"}, {MoonBase, "MoonBase"}, {ResourceExtractor, "ResourceExtractor"},
    {SpaceRocketLauncher, "SpaceRocketLauncher"}, {EnergyModule, "EnergyModule"},
    {LunarLab, "LunarLab"}, {LunarHabitat, "LunarHabitat"},
  };
  return table;
}

// Covers civilian units, weapons such as GuidedMissile and AtomicBomb, and the Barbarian and Spy
// entries in one list. What kind a row is cannot be read from its place: Worker stands near the
// top, while ModernWorker and DroneWorker are near the end.
std::span<const EnumEntry<Kelvarin::Game::UnitTypeEnum>> EnumTraits<Kelvarin::Game::UnitTypeEnum>::Entries() {
  using enum Kelvarin::Game::UnitTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitTypeEnum> table[] = {
    {None, "None"}, {Settler, "Settler"}, {Worker, "Worker"}, {Workboat, "Workboat"},
    {Caravan, "Caravan"}, {CargoShip, "CargoShip"}, {Warrior, "Warrior"}, {Scout, "Scout"},
    {Archer, "Archer"}, {Spearman, "Spearman"}, {Swordsman, "Swordsman"},
    {Horseman, "Horseman"}, {Chariot, "Chariot"}, {Catapult, "Catapult"}, {Galley, "Galley"},
    {Trireme, "Trireme"}, {Pikeman, "Pikeman"}, {Crossbowman, "Crossbowman"},
    {Knight, "Knight"}, {Trebuchet, "Trebuchet"}, {Caravel, "Caravel"},
    {Musketeer, "Musketeer"}, {Cannon, "Cannon"}, {Frigate, "Frigate"}, {Cavalry, "Cavalry"},
    {Rifleman, "Rifleman"}, {Artillery, "Artillery"}, {Ironclad, "Ironclad"},
    {Destroyer, "Destroyer"}, {Infantry, "Infantry"}, {Tank, "Tank"}, {Fighter, "Fighter"},
    {Bomber, "Bomber"}, {Submarine, "Submarine"}, {Carrier, "Carrier"},
    {Battleship, "Battleship"}, {Transport, "Transport"}, {Marine, "Marine"},
    {Helicopter, "Helicopter"}, {JetFighter, "JetFighter"}, {StealthBomber, "StealthBomber"},
    {ModernArmor, "ModernArmor"}, {RocketArtillery, "RocketArtillery"}, {AntiAir, "AntiAir"},
    {AtomicBomb, "AtomicBomb"}, {NuclearSubmarine, "NuclearSubmarine"},
    {MissileCruiser, "MissileCruiser"}, {Paratrooper, "Paratrooper"},
    {MechInfantry, "MechInfantry"}, {CyborgSoldier, "CyborgSoldier"}, {HoverTank, "HoverTank"},
    {GuidedMissile, "GuidedMissile"}, {NuclearMissile, "NuclearMissile"},
    {CombatDrone, "CombatDrone"}, {Barbarian, "Barbarian"}, {Spy, "Spy"},
    {ModernWorker, "ModernWorker"}, {DroneWorker, "DroneWorker"},
    {AirTransport, "AirTransport"},
  };
  return table;
}

// Seven names here are also names of single units in UnitTypeEnum: Infantry, Submarine, Fighter,
// Bomber, Carrier, Transport and Helicopter. NuclearSubmarine, for one, has no category of its own
// name, so a unit's category cannot be found by parsing the unit's name.
std::span<const EnumEntry<Kelvarin::Game::UnitCategoryEnum>> EnumTraits<Kelvarin::Game::UnitCategoryEnum>::Entries() {
  using enum Kelvarin::Game::UnitCategoryEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitCategoryEnum> table[] = {
    {None, "None"}, {Civilian, "Civilian"}, {Infantry, "Infantry"}, {Mounted, "Mounted"},
    {Archery, "Archery"}, {Siege, "Siege"}, {Armor, "Armor"}, {Recon, "Recon"},
    {Warship, "Warship"}, {Submarine, "Submarine"}, {Fighter, "Fighter"}, {Bomber, "Bomber"},
    {Bomb, "Bomb"}, {Missile, "Missile"}, {Carrier, "Carrier"}, {Transport, "Transport"},
    {Helicopter, "Helicopter"},
  };
  return table;
}

// Land, Naval and Air have icons of the same name, and Space has none. A lookup of the icon by
// this name has to allow for an empty result.
std::span<const EnumEntry<Kelvarin::Game::UnitDimensionEnum>> EnumTraits<Kelvarin::Game::UnitDimensionEnum>::Entries() {
  using enum Kelvarin::Game::UnitDimensionEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitDimensionEnum> table[] = {
    {None, "None"}, {Land, "Land"}, {Naval, "Naval"}, {Air, "Air"}, {Space, "Space"},
  };
  return table;
}

// Next to None there are just two kinds, and both names occur in IconTypeEnum as well. Code that
// treats everything other than Melee as Ranged would also take in None.
std::span<const EnumEntry<Kelvarin::Game::UnitCombatTypeEnum>> EnumTraits<Kelvarin::Game::UnitCombatTypeEnum>::Entries() {
  using enum Kelvarin::Game::UnitCombatTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitCombatTypeEnum> table[] = {
    {None, "None"}, {Melee, "Melee"}, {Ranged, "Ranged"},
  };
  return table;
}

// Has seventeen rows, as many as UnitCategoryEnum, but the two do not line up. Ranged, Ship and
// Spy are found only here, Archery, Warship and Bomb only there, and shared names such as Civilian
// sit in different places. Casting a category's number to a symbol would give wrong pictures, so
// map them case by case.
std::span<const EnumEntry<Kelvarin::Game::UnitSymbolEnum>> EnumTraits<Kelvarin::Game::UnitSymbolEnum>::Entries() {
  using enum Kelvarin::Game::UnitSymbolEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitSymbolEnum> table[] = {
    {None, "None"}, {Infantry, "Infantry"}, {Mounted, "Mounted"}, {Ranged, "Ranged"},
    {Siege, "Siege"}, {Armor, "Armor"}, {Recon, "Recon"}, {Civilian, "Civilian"},
    {Ship, "Ship"}, {Submarine, "Submarine"}, {Carrier, "Carrier"}, {Fighter, "Fighter"},
    {Bomber, "Bomber"}, {Missile, "Missile"}, {Spy, "Spy"}, {Transport, "Transport"},
    {Helicopter, "Helicopter"},
  };
  return table;
}

// Contains both None and Nothing, as different values with different numbers to be stored. A test
// for an idle unit has to decide which of them it means. Bombarde is spelled with a final e, so
// "Bombard" does not parse.
std::span<const EnumEntry<Kelvarin::Game::UnitActionEnum>> EnumTraits<Kelvarin::Game::UnitActionEnum>::Entries() {
  using enum Kelvarin::Game::UnitActionEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitActionEnum> table[] = {
    {None, "None"}, {Nothing, "Nothing"}, {Move, "Move"}, {Defend, "Defend"},
    {Attack, "Attack"}, {Bombarde, "Bombarde"}, {Improve, "Improve"}, {Rest, "Rest"},
    {Repair, "Repair"}, {Clean, "Clean"}, {City, "City"}, {Trade, "Trade"},
    {Disband, "Disband"}, {Alert, "Alert"}, {Explore, "Explore"}, {AutoImprove, "AutoImprove"},
    {Upgrade, "Upgrade"}, {Promotion, "Promotion"}, {RoadTo, "RoadTo"},
    {AirTransport, "AirTransport"}, {Terraform, "Terraform"}, {TacticMove, "TacticMove"},
    {TacticReady, "TacticReady"}, {Army, "Army"}, {Embark, "Embark"}, {Disembark, "Disembark"},
    {SelectTargetForSpaceBuilding, "SelectTargetForSpaceBuilding"},
    {WaitingOnBoat, "WaitingOnBoat"},
  };
  return table;
}

// CityBonus is also a CivilizationAbilityEnum name, without any link between them. Heal and
// HealUnits are separate abilities, and since names are compared whole, one is never taken for the
// other.
std::span<const EnumEntry<Kelvarin::Game::UnitAbilityTypeEnum>> EnumTraits<Kelvarin::Game::UnitAbilityTypeEnum>::Entries() {
  using enum Kelvarin::Game::UnitAbilityTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitAbilityTypeEnum> table[] = {
    {None, "None"}, {BaseBonus, "BaseBonus"}, {CityBonus, "CityBonus"},
    {RangedBonus, "RangedBonus"}, {BonusAgainstUnitType, "BonusAgainstUnitType"},
    {IgnoreTerrainCost, "IgnoreTerrainCost"}, {NoDefenseBonus, "NoDefenseBonus"},
    {CannotEnterDeepOcean, "CannotEnterDeepOcean"}, {Withdraw, "Withdraw"},
    {Interception, "Interception"}, {Evasion, "Evasion"}, {CanSee, "CanSee"},
    {HealUnits, "HealUnits"}, {Carry, "Carry"}, {Invisible, "Invisible"},
    {CannotCaptureCity, "CannotCaptureCity"}, {CanMoveOnRiver, "CanMoveOnRiver"},
    {Heal, "Heal"}, {NumAttackBonus, "NumAttackBonus"},
  };
  return table;
}

// The digit is part of the name, so "Combat" alone gives nothing. Adding one to a value is no way
// to reach the next level: the row after Combat3 is Shock1, and the one after Shock2 is Drill1.
// Mobility, Blitz, Sentry and a few others have no levels.
std::span<const EnumEntry<Kelvarin::Game::UnitPromotionEnum>> EnumTraits<Kelvarin::Game::UnitPromotionEnum>::Entries() {
  using enum Kelvarin::Game::UnitPromotionEnum;
  static constexpr EnumEntry<Kelvarin::Game::UnitPromotionEnum> table[] = {
    {None, "None"}, {Combat1, "Combat1"}, {Combat2, "Combat2"}, {Combat3, "Combat3"},
    {Shock1, "Shock1"}, {Shock2, "Shock2"}, {Drill1, "Drill1"}, {Drill2, "Drill2"},
    {Cover1, "Cover1"}, {Cover2, "Cover2"}, {Accuracy1, "Accuracy1"}, {Accuracy2, "Accuracy2"},
    {Barrage1, "Barrage1"}, {Barrage2, "Barrage2"}, {Mobility, "Mobility"}, {Blitz, "Blitz"},
    {Medic1, "Medic1"}, {Medic2, "Medic2"}, {Sentry, "Sentry"}, {Woodsman, "Woodsman"},
    {Amphibious, "Amphibious"}, {CityAssault1, "CityAssault1"}, {CityAssault2, "CityAssault2"},
    {CityGarrison1, "CityGarrison1"}, {CityGarrison2, "CityGarrison2"},
    {Boarding1, "Boarding1"}, {Boarding2, "Boarding2"}, {Coastal1, "Coastal1"},
    {Coastal2, "Coastal2"}, {Interception1, "Interception1"}, {Interception2, "Interception2"},
    {Evasion1, "Evasion1"}, {Evasion2, "Evasion2"}, {DogFighting1, "DogFighting1"},
    {DogFighting2, "DogFighting2"}, {Withdrawal, "Withdrawal"},
  };
  return table;
}

// These names join their words with underscores, where the other tables run them together. Text
// meant for a player would need them replaced, but the stored name must keep them, or ParseEnum
// will not find it again.
std::span<const EnumEntry<Kelvarin::Game::TechnologyTypeEnum>> EnumTraits<Kelvarin::Game::TechnologyTypeEnum>::Entries() {
  using enum Kelvarin::Game::TechnologyTypeEnum;
  // Small words are capitalised as well: "Theory_Of_Gravity" and "The_Wheel" parse,
  // "Theory_of_Gravity" does not. Future_Tech closes the list, yet a new technology still goes
  // after it, so the last row should not be used to mean the final technology.
  static constexpr EnumEntry<Kelvarin::Game::TechnologyTypeEnum> table[] = {
    {None, "None"}, {Agriculture, "Agriculture"}, {Pottery, "Pottery"},
    {Animal_Husbandry, "Animal_Husbandry"}, {Archery, "Archery"}, {Mining, "Mining"},
    {Sailing, "Sailing"}, {Calendar, "Calendar"}, {Writing, "Writing"}, {Trapping, "Trapping"},
    {The_Wheel, "The_Wheel"}, {Masonry, "Masonry"}, {Bronze_Working, "Bronze_Working"},
    {Optics, "Optics"}, {Horseback_Riding, "Horseback_Riding"}, {Mathematics, "Mathematics"},
    {Construction, "Construction"}, {Philosophy, "Philosophy"}, {Iron_Working, "Iron_Working"},
    {Currency, "Currency"}, {Literature, "Literature"}, {Drama, "Drama"},
    {Engineering, "Engineering"}, {Monarchy, "Monarchy"}, {Mysticism, "Mysticism"},
    {Theology, "Theology"}, {Civil_Service, "Civil_Service"}, {Guilds, "Guilds"},
    {Chivalry, "Chivalry"}, {Machinery, "Machinery"}, {Feudalism, "Feudalism"},
    {Compass, "Compass"}, {Astronomy, "Astronomy"}, {Education, "Education"},
    {Physics, "Physics"}, {Steel, "Steel"}, {Banking, "Banking"}, {Navigation, "Navigation"},
    {Printing_Press, "Printing_Press"}, {Gunpowder, "Gunpowder"}, {Acoustics, "Acoustics"},
    {Architecture, "Architecture"}, {Economics, "Economics"}, {Chemistry, "Chemistry"},
    {Metallurgy, "Metallurgy"}, {Scientific_Theory, "Scientific_Theory"},
    {Military_Science, "Military_Science"}, {Theory_Of_Gravity, "Theory_Of_Gravity"},
    {Magnetism, "Magnetism"}, {Fertilizer, "Fertilizer"}, {Democracy, "Democracy"},
    {Steam_Power, "Steam_Power"}, {Rifling, "Rifling"},
    {Industrialization, "Industrialization"}, {Electricity, "Electricity"}, {Flight, "Flight"},
    {Railroad, "Railroad"}, {Biology, "Biology"}, {Dynamite, "Dynamite"},
    {Refining, "Refining"}, {Combustion, "Combustion"},
    {Replaceable_Parts, "Replaceable_Parts"}, {Electronics, "Electronics"}, {Radio, "Radio"},
    {Ballistics, "Ballistics"}, {Plastics, "Plastics"}, {Atomic_Theory, "Atomic_Theory"},
    {Penicillin, "Penicillin"}, {Radar, "Radar"}, {Telecommunication, "Telecommunication"},
    {Rocketry, "Rocketry"}, {Computers, "Computers"}, {Nuclear_Fission, "Nuclear_Fission"},
    {Combined_Arms, "Combined_Arms"}, {Ecology, "Ecology"}, {The_Internet, "The_Internet"},
    {Satellites, "Satellites"}, {Robotics, "Robotics"}, {Lasers, "Lasers"},
    {Nanotechnology, "Nanotechnology"}, {Genetics, "Genetics"},
    {Vertical_Farming, "Vertical_Farming"}, {Fusion, "Fusion"}, {Stealth, "Stealth"},
    {Advanced_Ballistics, "Advanced_Ballistics"}, {Mobile_Tactics, "Mobile_Tactics"},
    {Particle_Physics, "Particle_Physics"},
    {Artificial_Intelligence, "Artificial_Intelligence"},
    {Space_Colonization, "Space_Colonization"}, {Floating_Cities, "Floating_Cities"},
    {Future_Tech, "Future_Tech"},
  };
  return table;
}

// Shares only None, Health and Culture with BuildingCategoryEnum. The others are worded
// differently, Army and Money here against Military and Marketing there, so a building's category
// cannot be parsed as a technology's.
std::span<const EnumEntry<Kelvarin::Game::TechnologyCategoryEnum>> EnumTraits<Kelvarin::Game::TechnologyCategoryEnum>::Entries() {
  using enum Kelvarin::Game::TechnologyCategoryEnum;
  static constexpr EnumEntry<Kelvarin::Game::TechnologyCategoryEnum> table[] = {
    {None, "None"}, {Health, "Health"}, {Army, "Army"}, {Money, "Money"}, {Culture, "Culture"},
    {Search, "Search"}, {Expansion, "Expansion"},
  };
  return table;
}

// The rows do not run from worst to best: Balance comes first after None, then the victories from
// low to complete, then the defeats from low to complete. Comparing two results with < therefore
// does not tell which is better.
std::span<const EnumEntry<Kelvarin::Game::CombatResultTypeEnum>> EnumTraits<Kelvarin::Game::CombatResultTypeEnum>::Entries() {
  using enum Kelvarin::Game::CombatResultTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::CombatResultTypeEnum> table[] = {
    {None, "None"}, {Balance, "Balance"}, {LowVictory, "LowVictory"},
    {HighVictory, "HighVictory"}, {CompleteVictory, "CompleteVictory"},
    {LowDefeat, "LowDefeat"}, {HighDefeat, "HighDefeat"}, {CompleteDefeat, "CompleteDefeat"},
  };
  return table;
}

// Variants are separate values: a test for Missile does not cover FastMissile, and one for
// MachineGun does not cover HeavyMachineGun. Code that treats a family alike has to list its
// members.
std::span<const EnumEntry<Kelvarin::Game::WeaponTypeEnum>> EnumTraits<Kelvarin::Game::WeaponTypeEnum>::Entries() {
  using enum Kelvarin::Game::WeaponTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::WeaponTypeEnum> table[] = {
    {None, "None"}, {Arrow, "Arrow"}, {Rock, "Rock"}, {Sword, "Sword"}, {Missile, "Missile"},
    {Nuke, "Nuke"}, {Musket, "Musket"}, {MachineGun, "MachineGun"},
    {HeavyMachineGun, "HeavyMachineGun"}, {LaserBlue, "LaserBlue"}, {LaserRed, "LaserRed"},
    {FastMissile, "FastMissile"}, {SpaceRocket, "SpaceRocket"},
  };
  return table;
}

// The qualifier stands in front in SmallExplosion, BigObus and FastObus, but the numbered ones
// have it at the end. Searching names by a common beginning would miss part of each group.
std::span<const EnumEntry<Kelvarin::Game::ExplosionTypeEnum>> EnumTraits<Kelvarin::Game::ExplosionTypeEnum>::Entries() {
  using enum Kelvarin::Game::ExplosionTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::ExplosionTypeEnum> table[] = {
    {None, "None"}, {Explosion1, "Explosion1"}, {Explosion2, "Explosion2"},
    {Explosion3, "Explosion3"}, {Obus, "Obus"}, {BigObus, "BigObus"},
    {SmallExplosion, "SmallExplosion"}, {FastObus, "FastObus"},
  };
  return table;
}

// The advisor is called Scientist, the same text as a civilization ability, while other tables use
// Science or Research. None of those parse as an advisor.
std::span<const EnumEntry<Kelvarin::Game::AdvisorTypeEnum>> EnumTraits<Kelvarin::Game::AdvisorTypeEnum>::Entries() {
  using enum Kelvarin::Game::AdvisorTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::AdvisorTypeEnum> table[] = {
    {None, "None"}, {Domestic, "Domestic"}, {Economic, "Economic"}, {Military, "Military"},
    {Scientist, "Scientist"},
  };
  return table;
}

// CityConstructed and CoastalCityConstructed are two events, and handling the first does not
// handle the second. EnemyUnitApproaching also names a notification, so a handler for one type
// must be given a value of that type and not a converted number.
std::span<const EnumEntry<Kelvarin::Game::AdvisorEventTypeEnum>> EnumTraits<Kelvarin::Game::AdvisorEventTypeEnum>::Entries() {
  using enum Kelvarin::Game::AdvisorEventTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::AdvisorEventTypeEnum> table[] = {
    {None, "None"}, {WhenGameStarted, "WhenGameStarted"},
    {TechnologyEarned, "TechnologyEarned"}, {UnitTypeConstructed, "UnitTypeConstructed"},
    {UnitDimensionConstructed, "UnitDimensionConstructed"},
    {EnemyUnitApproaching, "EnemyUnitApproaching"},
    {BenefitExchangeWithOther, "BenefitExchangeWithOther"},
    {HelpNeededForCity, "HelpNeededForCity"}, {HelpNeededForOther, "HelpNeededForOther"},
    {TechnologySuggestion, "TechnologySuggestion"}, {UnitSuggestion, "UnitSuggestion"},
    {Explanation, "Explanation"}, {CityConstructed, "CityConstructed"},
    {CoastalCityConstructed, "CoastalCityConstructed"},
  };
  return table;
}

// Corner positions put the vertical part first, as in UpRight, but the middle ones put Center
// first, as in CenterUp. "UpCenter" gives nothing. There is no None row, so a screen position
// always means an actual place.
std::span<const EnumEntry<Kelvarin::Game::AdvisorScreenPosEnum>> EnumTraits<Kelvarin::Game::AdvisorScreenPosEnum>::Entries() {
  using enum Kelvarin::Game::AdvisorScreenPosEnum;
  static constexpr EnumEntry<Kelvarin::Game::AdvisorScreenPosEnum> table[] = {
    {Center, "Center"}, {UpRight, "UpRight"}, {UpLeft, "UpLeft"}, {Left, "Left"},
    {Right, "Right"}, {DownRight, "DownRight"}, {DownLeft, "DownLeft"}, {CenterUp, "CenterUp"},
    {CenterDown, "CenterDown"},
  };
  return table;
}

// Says Top and Bottom where the screen positions say Up and Down. Only Left and Right are common
// to both tables, so an arrow cannot be found from a position's name; TopLeft and UpLeft need a
// mapping.
std::span<const EnumEntry<Kelvarin::Game::AdvisorTooltipArrow>> EnumTraits<Kelvarin::Game::AdvisorTooltipArrow>::Entries() {
  using enum Kelvarin::Game::AdvisorTooltipArrow;
  static constexpr EnumEntry<Kelvarin::Game::AdvisorTooltipArrow> table[] = {
    {None, "None"}, {Left, "Left"}, {Top, "Top"}, {Right, "Right"}, {Bottom, "Bottom"},
    {TopLeft, "TopLeft"}, {TopRight, "TopRight"}, {BottomLeft, "BottomLeft"},
    {BottomRight, "BottomRight"},
  };
  return table;
}

// Describes how a missile behaves in three rows, with no None. It is unrelated to the Missile rows
// of the weapon, unit category and unit symbol tables.
std::span<const EnumEntry<Kelvarin::Anim::MissileTypeEnum>> EnumTraits<Kelvarin::Anim::MissileTypeEnum>::Entries() {
  using enum Kelvarin::Anim::MissileTypeEnum;
  static constexpr EnumEntry<Kelvarin::Anim::MissileTypeEnum> table[] = {
    {Guided, "Guided"}, {Predictive, "Predictive"}, {SolSol, "SolSol"},
  };
  return table;
}

// TranslateAndScale is a value of its own, not a combination of two flags, and scoped enumerations
// have no built-in | or &. Code that needs to know whether something moves has to test for
// Translate and for TranslateAndScale.
std::span<const EnumEntry<Kelvarin::Anim::AnimTypeEnum>> EnumTraits<Kelvarin::Anim::AnimTypeEnum>::Entries() {
  using enum Kelvarin::Anim::AnimTypeEnum;
  static constexpr EnumEntry<Kelvarin::Anim::AnimTypeEnum> table[] = {
    {Translate, "Translate"}, {Scale, "Scale"}, {TranslateAndScale, "TranslateAndScale"},
  };
  return table;
}

// The names join working modes with particular buttons or actions such as MoveFloatingCity, and
// none of them is a neutral default. A caller without a style has to leave the value out by other
// means.
std::span<const EnumEntry<Kelvarin::UI::StyleEnum>> EnumTraits<Kelvarin::UI::StyleEnum>::Entries() {
  using enum Kelvarin::UI::StyleEnum;
  static constexpr EnumEntry<Kelvarin::UI::StyleEnum> table[] = {
    {AutomaticWorking, "AutomaticWorking"}, {CustomWorking, "CustomWorking"}, {Buy, "Buy"},
    {MoveFloatingCity, "MoveFloatingCity"},
  };
  return table;
}

// Written Ok, so the common form "OK" does not parse. There is no third row for a box that has not
// been answered, which a caller must represent separately.
std::span<const EnumEntry<Kelvarin::UI::InputBoxResponseEnum>> EnumTraits<Kelvarin::UI::InputBoxResponseEnum>::Entries() {
  using enum Kelvarin::UI::InputBoxResponseEnum;
  static constexpr EnumEntry<Kelvarin::UI::InputBoxResponseEnum> table[] = {
    {Ok, "Ok"}, {Cancel, "Cancel"},
  };
  return table;
}

// Each storage has one row, and there is none for an unknown or unavailable place. A saved choice
// whose name is not found here gives an empty result, and the caller has to decide where to look
// instead.
std::span<const EnumEntry<Kelvarin::UI::FileBrowserStorageEnum>> EnumTraits<Kelvarin::UI::FileBrowserStorageEnum>::Entries() {
  using enum Kelvarin::UI::FileBrowserStorageEnum;
  static constexpr EnumEntry<Kelvarin::UI::FileBrowserStorageEnum> table[] = {
    {Local, "Local"}, {DropBox, "DropBox"},
  };
  return table;
}

// No row stands for other or unknown interfaces, so a kind outside these three cannot be
// expressed. Whoever translates from a system's own list has to decide what to do with the rest.
std::span<const EnumEntry<Kelvarin::Utils::InterfaceTypeEnum>> EnumTraits<Kelvarin::Utils::InterfaceTypeEnum>::Entries() {
  using enum Kelvarin::Utils::InterfaceTypeEnum;
  static constexpr EnumEntry<Kelvarin::Utils::InterfaceTypeEnum> table[] = {
    {Ethernet, "Ethernet"}, {Wireless, "Wireless"}, {Modem, "Modem"},
  };
  return table;
}

// HTTP method names are case-sensitive and these are spelled as the protocol has them, so a name
// from here can serve as the method of a request. The Windows headers define DELETE as a macro; if
// one of them came before this table without that macro being undefined, the last row would not
// compile.
std::span<const EnumEntry<Kelvarin::Net::WebApiMethodsEnum>> EnumTraits<Kelvarin::Net::WebApiMethodsEnum>::Entries() {
  using enum Kelvarin::Net::WebApiMethodsEnum;
  static constexpr EnumEntry<Kelvarin::Net::WebApiMethodsEnum> table[] = {
    {GET, "GET"}, {POST, "POST"}, {PUT, "PUT"}, {PATCH, "PATCH"}, {DELETE, "DELETE"},
  };
  return table;
}

// Lower case is intended to match the enumerators, which are lower case themselves. Changing a row
// to "Add" for the sake of uniformity would make names saved as "add" unreadable.
std::span<const EnumEntry<Kelvarin::Net::UploadModeEnum>> EnumTraits<Kelvarin::Net::UploadModeEnum>::Entries() {
  using enum Kelvarin::Net::UploadModeEnum;
  static constexpr EnumEntry<Kelvarin::Net::UploadModeEnum> table[] = {
    {add, "add"}, {overwrite, "overwrite"}, {update, "update"},
  };
  return table;
}

// Unknown opens the table and there is no None, so "None" does not parse here. Friend is a
// diplomacy value as well, but that one concerns another type and another set of states.
std::span<const EnumEntry<Kelvarin::Net::UserRelationEnum>> EnumTraits<Kelvarin::Net::UserRelationEnum>::Entries() {
  using enum Kelvarin::Net::UserRelationEnum;
  static constexpr EnumEntry<Kelvarin::Net::UserRelationEnum> table[] = {
    {Unknown, "Unknown"}, {InvitationSent, "InvitationSent"}, {Refused, "Refused"},
    {Friend, "Friend"}, {Blocked, "Blocked"},
  };
  return table;
}

// Building and Notification are kinds of object in this table, while elsewhere they are parts of
// type names. The using enum stays inside this function, so such general words do not reach the
// code around it.
std::span<const EnumEntry<Kelvarin::Game::Space::SpaceObjectTypeEnum>> EnumTraits<Kelvarin::Game::Space::SpaceObjectTypeEnum>::Entries() {
  using enum Kelvarin::Game::Space::SpaceObjectTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::SpaceObjectTypeEnum> table[] = {
    {None, "None"}, {SolarSystem, "SolarSystem"}, {Planet, "Planet"}, {Building, "Building"},
    {SpaceShip, "SpaceShip"}, {Notification, "Notification"},
  };
  return table;
}

// The full name includes the word Star: "RedStar" parses and "Red" does not. The three colours
// follow None, so a random pick from the rows has to skip the first.
std::span<const EnumEntry<Kelvarin::Game::Space::StarTypeEnum>> EnumTraits<Kelvarin::Game::Space::StarTypeEnum>::Entries() {
  using enum Kelvarin::Game::Space::StarTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::StarTypeEnum> table[] = {
    {None, "None"}, {RedStar, "RedStar"}, {BlueStar, "BlueStar"}, {GreenStar, "GreenStar"},
  };
  return table;
}

// Ice is a biome too, and Oceanic is close to the biome Ocean, but no value carries over. Parsing
// a biome's name as a planet type succeeds for Ice and None and fails for Ocean, so it is no way
// to convert.
std::span<const EnumEntry<Kelvarin::Game::Space::PlanetTypeEnum>> EnumTraits<Kelvarin::Game::Space::PlanetTypeEnum>::Entries() {
  using enum Kelvarin::Game::Space::PlanetTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::PlanetTypeEnum> table[] = {
    {None, "None"}, {Alien, "Alien"}, {Earthlike, "Earthlike"}, {Gas, "Gas"}, {Ice, "Ice"},
    {Lava, "Lava"}, {Oceanic, "Oceanic"}, {Rock, "Rock"}, {Sand, "Sand"},
  };
  return table;
}

// Scout is the one hull besides None. UnitTypeEnum has a Scout too, and the two can be confused
// only through their text, not through their types.
std::span<const EnumEntry<Kelvarin::Game::Space::SpaceShipHullEnum>> EnumTraits<Kelvarin::Game::Space::SpaceShipHullEnum>::Entries() {
  using enum Kelvarin::Game::Space::SpaceShipHullEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::SpaceShipHullEnum> table[] = {
    {None, "None"}, {Scout, "Scout"},
  };
  return table;
}

// Hidden, CanExplore and Visible follow None, which is a fourth state and not another word for
// Hidden. A test that a place is not Visible takes in None as well.
std::span<const EnumEntry<Kelvarin::Game::Space::PlaceVisibilityEnum>> EnumTraits<Kelvarin::Game::Space::PlaceVisibilityEnum>::Entries() {
  using enum Kelvarin::Game::Space::PlaceVisibilityEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::PlaceVisibilityEnum> table[] = {
    {None, "None"}, {Hidden, "Hidden"}, {CanExplore, "CanExplore"}, {Visible, "Visible"},
  };
  return table;
}

// The Game::Space enumeration and not the long list of city buildings. ParseEnum gives Shrine for
// the Game type and nothing for this one, so the namespace in the type argument matters. A one-row
// table still converts to a span, of length one.
std::span<const EnumEntry<Kelvarin::Game::Space::BuildingTypeEnum>> EnumTraits<Kelvarin::Game::Space::BuildingTypeEnum>::Entries() {
  using enum Kelvarin::Game::Space::BuildingTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::BuildingTypeEnum> table[] = {
    {None, "None"},
  };
  return table;
}

// Holds None alone, so looping over the rows yields no troop that could be offered. Code that
// picks an entry after skipping None must cope with having nothing left.
std::span<const EnumEntry<Kelvarin::Game::Space::TroopTypeEnum>> EnumTraits<Kelvarin::Game::Space::TroopTypeEnum>::Entries() {
  using enum Kelvarin::Game::Space::TroopTypeEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::TroopTypeEnum> table[] = {
    {None, "None"},
  };
  return table;
}

// The Land, Naval, Air and Space names of UnitDimensionEnum are not in this table. Parsing one of
// them as a troop dimension gives an empty result.
std::span<const EnumEntry<Kelvarin::Game::Space::TroopDimensionEnum>> EnumTraits<Kelvarin::Game::Space::TroopDimensionEnum>::Entries() {
  using enum Kelvarin::Game::Space::TroopDimensionEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::TroopDimensionEnum> table[] = {
    {None, "None"},
  };
  return table;
}

// The row for None keeps the conversions working: its name can be written out and read back. Each
// action added to the enumeration needs its own row here before its name or number can be read.
std::span<const EnumEntry<Kelvarin::Game::Space::ActionEnum>> EnumTraits<Kelvarin::Game::Space::ActionEnum>::Entries() {
  using enum Kelvarin::Game::Space::ActionEnum;
  static constexpr EnumEntry<Kelvarin::Game::Space::ActionEnum> table[] = {
    {None, "None"},
  };
  return table;
}

}  // namespace Kelvarin
