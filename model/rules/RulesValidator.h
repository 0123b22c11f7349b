#pragma once
// Checks a read catalogue for what the loader cannot see record by record: repeated
// keys, references to records that do not exist, resource weights that are not running
// totals, records the code relies on, and a technology graph with a cycle.
#include <span>
#include <vector>

#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"

namespace Kelvarin::Game {

// Every problem found, in file order; empty when the catalogue is sound.
std::vector<RulesProblem> ValidateGameData(const GameData& data, ValidateOptions options = {});

// The records the game's code reaches by number; a catalogue without one of them does
// not validate. Every biome but None, every road kind and every relation are required too.
std::span<const UnitTypeEnum> RequiredUnitTypes();
std::span<const BuildingTypeEnum> RequiredBuildingTypes();
std::span<const TechnologyTypeEnum> RequiredTechnologies();

}  // namespace Kelvarin::Game
