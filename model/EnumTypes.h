/*
 * Offers three things around the game's enumerations: types that can be stored without their value
 * lists, a traits specialisation that leads from a type to its name table, and templates that
 * search that table. A lookup enters through EnumName, ParseEnum or EnumFromInt, gets a span from
 * EnumTraits<E>::Entries() and walks it from the first row. The tables are defined in a separate
 * source file, so a new enumeration needs a declaration and a specialisation here, a table there
 * and its values in a family header. The searches keep no state and allocate nothing.
 */
#pragma once
// The game's enumerations as types only: each one declared with its fixed underlying
// type, its name table and the conversions between values, names and numbers. A header
// that stores or passes an enumeration needs no more than this; code that names a value
// includes the enumeration's family from model/enums/ (model/Enums.h takes them all).
// The numbers go into saved games, network messages and map files: never renumber or
// reuse one; add new values at the end. docs/enumerations.md lists them all.
//
// A default member initialiser in a header that only has the declaration writes `{}`:
// every enumeration whose first value is None numbers it 0, which each family checks.
//
// EnumName(value) gives the value's name (empty for a number without one);
// ParseEnum<E>(name) gives the value of an exact, case-sensitive name or nothing;
// EnumFromInt<E>(n) gives the value when n is one of the enumeration's numbers.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace Kelvarin {

// One row of a name table. The tables are constexpr arrays written as {value, "name"} pairs, so
// this has to stay an aggregate in that member order, with members that can be built at compile
// time.
template <class E>
struct EnumEntry {
  E value;
  // Does not own its characters. The tables fill it from string literals, which live as long as
  // the program, so a view handed out by EnumName can be kept. A name assembled at run time would
  // need an owner that outlives every such view.
  std::string_view name;
};

// Specialised below for every enumeration: its own name and its table in value order.
template <class E>
struct EnumTraits;

}  // namespace Kelvarin

namespace Kelvarin::Hex {
// With the underlying type fixed, these are complete types although no value is named yet: a
// struct can hold one and a function can take one by value. The definition in the family header
// has to use the same underlying type, or a source that sees both does not compile.
enum class HexBiomeEnum : int;
enum class HexIslandSizeEnum : int;
enum class HexIslandShapeEnum : int;
enum class HexWorldTypeEnum : int;
enum class HexWorldClimatEnum : int;
enum class HexWorldSizeEnum : int;
enum class FeatureEnum : int;
enum class BrushSizeEnum : int;
enum class VictoryConditionEnum : int;
}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {
// Scoped enumerations keep their value names to themselves and do not turn into int on their own.
// That is what lets None, Gold or Infantry occur in several of them, and why ToInt and EnumFromInt
// are needed where numbers are read or written.
enum class PartyModeEnum : int;
enum class PartyStatusEnum : int;
enum class PartyVisibilityEnum : int;
enum class PlayerControlEnum : int;
enum class PlayerStatusEnum : int;
enum class AILevelEnum : int;
enum class EraEnum : int;
enum class CivilizationEnum : int;
enum class CivilizationAbilityEnum : int;
enum class DiplomacyTypeEnum : int;
enum class DiplomacyOfferTypeEnum : int;
enum class SpyActionEnum : int;
enum class CityManageEnum : int;
enum class ConstructTypeEnum : int;
enum class UICityProductionModeEnum : int;
enum class NotificationTypeEnum : int;
enum class IconTypeEnum : int;
enum class ResourceTypeEnum : int;
enum class TerrainImprovementTypeEnum : int;
enum class UrbanImprovementTypeEnum : int;
enum class BuildingCategoryEnum : int;
enum class BuildingTypeEnum : int;
enum class UnitTypeEnum : int;
enum class UnitCategoryEnum : int;
enum class UnitDimensionEnum : int;
enum class UnitCombatTypeEnum : int;
enum class UnitSymbolEnum : int;
enum class UnitActionEnum : int;
enum class UnitAbilityTypeEnum : int;
enum class UnitPromotionEnum : int;
enum class TechnologyTypeEnum : int;
enum class TechnologyCategoryEnum : int;
enum class CombatResultTypeEnum : int;
enum class WeaponTypeEnum : int;
enum class ExplosionTypeEnum : int;
enum class AdvisorTypeEnum : int;
enum class AdvisorEventTypeEnum : int;
enum class AdvisorScreenPosEnum : int;
enum class AdvisorTooltipArrow : int;
}  // namespace Kelvarin::Game

namespace Kelvarin::Anim {
enum class MissileTypeEnum : int;
enum class AnimTypeEnum : int;
}  // namespace Kelvarin::Anim

namespace Kelvarin::UI {
enum class StyleEnum : int;
enum class InputBoxResponseEnum : int;
enum class FileBrowserStorageEnum : int;
}  // namespace Kelvarin::UI

namespace Kelvarin::Utils {
enum class InterfaceTypeEnum : int;
}  // namespace Kelvarin::Utils

namespace Kelvarin::Net {
enum class WebApiMethodsEnum : int;
enum class UploadModeEnum : int;
enum class UserRelationEnum : int;
}  // namespace Kelvarin::Net

namespace Kelvarin::Game::Space {
enum class SpaceObjectTypeEnum : int;
enum class StarTypeEnum : int;
enum class PlanetTypeEnum : int;
enum class SpaceShipHullEnum : int;
enum class PlaceVisibilityEnum : int;
// Inside this namespace the bare name BuildingTypeEnum means this type and hides
// Kelvarin::Game::BuildingTypeEnum. The two are unrelated, with separate tables and numbers, so
// code that handles both should qualify the names.
enum class BuildingTypeEnum : int;
enum class TroopTypeEnum : int;
enum class TroopDimensionEnum : int;
enum class ActionEnum : int;
}  // namespace Kelvarin::Game::Space

namespace Kelvarin {

// The specialisations all follow one pattern: the type's name as a constant and a static function
// that hands out its table. They stand before the templates below because a specialisation must be
// declared before the first use that would instantiate the primary template.
template <>
struct EnumTraits<Kelvarin::Hex::HexBiomeEnum> {
  // Typed by hand, with no namespace, and not tied to the type by the compiler: renaming an
  // enumeration means changing this text too. The lookups below do not read it.
  static constexpr std::string_view typeName = "HexBiomeEnum";
  // Only declared here, so a source that includes this header cannot use the table in a constant
  // expression, and the program has to link the file that defines it. The span is a pointer and a
  // length over read-only rows, cheap to return by value.
  static std::span<const EnumEntry<Kelvarin::Hex::HexBiomeEnum>> Entries();
};
// A using-declaration, such as the one that brings this type into the map generator's namespace,
// names the same type. It finds this specialisation and needs none of its own.
template <>
struct EnumTraits<Kelvarin::Hex::HexIslandSizeEnum> {
  static constexpr std::string_view typeName = "HexIslandSizeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexIslandSizeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexIslandShapeEnum> {
  static constexpr std::string_view typeName = "HexIslandShapeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexIslandShapeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexWorldTypeEnum> {
  static constexpr std::string_view typeName = "HexWorldTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexWorldTypeEnum>> Entries();
};
// Custom and Random are names in this table and in the world type's table as well. A stored name
// therefore says nothing without the enumeration it belongs to, and the reader has to know which
// type to ask for.
template <>
struct EnumTraits<Kelvarin::Hex::HexWorldClimatEnum> {
  static constexpr std::string_view typeName = "HexWorldClimatEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexWorldClimatEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::HexWorldSizeEnum> {
  static constexpr std::string_view typeName = "HexWorldSizeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::HexWorldSizeEnum>> Entries();
};
// Many of these names also occur in ResourceTypeEnum, so a feature can be turned into a resource
// by passing its EnumName to ParseEnum<ResourceTypeEnum>. Milk comes back as Milk, while River has
// no such row and gives nothing.
template <>
struct EnumTraits<Kelvarin::Hex::FeatureEnum> {
  static constexpr std::string_view typeName = "FeatureEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::FeatureEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::BrushSizeEnum> {
  static constexpr std::string_view typeName = "BrushSizeEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::BrushSizeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Hex::VictoryConditionEnum> {
  static constexpr std::string_view typeName = "VictoryConditionEnum";
  static std::span<const EnumEntry<Kelvarin::Hex::VictoryConditionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PartyModeEnum> {
  static constexpr std::string_view typeName = "PartyModeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PartyModeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PartyStatusEnum> {
  static constexpr std::string_view typeName = "PartyStatusEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PartyStatusEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PartyVisibilityEnum> {
  static constexpr std::string_view typeName = "PartyVisibilityEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PartyVisibilityEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::PlayerControlEnum> {
  static constexpr std::string_view typeName = "PlayerControlEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PlayerControlEnum>> Entries();
};
// E cannot be deduced from a string, so callers spell it out, as in
// ParseEnum<PlayerStatusEnum>("Playing"). PartyStatusEnum has a Playing too: with the wrong type
// argument that parse still succeeds, and the mistake shows only where the result is used.
template <>
struct EnumTraits<Kelvarin::Game::PlayerStatusEnum> {
  static constexpr std::string_view typeName = "PlayerStatusEnum";
  static std::span<const EnumEntry<Kelvarin::Game::PlayerStatusEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AILevelEnum> {
  static constexpr std::string_view typeName = "AILevelEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AILevelEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::EraEnum> {
  static constexpr std::string_view typeName = "EraEnum";
  static std::span<const EnumEntry<Kelvarin::Game::EraEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CivilizationEnum> {
  static constexpr std::string_view typeName = "CivilizationEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CivilizationEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CivilizationAbilityEnum> {
  static constexpr std::string_view typeName = "CivilizationAbilityEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CivilizationAbilityEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::DiplomacyTypeEnum> {
  static constexpr std::string_view typeName = "DiplomacyTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::DiplomacyTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::DiplomacyOfferTypeEnum> {
  static constexpr std::string_view typeName = "DiplomacyOfferTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::DiplomacyOfferTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::SpyActionEnum> {
  static constexpr std::string_view typeName = "SpyActionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::SpyActionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CityManageEnum> {
  static constexpr std::string_view typeName = "CityManageEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CityManageEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::ConstructTypeEnum> {
  static constexpr std::string_view typeName = "ConstructTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::ConstructTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UICityProductionModeEnum> {
  static constexpr std::string_view typeName = "UICityProductionModeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UICityProductionModeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::NotificationTypeEnum> {
  static constexpr std::string_view typeName = "NotificationTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::NotificationTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::IconTypeEnum> {
  static constexpr std::string_view typeName = "IconTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::IconTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::ResourceTypeEnum> {
  static constexpr std::string_view typeName = "ResourceTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::ResourceTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::TerrainImprovementTypeEnum> {
  static constexpr std::string_view typeName = "TerrainImprovementTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::TerrainImprovementTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UrbanImprovementTypeEnum> {
  static constexpr std::string_view typeName = "UrbanImprovementTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UrbanImprovementTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::BuildingCategoryEnum> {
  static constexpr std::string_view typeName = "BuildingCategoryEnum";
  static std::span<const EnumEntry<Kelvarin::Game::BuildingCategoryEnum>> Entries();
};
// This typeName is the same text as that of the Game::Space enumeration further down. It is fit
// for messages, but a map keyed by typeName would merge the two.
template <>
struct EnumTraits<Kelvarin::Game::BuildingTypeEnum> {
  static constexpr std::string_view typeName = "BuildingTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::BuildingTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitTypeEnum> {
  static constexpr std::string_view typeName = "UnitTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitCategoryEnum> {
  static constexpr std::string_view typeName = "UnitCategoryEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitCategoryEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitDimensionEnum> {
  static constexpr std::string_view typeName = "UnitDimensionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitDimensionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitCombatTypeEnum> {
  static constexpr std::string_view typeName = "UnitCombatTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitCombatTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitSymbolEnum> {
  static constexpr std::string_view typeName = "UnitSymbolEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitSymbolEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitActionEnum> {
  static constexpr std::string_view typeName = "UnitActionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitActionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitAbilityTypeEnum> {
  static constexpr std::string_view typeName = "UnitAbilityTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitAbilityTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::UnitPromotionEnum> {
  static constexpr std::string_view typeName = "UnitPromotionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::UnitPromotionEnum>> Entries();
};
// Names of several words carry underscores here, as in "Iron_Working", because a name is the
// enumerator's own spelling. ParseEnum does not treat a space as an underscore, so "Iron Working"
// gives nothing.
template <>
struct EnumTraits<Kelvarin::Game::TechnologyTypeEnum> {
  static constexpr std::string_view typeName = "TechnologyTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::TechnologyTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::TechnologyCategoryEnum> {
  static constexpr std::string_view typeName = "TechnologyCategoryEnum";
  static std::span<const EnumEntry<Kelvarin::Game::TechnologyCategoryEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::CombatResultTypeEnum> {
  static constexpr std::string_view typeName = "CombatResultTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::CombatResultTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::WeaponTypeEnum> {
  static constexpr std::string_view typeName = "WeaponTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::WeaponTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::ExplosionTypeEnum> {
  static constexpr std::string_view typeName = "ExplosionTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::ExplosionTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AdvisorTypeEnum> {
  static constexpr std::string_view typeName = "AdvisorTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AdvisorEventTypeEnum> {
  static constexpr std::string_view typeName = "AdvisorEventTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorEventTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::AdvisorScreenPosEnum> {
  static constexpr std::string_view typeName = "AdvisorScreenPosEnum";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorScreenPosEnum>> Entries();
};
// The type has no Enum suffix, and typeName follows the type as it is spelled. Code that derives
// one name from another by adding or cutting that suffix has to leave this one out.
template <>
struct EnumTraits<Kelvarin::Game::AdvisorTooltipArrow> {
  static constexpr std::string_view typeName = "AdvisorTooltipArrow";
  static std::span<const EnumEntry<Kelvarin::Game::AdvisorTooltipArrow>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Anim::MissileTypeEnum> {
  static constexpr std::string_view typeName = "MissileTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Anim::MissileTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Anim::AnimTypeEnum> {
  static constexpr std::string_view typeName = "AnimTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Anim::AnimTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::UI::StyleEnum> {
  static constexpr std::string_view typeName = "StyleEnum";
  static std::span<const EnumEntry<Kelvarin::UI::StyleEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::UI::InputBoxResponseEnum> {
  static constexpr std::string_view typeName = "InputBoxResponseEnum";
  static std::span<const EnumEntry<Kelvarin::UI::InputBoxResponseEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::UI::FileBrowserStorageEnum> {
  static constexpr std::string_view typeName = "FileBrowserStorageEnum";
  static std::span<const EnumEntry<Kelvarin::UI::FileBrowserStorageEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Utils::InterfaceTypeEnum> {
  static constexpr std::string_view typeName = "InterfaceTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Utils::InterfaceTypeEnum>> Entries();
};
// The names are the upper-case HTTP methods, and the comparison is exact: "GET" parses and "get"
// does not.
template <>
struct EnumTraits<Kelvarin::Net::WebApiMethodsEnum> {
  static constexpr std::string_view typeName = "WebApiMethodsEnum";
  static std::span<const EnumEntry<Kelvarin::Net::WebApiMethodsEnum>> Entries();
};
// Here the value names are lower case, unlike those of the other enumerations, so "add" parses and
// "Add" does not.
template <>
struct EnumTraits<Kelvarin::Net::UploadModeEnum> {
  static constexpr std::string_view typeName = "UploadModeEnum";
  static std::span<const EnumEntry<Kelvarin::Net::UploadModeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Net::UserRelationEnum> {
  static constexpr std::string_view typeName = "UserRelationEnum";
  static std::span<const EnumEntry<Kelvarin::Net::UserRelationEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::SpaceObjectTypeEnum> {
  static constexpr std::string_view typeName = "SpaceObjectTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::SpaceObjectTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::StarTypeEnum> {
  static constexpr std::string_view typeName = "StarTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::StarTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::PlanetTypeEnum> {
  static constexpr std::string_view typeName = "PlanetTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::PlanetTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::SpaceShipHullEnum> {
  static constexpr std::string_view typeName = "SpaceShipHullEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::SpaceShipHullEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::PlaceVisibilityEnum> {
  static constexpr std::string_view typeName = "PlaceVisibilityEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::PlaceVisibilityEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::BuildingTypeEnum> {
  static constexpr std::string_view typeName = "BuildingTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::BuildingTypeEnum>> Entries();
};
// A table that holds nothing but None still satisfies GameEnum. The templates compile for it, and
// ParseEnum then succeeds for the text "None" alone.
template <>
struct EnumTraits<Kelvarin::Game::Space::TroopTypeEnum> {
  static constexpr std::string_view typeName = "TroopTypeEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::TroopTypeEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::TroopDimensionEnum> {
  static constexpr std::string_view typeName = "TroopDimensionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::TroopDimensionEnum>> Entries();
};
template <>
struct EnumTraits<Kelvarin::Game::Space::ActionEnum> {
  static constexpr std::string_view typeName = "ActionEnum";
  static std::span<const EnumEntry<Kelvarin::Game::Space::ActionEnum>> Entries();
};

// True when EnumTraits<E> has a callable static Entries(). The primary template is declared but
// has no body, so for any other type the expression is invalid and the concept is false, which
// gives a short error at the call instead of one deep inside a template. The call in the requires
// clause is checked, not run. A specialisation has to be visible before the first check of its
// type, because the answer must not change afterwards.
template <class E>
concept GameEnum = requires { EnumTraits<E>::Entries(); };

// Walks the table and returns the name of the first row whose value matches. HexBiomeEnum::Lake is
// in the eleventh row of its table, so it takes eleven comparisons. If two enumerators shared a
// number, the earlier row would name both.
template <GameEnum E>
std::string_view EnumName(E value) {
  for (const auto& entry : EnumTraits<E>::Entries()) {
    if (entry.value == value) return entry.name;
  }
  // No row in the tables has an empty name, so an empty result is a clear sign that the value has
  // no row, for example a number cast to the enumeration without a check.
  return {};
}

// The reverse of EnumName: for a value with a row of its own, parsing its name gives the value
// back. The text is only read during the call, so a view of a temporary string is fine as the
// argument.
template <GameEnum E>
std::optional<E> ParseEnum(std::string_view name) {
  for (const auto& entry : EnumTraits<E>::Entries()) {
    // Compares length and characters, with no trimming, prefix match or change of case. "Plain"
    // finds HexBiomeEnum::Plain, while "plain" and "Plain " run through the whole table and find
    // nothing.
    if (entry.name == name) return entry.value;
  }
  // Distinct from a successful parse of "None", which returns an optional that holds the None
  // value. Callers that want a real choice have to test for both.
  return std::nullopt;
}

// Checks a number from outside before it becomes an enumeration value. A plain static_cast would
// accept any int and yield a value that no row names. Gaps in the numbering are handled as well,
// since the test is against the rows and not against a range.
template <GameEnum E>
std::optional<E> EnumFromInt(long long number) {
  for (const auto& entry : EnumTraits<E>::Entries()) {
    // The row's value is widened instead of the number being narrowed. With a 32-bit int,
    // 4294967296 cut down to int would be 0 and could match a row; compared as long long it
    // matches none.
    if (static_cast<long long>(entry.value) == number) return entry.value;
  }
  return std::nullopt;
}

// A plain cast with no table search, so it also works in constant expressions and for values
// without a name. EnumFromInt takes the result back to the same value as long as that value has a
// row.
template <GameEnum E>
constexpr int ToInt(E value) {
  return static_cast<int>(value);
}

}  // namespace Kelvarin
