#pragma once
// Reads the rules catalogue from the JSON files of a rules folder (data/rules/) and
// checks it. Each list of GameData is one file holding a JSON array of records; field
// names are the records' own, enumeration values are spelled by their names
// (docs/enumerations.md); a field left out keeps the record's default.
// catalogue.json holds the single resource names of the catalogue.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/rules/GameData.h"

namespace Kelvarin::Game {

// One fault of a rules folder: the file, the record (its key, or "#index" before the
// key is known) and the field it concerns, and what is wrong.
struct RulesProblem {
  std::string file;
  std::string record;
  std::string field;
  std::string message;
  std::string ToString() const;
};

// Thrown when a rules folder cannot be read or does not validate; what() names the
// file, record and field of the first problem and says how many more there are.
struct RulesError : std::runtime_error {
  explicit RulesError(std::vector<RulesProblem> problems_);
  std::vector<RulesProblem> problems;
};

// The file each list is read from, e.g. "unitTypes.json".
inline constexpr const char* kRulesCatalogueFile = "catalogue.json";

// Reads every file of the folder; a syntax or type fault throws RulesError at once.
// Does not validate the cross-references (see ValidateGameData).
std::shared_ptr<GameData> ReadGameData(const std::filesystem::path& folder);

struct ValidateOptions {
  // Off only for small test catalogues that do not hold the game's own records.
  bool requireCodeIds = true;
};

// ReadGameData, then ValidateGameData; throws RulesError listing every problem.
std::shared_ptr<GameData> LoadGameData(const std::filesystem::path& folder, ValidateOptions options = {});

// What the scenes call at start-up: the first call loads the folder, later calls
// reuse that same catalogue (whatever folder they name), and each call installs it as
// GameData::instance. Throws RulesError when the folder does not load.
std::shared_ptr<GameData> InstallRules(const std::filesystem::path& folder);
// Forgets the shared catalogue so that the next InstallRules loads again (tests, quit).
void ResetSharedRules();

}  // namespace Kelvarin::Game
