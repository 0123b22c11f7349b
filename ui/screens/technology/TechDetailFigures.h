#pragma once
// The figures of a technology detail's rows, apart from their widgets: what a unit it
// unlocks costs and fights with, and what a building it unlocks costs, yields and needs.
// Texts are translated; icons are the shipped paths the rules give, empty where the rules
// give none.
#include <array>
#include <optional>
#include <string>

#include "model/EnumTypes.h"

namespace Kelvarin::Game {
class GameData;
struct BuildingType;
struct UnitType;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

struct UnitDetailFigures {
  std::string name, image, cost, power, defense, attackRange, visibility;
  std::string dimensionIcon, combatTypeIcon;
};
// The cost is the construction cost at the buying rate.
UnitDetailFigures UnitDetail(const Game::GameData& rules, const Game::UnitType& unit);

// The nine yields in the order a building row shows them.
enum class BuildingYield { Gold, Search, Production, Food, Culture, Defense, HP, Happy, SpyDefense };
inline constexpr std::size_t kBuildingYields = 9;
// The icon standing beside each yield.
Game::IconTypeEnum YieldIcon(BuildingYield yield);

struct BuildingDetailFigures {
  std::string name, icon, maintenance, categoryIcon, info;
  std::array<std::string, kBuildingYields> yields;  // by BuildingYield
  std::optional<std::string> requirements;          // nothing when it needs nothing
};
BuildingDetailFigures BuildingDetail(const Game::GameData& rules, const Game::BuildingType& building);

// A yield in decimal, "%" after it when it is a share.
std::string YieldText(int value, bool percent);
// "Requirements:" then, without blanks, the required building and ";", the resources
// each followed by "," and the last by ";", then the required improvement; nothing when
// none of the three is set.
std::optional<std::string> RequirementsText(const Game::GameData& rules, const Game::BuildingType& building);

// The shipped path of one of the rules' interface icons, empty when there is none.
std::string RulesIcon(const Game::GameData& rules, Game::IconTypeEnum icon);

}  // namespace Kelvarin::UI
