/*
 * Feeds faulty rules folders to the reader and the validator and checks that each fault is
 * reported with its file, record and field. Each case copies the tiny fixture into a scratch
 * folder and replaces or removes one file there. ReadGameData throws a RulesError for text it
 * cannot turn into records. Contradictions between well-formed records pass the reader and come
 * back from ValidateGameData as a list, and LoadGameData throws for those too.
 */
#include "model/rules/RulesLoader.h"

#include <gtest/gtest.h>

#include "model/rules/RulesValidator.h"
#include "tests/model/rules/RulesTestUtil.h"

using namespace Kelvarin::Game;

namespace {

// One row replaces one file. The record is labelled by its key where the key could be read, as in
// Settler, and by its index, as in #0, where the key itself is at fault or a property is repeated.
// A fault of the whole file leaves both record and field empty.
struct BadFile {
  const char* what;
  const char* file;
  const char* text;
  // The first problem must name this file, record and field.
  const char* record;
  // For a list element the index is part of the field, as in leadsTo[0], while a nested record
  // puts its index in the record label, as in Warrior abilities[0].
  const char* field;
  // Searched for anywhere in the message, so the wording around it is free to change.
  const char* messagePart;
};

// Only the first reported problem is compared, so a new row must not contain another fault that
// the reader meets earlier.
const BadFile kBadFiles[] = {
    {"unknown enumeration name", "unitTypes.json",
     R"([{"type": "Settler", "hitPoints": 1, "dimension": "Lnd"}])", "Settler", "dimension",
     "unknown UnitDimensionEnum name 'Lnd'"},
    {"unknown record key name", "unitTypes.json", R"([{"type": "Setler"}])", "#0", "type",
     "unknown UnitTypeEnum name"},
    {"number where a name is expected", "buildingTypes.json", R"([{"type": 3}])", "#0", "type",
     "expected a BuildingTypeEnum name"},
    {"text where a number is expected", "buildingTypes.json",
     R"([{"type": "Granary", "constructionCost": "60"}])", "Granary", "constructionCost",
     "expected an integer"},
    {"misspelt field", "buildingTypes.json", R"([{"type": "Granary", "fod": 1}])", "Granary", "fod",
     "unknown field"},
    {"repeated property", "eras.json", R"([{"era": "Ancient", "name": "A", "name": "B"}])", "#0",
     "name", "duplicate key"},
    {"bad list element", "technologies.json",
     R"([{"type": "Agriculture", "leadsTo": ["Potery"]}])", "Agriculture", "leadsTo[0]",
     "unknown TechnologyTypeEnum name"},
    {"nested record field", "unitTypes.json",
     R"([{"type": "Warrior", "hitPoints": 1, "abilities": [{"type": "Bonus"}]}])", "Warrior abilities[0]",
     "type", "unknown UnitAbilityTypeEnum name"},
    {"not an array", "icons.json", R"({"type": "Power"})", "", "", "expected a JSON array"},
    {"broken JSON", "icons.json", R"([{"type": "Power"])", "", "", "not valid JSON"},
    {"bad position", "technologies.json", R"([{"type": "Agriculture", "techTreePos": [1]}])",
     "Agriculture", "techTreePos", "expected [x, y]"},
};

}  // namespace

TEST(RulesLoader, MalformedFilesNameFileRecordAndField) {
  for (const BadFile& c : kBadFiles) {
    SCOPED_TRACE(c.what);
    RulesTest::ScratchRules rules;
    rules.Write(c.file, c.text);
    try {
      // Reading alone has to throw here, as the validator is not called in this test.
      ReadGameData(rules.dir());
      ADD_FAILURE() << "no error";
    } catch (const RulesError& e) {
      // Ends the test on an empty list, because the next line takes its first element.
      ASSERT_FALSE(e.problems.empty());
      const RulesProblem& p = e.problems.front();
      EXPECT_EQ(p.file, c.file);
      EXPECT_EQ(p.record, c.record);
      EXPECT_EQ(p.field, c.field);
      EXPECT_NE(p.message.find(c.messagePart), std::string::npos) << p.message;
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
  }
}

TEST(RulesLoader, MissingFileIsNamed) {
  RulesTest::ScratchRules rules;
  // The other files stay as the fixture has them, so the missing one is the only fault.
  rules.Remove("countries.json");
  try {
    ReadGameData(rules.dir());
    FAIL() << "no error";
  } catch (const RulesError& e) {
    EXPECT_EQ(e.problems.front().file, "countries.json");
  }
}

namespace {

// Has the shape of BadFile, but the expected problem may stand anywhere in the validator's list.
struct BadCatalogue {
  const char* what;
  const char* file;
  const char* text;
  const char* record;
  const char* field;
  const char* messagePart;
};

// Files that read well but contradict the rest of the catalogue.
const BadCatalogue kBadCatalogues[] = {
    {"duplicate record key", "buildingTypes.json", R"([{"type": "Granary"}, {"type": "Granary"}])",
     "Granary", "type", "duplicate key"},
    {"missing upgrade target", "unitTypes.json",
     R"([{"type": "Settler", "hitPoints": 1}, {"type": "Spearman", "hitPoints": 1},
         {"type": "Warrior", "hitPoints": 1, "unitUpgrade": "Pikeman"}])",
     "Warrior", "unitUpgrade", "Pikeman"},
    {"unknown required building", "unitTypes.json",
     R"([{"type": "Settler", "hitPoints": 1, "buildingRequired": "Barracks"}, {"type": "Spearman", "hitPoints": 1}])",
     "Settler", "buildingRequired", "Barracks"},
    {"rarity not a running total", "terrainResources.json",
     R"([{"biome": "Ocean", "moveCost": 10, "resourceTypes": ["Wheat", "Fish"], "resourceRarity": [60, 40]},
         {"biome": "Plain", "moveCost": 10}])",
     "Ocean", "resourceRarity[1]", "running total"},
    {"rarity list too short", "terrainResources.json",
     R"([{"biome": "Ocean", "moveCost": 10, "resourceTypes": ["Fish"]}, {"biome": "Plain", "moveCost": 10}])",
     "Ocean", "resourceRarity", "one running total"},
    {"terraforming to a biome without rules", "terrainResources.json",
     R"([{"biome": "Ocean", "moveCost": 10, "terraformings": [{"biome": "Desert", "time": 3}]}, {"biome": "Plain", "moveCost": 10}])",
     "Ocean", "terraformings[0].biome", "Desert"},
    {"road that does not speed moves", "urbanImprovementTypes.json", R"([{"type": "Roads"}])", "Roads",
     "moveCostReduce", "positive"},
    {"era without city sizes", "eras.json", R"([{"era": "Ancient"}])", "Ancient", "citySizes",
     "at least one"},
    {"technology cycle", "technologies.json",
     R"([{"type": "Agriculture", "requiredTechs": ["Pottery"], "leadsTo": ["Pottery"]},
         {"type": "Pottery", "requiredTechs": ["Agriculture"], "leadsTo": ["Agriculture"]}])",
     "Agriculture", "requiredTechs", "cycle"},
    {"one-sided technology link", "technologies.json",
     R"([{"type": "Agriculture", "leadsTo": ["Pottery"]}, {"type": "Pottery"}])", "Agriculture", "leadsTo",
     "does not list it"},
    {"promotion without ability", "unitPromotions.json", R"([{"promotion": "Combat1"}])", "Combat1",
     "ability", "must grant"},
    {"unique unit unknown", "civilizations.json", R"([{"type": "Greece", "uniqueUnits": ["Carrier"]}])",
     "Greece", "uniqueUnits[0]", "Carrier"},
    {"duplicate country", "countries.json", R"([{"name": "fr"}, {"name": "fr"}])", "'fr'", "name",
     "duplicate key"},
};

}  // namespace

TEST(RulesValidator, ContradictionsAreReportedWithTheirPlace) {
  for (const BadCatalogue& c : kBadCatalogues) {
    SCOPED_TRACE(c.what);
    RulesTest::ScratchRules rules;
    rules.Write(c.file, c.text);
    // There is no try block around this call: the text of each row must be readable, and an
    // exception here would fail the test.
    auto data = ReadGameData(rules.dir());
    auto problems = ValidateGameData(*data, {.requireCodeIds = false});
    ASSERT_FALSE(problems.empty());
    bool found = false;
    // The whole list is searched because replacing a file can cause further problems, for instance
    // when records that other files refer to are gone.
    for (const auto& p : problems) {
      found = found || (p.file == c.file && p.record == c.record && p.field == c.field &&
                        p.message.find(c.messagePart) != std::string::npos);
    }
    EXPECT_TRUE(found) << "first problem: " << problems.front().ToString();
    // The loader refuses the same folder.
    EXPECT_THROW(LoadGameData(rules.dir(), {.requireCodeIds = false}), RulesError);
  }
}

TEST(RulesValidator, RecordsTheCodeReliesOnMustExist) {
  auto data = ReadGameData(RulesTest::TinyFolder());
  // Called without options, which leaves the check for records the code relies on switched on,
  // unlike in the cases above.
  auto problems = ValidateGameData(*data);
  // The message must speak of a required record, so that some other problem with the same record
  // does not count as a match.
  auto has = [&](const std::string& file, const std::string& record) {
    for (const auto& p : problems) {
      if (p.file == file && p.record == record && p.message.find("required") != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("unitTypes.json", "DroneWorker"));
  EXPECT_TRUE(has("buildingTypes.json", "CityJet"));
  EXPECT_TRUE(has("technologies.json", "Vertical_Farming"));
  EXPECT_TRUE(has("terrainResources.json", "Snow"));
  // None is an enumerator but not a biome that needs rules, so its absence must not be reported.
  EXPECT_FALSE(has("terrainResources.json", "None"));
  EXPECT_TRUE(has("urbanImprovementTypes.json", "MagneticRoads"));
  // The fixture does hold a Settler, which shows that the check reports absent records only.
  EXPECT_FALSE(has("unitTypes.json", "Settler"));
  try {
    LoadGameData(RulesTest::TinyFolder());
    FAIL() << "no error";
  } catch (const RulesError& e) {
    EXPECT_NE(std::string(e.what()).find("more"), std::string::npos) << e.what();
  }
}
