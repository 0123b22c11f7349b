/*
 * Translates a loaded catalogue twice with a small table and checks which text each kind of record
 * is looked up by. The records are chosen from the rules by their properties, and the translated
 * texts are then read through the same iterators. The table is shared by the whole program, so the
 * test puts the saved one back before it checks anything.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/rules/RulesLoader.h"
#include "model/services/TranslationManager.h"
#include "ui/menus/CatalogueTranslation.h"
#include "model/enums/CivilizationEnums.h"

namespace Kelvarin::UI {
namespace {

using Utils::TranslationManager;

TEST(CatalogueTranslation, NamesByTypeDescriptionsByTextAndTheRandomCivilization) {
  auto rules = Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  auto gold = std::find_if(rules->resourceTypes.begin(), rules->resourceTypes.end(),
                           [](const auto& r) { return EnumName(r.type) == "Gold"; });
  ASSERT_NE(gold, rules->resourceTypes.end());
  auto building = std::find_if(rules->buildingTypes.begin(), rules->buildingTypes.end(),
                               [](const auto& b) { return !b.description.empty(); });
  ASSERT_NE(building, rules->buildingTypes.end());
  auto random = std::find_if(rules->civilizations.begin(), rules->civilizations.end(),
                             [](const auto& c) { return c.type == Game::CivilizationEnum::None; });
  ASSERT_NE(random, rules->civilizations.end());
  auto civ = std::find_if(rules->civilizations.begin(), rules->civilizations.end(),
                          [](const auto& c) { return c.type != Game::CivilizationEnum::None && !c.abilities.empty(); });
  ASSERT_NE(civ, rules->civilizations.end());
  // Copied as strings before the translation, since it rewrites the records in place and these
  // texts serve as keys and as expected values.
  const std::string ability = civ->abilities.front()->name, civName = civ->name, firstUnit = rules->unitTypes.front().name;
  const std::string description = building->description;

  const auto saved = TranslationManager::translations;
  // The description has a chain of two entries: the first pass turns it into "Décrit" and the
  // second finds that text as a key. Gold stays "Or" after both passes, because its key is the
  // type's name and not the text now shown. The civilization's name has an entry too, so that
  // leaving it untranslated is a real choice.
  TranslationManager::translations = {{"Gold", "Or"},
                                      {"Random", "Au hasard"},
                                      {description, "Décrit"},
                                      {"Décrit", "Décrit deux fois"},
                                      {ability, "Capacité"},
                                      {civName, "Nom traduit"}};
  TranslateCatalogue(*rules);
  TranslateCatalogue(*rules);  // a second visit of the menu
  TranslationManager::translations = saved;

  EXPECT_EQ(gold->name, "Or") << "by the type's name, the same each time";
  EXPECT_EQ(rules->unitTypes.front().name, firstUnit) << "no text: the name stays";
  EXPECT_EQ(building->description, "Décrit deux fois") << "a description is keyed by its own current text";
  EXPECT_EQ(random->name, "Au hasard");
  EXPECT_EQ(random->leader, "Au hasard");
  EXPECT_EQ(civ->name, civName) << "a civilization keeps its authored name";
  EXPECT_EQ(civ->abilities.front()->name, "Capacité");
}

}  // namespace
}  // namespace Kelvarin::UI
