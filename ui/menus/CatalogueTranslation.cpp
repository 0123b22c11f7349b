/*
 * Walks the rules catalogue once and overwrites its texts in place with those of
 * TranslationManager. Each lookup goes through Translate, which replaces a text only when a
 * translation exists, except for the random civilization's.
 */
#include "ui/menus/CatalogueTranslation.h"

#include <optional>
#include <string>
#include <string_view>

#include "model/enums/CivilizationEnums.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"

namespace Kelvarin::UI {

namespace {

using Utils::TranslationManager;

void Translate(std::string& text, std::string_view key) {
  if (std::optional<std::string> t = TranslationManager::GetTranslation(key)) text = std::move(*t);
}

template <class E>
void ByType(std::string& name, E type) {
  // A value without a name gives an empty key, and the text is then left alone.
  const std::string_view key = EnumName(type);
  if (!key.empty()) Translate(name, key);
}

void Description(std::string& description) {
  // The text is its own key, so a copy is passed that stays intact while the original is
  // overwritten.
  if (!description.empty()) Translate(description, std::string(description));
}

}  // namespace

void TranslateCatalogue(Game::GameData& rules) {
  for (auto& r : rules.resourceTypes) ByType(r.name, r.type);
  for (auto& t : rules.terrainResources) ByType(t.name, t.biome);
  for (auto& i : rules.terrainImprovementTypes) ByType(i.name, i.type);
  for (auto& u : rules.unitTypes) ByType(u.name, u.type);
  for (auto& b : rules.buildingTypes) {
    ByType(b.name, b.type);
    Description(b.description);
  }
  for (auto& t : rules.technologies) {
    ByType(t.name, t.type);
    Description(t.description);
  }
  for (auto& c : rules.civilizations) {
    // The None entry stands for the random choice. The other civilizations have only their ability
    // names translated.
    if (c.type == Game::CivilizationEnum::None) {
      c.name = TranslationManager::GetTranslation("Random").value_or("");
      c.leader = c.name;
      continue;
    }
    for (auto& a : c.abilities)
      if (a) Translate(a->name, std::string(a->name));
  }
}

}  // namespace Kelvarin::UI
