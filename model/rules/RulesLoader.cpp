/*
 * Turns a folder of JSON files into a GameData catalogue and keeps one loaded catalogue for the
 * whole process. ReadGameData parses the files, wraps each JSON object in a RecordReader and lets
 * the ReadRecord overload for the record's type pull the fields out by name; Finish then rejects
 * whatever was left unread. Faults met while reading throw RulesError at once through Fail,
 * whereas LoadGameData takes the validator's whole list and throws it as one error. InstallRules
 * sits on top: it loads under a mutex on first use and installs the result.
 */
#include "model/rules/RulesLoader.h"

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <type_traits>

#include "codec/Json.h"
#include "model/rules/RulesValidator.h"

namespace Kelvarin::Game {

// Empty parts are left out, so a fault of a whole file shows no record or field. A full one reads:
// unitTypes.json: record Archer: field 'powr': unknown field.
std::string RulesProblem::ToString() const {
  std::string s = file;
  if (!record.empty()) s += ": record " + record;
  if (!field.empty()) s += ": field '" + field + "'";
  s += ": " + message;
  return s;
}

namespace {

// Only the first problem goes into the text; with three problems it ends in "(and 2 more)". The
// empty case is handled first because front() on an empty vector is undefined.
std::string Describe(const std::vector<RulesProblem>& problems) {
  if (problems.empty()) return "rules: unknown problem";
  std::string s = "rules: " + problems.front().ToString();
  if (problems.size() > 1) s += " (and " + std::to_string(problems.size() - 1) + " more)";
  return s;
}

}  // namespace

// The base class is initialised before the member, so Describe reads problems_ while it is still
// full and the vector is moved only afterwards.
RulesError::RulesError(std::vector<RulesProblem> problems_)
    : std::runtime_error(Describe(problems_)), problems(std::move(problems_)) {}

namespace {

using Codec::JsonValue;

// Wraps a single fault in a RulesError, which is why reading stops at the first one. Being
// [[noreturn]], it lets ParseFile end in a call to it without a return value, and code after a
// failed check can rely on the check having held.
[[noreturn]] void Fail(const std::string& file, const std::string& record, const std::string& field,
                       const std::string& message) {
  throw RulesError({RulesProblem{file, record, field, message}});
}

// These two traits let Read choose its array and shared_ptr branches at compile time; a type that
// matches neither specialisation is false for both.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// The records declared here occur inside other records, for example CitySize in an Era or
// UnitAbility in a UnitType. The last branch of Read calls these overloads for them.
class RecordReader;
void ReadRecord(RecordReader& r, Terraforming& out);
void ReadRecord(RecordReader& r, CitySize& out);
void ReadRecord(RecordReader& r, TerrainImprovementType& out);
void ReadRecord(RecordReader& r, UnitAbility& out);
void ReadRecord(RecordReader& r, CivilizationAbility& out);

// Reads the fields of one JSON object into a record, remembering which properties were
// used so that a misspelt or repeated one is reported instead of silently ignored.
class RecordReader {
 public:
  // The file name and the JSON object are kept by reference, so both must outlive the reader.
  // used_ gets one flag per property, in the object's own order.
  RecordReader(const std::string& file, std::string record, const JsonValue& object)
      : file_(file), record_(std::move(record)), object_(object), used_(object.Size(), false) {
    if (!object.IsObject()) Fail(file_, record_, "", "expected a JSON object");
    // Field stops at the first match, so the second value of a repeated key would stay unread.
    // Checking up front names the fault as a duplicate, where Finish would call it an unknown
    // field.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < object.Size(); ++i) {
      if (!seen.insert(object.KeyAt(i)).second) {
        Fail(file_, record_, object.KeyAt(i), "duplicate key");
      }
    }
  }

  const std::string& file() const { return file_; }
  const std::string& record() const { return record_; }

  // Reads the record's key first, so later messages can name the record by it.
  template <class T>
  void Key(std::string_view key, T& out) {
    Field(key, out);
    // Until now the label is a position such as "#3". If the property is absent, out still holds
    // its default and the label names that default; a key of another type keeps the old label.
    if constexpr (GameEnum<T>) {
      record_ = std::string(EnumName(out));
    } else if constexpr (std::is_same_v<T, std::string>) {
      record_ = "'" + out + "'";
    }
  }

  template <class T>
  void Field(std::string_view key, T& out) {
    // A property missing from the object leaves out untouched, which is how a record keeps its
    // defaults. The position found also indexes used_, so both must follow the same order.
    for (std::size_t i = 0; i < object_.Size(); ++i) {
      if (object_.KeyAt(i) == key) {
        used_[i] = true;
        // Set before Read runs, because Bad takes the field name from here.
        field_ = std::string(key);
        Read(object_.At(i), out);
        return;
      }
    }
  }

  // Has to come after the last Field call of a record. Without it a misspelt property would pass
  // unnoticed and the record would quietly keep a default.
  void Finish() const {
    for (std::size_t i = 0; i < object_.Size(); ++i) {
      if (!used_[i]) Fail(file_, record_, object_.KeyAt(i), "unknown field");
    }
  }

 private:
  [[noreturn]] void Bad(const std::string& message) const { Fail(file_, record_, field_, message); }

  // Picks the conversion from the type of out. Arrays and shared pointers call Read again for
  // their content, and a type with no branch of its own is taken for a record, so a new plain
  // field type needs a branch here or it will not compile for want of a ReadRecord.
  template <class T>
  void Read(const JsonValue& v, T& out) {
    try {
      if constexpr (std::is_same_v<T, std::string>) {
        if (!v.IsString()) Bad("expected a text");
        out = v.AsString();
      } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.IsBool()) Bad("expected true or false");
        out = v.AsBool();
      } else if constexpr (std::is_same_v<T, int>) {
        if (!v.IsInteger()) Bad("expected an integer");
        out = v.AsInt();
      } else if constexpr (std::is_same_v<T, float>) {
        if (!v.IsNumber()) Bad("expected a number");
        // Narrowed from double, so a decimal such as 0.1 becomes the nearest float.
        out = static_cast<float>(v.AsDouble());
      } else if constexpr (GameEnum<T>) {
        if (!v.IsString()) Bad(std::string("expected a ") + std::string(EnumTraits<T>::typeName) + " name");
        auto parsed = ParseEnum<T>(v.AsString());
        // An unknown name stops the load instead of leaving the default in place, so a typing
        // error cannot turn into another valid value.
        if (!parsed) {
          Bad("unknown " + std::string(EnumTraits<T>::typeName) + " name '" + v.AsString() + "'");
        }
        out = *parsed;
      } else if constexpr (std::is_same_v<T, Engine::Vec2>) {
        // The size is tested before the elements, so At(0) and At(1) are reached only for an array
        // of exactly two.
        if (!v.IsArray() || v.Size() != 2 || !v.At(0).IsNumber() || !v.At(1).IsNumber()) {
          Bad("expected [x, y]");
        }
        out = Engine::Vec2(static_cast<float>(v.At(0).AsDouble()), static_cast<float>(v.At(1).AsDouble()));
      } else if constexpr (IsVector<T>::value) {
        if (!v.IsArray()) Bad("expected an array");
        // An array in the file replaces the default content and does not add to it; an empty array
        // gives an empty list.
        out.clear();
        // Each element is read under an indexed name such as improvements[2]. The plain name is
        // kept aside because field_ changes in the loop; building on field_ itself would call the
        // second element improvements[0][1].
        const std::string field = field_;
        for (std::size_t i = 0; i < v.Size(); ++i) {
          field_ = field + "[" + std::to_string(i) + "]";
          typename T::value_type item{};
          Read(v.At(i), item);
          out.push_back(std::move(item));
        }
        field_ = field;
      } else if constexpr (IsSharedPtr<T>::value) {
        // Each pointer gets an object of its own. For a record type a JSON null is no way to write
        // a null pointer: it reaches the record branch and fails as not being an object. The
        // pointer therefore stays null only when the field is left out.
        auto item = std::make_shared<typename T::element_type>();
        Read(v, *item);
        out = std::move(item);
      } else {
        // The nested reader has its own flags, so a misspelt property is caught at this depth too.
        // Its label joins the outer record and field, as in "Archer abilities[0]", until a Key
        // call in the nested record replaces it.
        RecordReader nested(file_, record_ + " " + field_, v);
        ReadRecord(nested, out);
        nested.Finish();
      }
    } catch (const Codec::JsonError& e) {
      // Gives an error of the JSON library its file, record and field. A RulesError thrown by a
      // deeper Read is not a JsonError, so it passes through with its more exact place intact.
      Bad(e.what());
    }
  }

  const std::string& file_;
  std::string record_;
  std::string field_;
  const JsonValue& object_;
  std::vector<bool> used_;
};

// ---- record kinds (fields in declaration order)

void ReadRecord(RecordReader& r, Hex::HexWorldSize& o) {
  // Key comes first in the keyed records so that later faults carry the record's name. The order
  // of properties in the file does not matter, as they are looked up by name.
  r.Key("size", o.size);
  r.Field("name", o.name);
  r.Field("xSize", o.xSize);
  r.Field("zSize", o.zSize);
}

void ReadRecord(RecordReader& r, Hex::HexIslandType& o) {
  r.Key("islandSize", o.islandSize);
  r.Field("name", o.name);
  r.Field("minSizeX", o.minSizeX);
  r.Field("minSizeZ", o.minSizeZ);
  r.Field("maxSizeX", o.maxSizeX);
  r.Field("maxSizeZ", o.maxSizeZ);
}

// Serves both terrainImprovementTypes.json and the improvements inside a resource. The latter may
// leave out texts, which CompleteResourceImprovements fills in later.
void ReadRecord(RecordReader& r, TerrainImprovementType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("icon", o.icon);
  r.Field("modelFile", o.modelFile);
  r.Field("food", o.food);
  r.Field("production", o.production);
  r.Field("gold", o.gold);
  r.Field("search", o.search);
  r.Field("randomRotation", o.randomRotation);
}

void ReadRecord(RecordReader& r, ResourceType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("rarity", o.rarity);
  r.Field("icon", o.icon);
  r.Field("improvements", o.improvements);
  r.Field("modelFile", o.modelFile);
  r.Field("randomRotation", o.randomRotation);
  r.Field("matOnMap", o.matOnMap);
}

void ReadRecord(RecordReader& r, Terraforming& o) {
  // There is no key, so a fault is placed by the owning biome and the index, ending in
  // "terraformings[0]" for the first entry.
  r.Field("name", o.name);
  r.Field("biome", o.biome);
  r.Field("time", o.time);
}

void ReadRecord(RecordReader& r, TerrainResources& o) {
  r.Key("biome", o.biome);
  r.Field("name", o.name);
  r.Field("icon", o.icon);
  r.Field("moveCost", o.moveCost);
  r.Field("bonusDefense", o.bonusDefense);
  r.Field("resourceTypes", o.resourceTypes);
  r.Field("improvementTypes", o.improvementTypes);
  // Holds running totals that go with resourceTypes entry by entry. Lengths and sums are not
  // compared here but in the validator, which needs the rarities of the loaded resources.
  r.Field("resourceRarity", o.resourceRarity);
  r.Field("terraformings", o.terraformings);
}

void ReadRecord(RecordReader& r, UrbanImprovementType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("icon", o.icon);
  r.Field("material", o.material);
  r.Field("moveCostReduce", o.moveCostReduce);
}

void ReadRecord(RecordReader& r, UnitAbility& o) {
  r.Field("name", o.name);
  r.Field("type", o.type);
  r.Field("againstUnitType", o.againstUnitType);
  r.Field("againstUnitDimension", o.againstUnitDimension);
  r.Field("againstCombatType", o.againstCombatType);
  r.Field("againstCategory", o.againstCategory);
  r.Field("power", o.power);
  r.Field("defense", o.defense);
  r.Field("hp", o.hp);
  r.Field("mp", o.mp);
  r.Field("visibilityRange", o.visibilityRange);
  r.Field("attackRange", o.attackRange);
  r.Field("powerIsPercent", o.powerIsPercent);
  r.Field("defenseIsPercent", o.defenseIsPercent);
  r.Field("hpIsPercent", o.hpIsPercent);
  r.Field("mpIsPercent", o.mpIsPercent);
  r.Field("value", o.value);
  // The string is the name used in the JSON file and the member is spelled differently; changing
  // the string would make files with the present name fail as having an unknown field.
  r.Field("valueIsPercent", o.valueIsPerent);
}

// Only the spelling of the names is checked while reading. Whether unitType, buildingType and
// improvementType have records is settled by the validator, once the lists are complete.
void ReadRecord(RecordReader& r, CivilizationAbility& o) {
  r.Field("name", o.name);
  r.Field("ability", o.ability);
  r.Field("unitType", o.unitType);
  r.Field("unitCategory", o.unitCategory);
  r.Field("unitDimension", o.unitDimension);
  r.Field("unitCombatType", o.unitCombatType);
  r.Field("buildingType", o.buildingType);
  r.Field("buildingCategory", o.buildingCategory);
  r.Field("improvementType", o.improvementType);
  r.Field("onlyForWonder", o.onlyForWonder);
  r.Field("onlyInCapital", o.onlyInCapital);
  r.Field("production", o.production);
  r.Field("gold", o.gold);
  r.Field("search", o.search);
  r.Field("culture", o.culture);
  r.Field("food", o.food);
  r.Field("happy", o.happy);
  r.Field("power", o.power);
  r.Field("defense", o.defense);
  r.Field("hp", o.hp);
  r.Field("move", o.move);
  r.Field("visibility", o.visibility);
  r.Field("attackRange", o.attackRange);
  r.Field("growth", o.growth);
  r.Field("value", o.value);
  r.Field("productionIsPercent", o.productionIsPercent);
  r.Field("goldIsPercent", o.goldIsPercent);
  r.Field("searchIsPercent", o.searchIsPercent);
  r.Field("cultureIsPercent", o.cultureIsPercent);
  r.Field("happyIsPercent", o.happyIsPercent);
  r.Field("foodIsPercent", o.foodIsPercent);
  r.Field("powerIsPercent", o.powerIsPercent);
  r.Field("defenseIsPercent", o.defenseIsPercent);
  r.Field("hpIsPercent", o.hpIsPercent);
  r.Field("growthIsPercent", o.growthIsPercent);
  r.Field("valueIsPercent", o.valueIsPercent);
}

void ReadRecord(RecordReader& r, UnitType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("category", o.category);
  r.Field("dimension", o.dimension);
  r.Field("combatType", o.combatType);
  r.Field("symbol", o.symbol);
  r.Field("buildingRequired", o.buildingRequired);
  r.Field("resourceRequired", o.resourceRequired);
  // Kept as an enumeration value and not resolved here, so a unit may name an upgrade that stands
  // further down in the same file.
  r.Field("unitUpgrade", o.unitUpgrade);
  r.Field("modelFile", o.modelFile);
  r.Field("modelFileTextured", o.modelFileTextured);
  r.Field("icon", o.icon);
  r.Field("image", o.image);
  r.Field("power", o.power);
  r.Field("defense", o.defense);
  r.Field("movePoints", o.movePoints);
  r.Field("hitPoints", o.hitPoints);
  r.Field("moveSpeed", o.moveSpeed);
  r.Field("visibilityRange", o.visibilityRange);
  r.Field("attackRange", o.attackRange);
  r.Field("constructionCost", o.constructionCost);
  r.Field("xp", o.xp);
  r.Field("weaponType", o.weaponType);
  r.Field("numWeapons", o.numWeapons);
  r.Field("explosionType", o.explosionType);
  r.Field("numExplosions", o.numExplosions);
  r.Field("moveSound", o.moveSound);
  r.Field("transportCapacity", o.transportCapacity);
  r.Field("actions", o.actions);
  r.Field("abilities", o.abilities);
  r.Field("transportUnitTypes", o.transportUnitTypes);
  r.Field("transportUnitDimensions", o.transportUnitDimensions);
}

void ReadRecord(RecordReader& r, BuildingType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("buildingRequired", o.buildingRequired);
  r.Field("category", o.category);
  r.Field("replaceBuilding", o.replaceBuilding);
  r.Field("onlyForCivilization", o.onlyForCivilization);
  r.Field("modelFile", o.modelFile);
  r.Field("icon", o.icon);
  r.Field("constructionCost", o.constructionCost);
  r.Field("gold", o.gold);
  r.Field("search", o.search);
  r.Field("production", o.production);
  r.Field("food", o.food);
  r.Field("happy", o.happy);
  r.Field("defense", o.defense);
  r.Field("culture", o.culture);
  r.Field("maintenanceCost", o.maintenanceCost);
  r.Field("hp", o.hp);
  r.Field("energy", o.energy);
  r.Field("spyDefense", o.spyDefense);
  r.Field("expPoints", o.expPoints);
  r.Field("expDimension", o.expDimension);
  r.Field("expCategory", o.expCategory);
  r.Field("isUniqueInCivilization", o.isUniqueInCivilization);
  r.Field("isUniqueInWorld", o.isUniqueInWorld);
  r.Field("goldIsPercent", o.goldIsPercent);
  r.Field("searchIsPercent", o.searchIsPercent);
  r.Field("productionIsPercent", o.productionIsPercent);
  r.Field("foodIsPercent", o.foodIsPercent);
  r.Field("happyIsPercent", o.happyIsPercent);
  r.Field("defenseIsPercent", o.defenseIsPercent);
  r.Field("cultureIsPercent", o.cultureIsPercent);
  r.Field("hpIsPercent", o.hpIsPercent);
  r.Field("bonusProductionLandUnit", o.bonusProductionLandUnit);
  r.Field("bonusProductionNavalUnit", o.bonusProductionNavalUnit);
  r.Field("bonusProductionAirUnit", o.bonusProductionAirUnit);
  r.Field("description", o.description);
  r.Field("improvementRequired", o.improvementRequired);
  r.Field("resourceRequired", o.resourceRequired);
  r.Field("onlyForFloatingCity", o.onlyForFloatingCity);
  r.Field("onlyOnMoon", o.onlyOnMoon);
  r.Field("energyRequired", o.energyRequired);
}

void ReadRecord(RecordReader& r, TechnologyType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("description", o.description);
  r.Field("icon", o.icon);
  r.Field("category", o.category);
  r.Field("era", o.era);
  r.Field("cost", o.cost);
  r.Field("buildings", o.buildings);
  r.Field("units", o.units);
  r.Field("improvements", o.improvements);
  r.Field("urbans", o.urbans);
  r.Field("resourcesRevealed", o.resourcesRevealed);
  // leadsTo and requiredTechs describe the same links from both ends. The file has to spell out
  // both, as neither is derived from the other.
  r.Field("leadsTo", o.leadsTo);
  r.Field("requiredTechs", o.requiredTechs);
  r.Field("techTreePos", o.techTreePos);
}

void ReadRecord(RecordReader& r, CitySize& o) {
  // Read with Field and not Key because the size is a threshold within its era, not a name. Faults
  // are placed by the era and the index of the stage.
  r.Field("size", o.size);
  r.Field("icon", o.icon);
  r.Field("modelFile", o.modelFile);
}

void ReadRecord(RecordReader& r, Era& o) {
  r.Key("era", o.era);
  r.Field("name", o.name);
  r.Field("citySizes", o.citySizes);
}

void ReadRecord(RecordReader& r, Civilization& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("iconFile", o.iconFile);
  r.Field("fullImageFile", o.fullImageFile);
  r.Field("countryIcon", o.countryIcon);
  r.Field("leader", o.leader);
  r.Field("cities", o.cities);
  r.Field("abilities", o.abilities);
  // The property name is spelled like the member, and files must use this exact spelling to be
  // accepted.
  r.Field("uniqueBuidings", o.uniqueBuidings);
  r.Field("uniqueUnits", o.uniqueUnits);
}

void ReadRecord(RecordReader& r, UnitPromotion& o) {
  r.Key("promotion", o.promotion);
  r.Field("name", o.name);
  r.Field("unitTypes", o.unitTypes);
  r.Field("dimensions", o.dimensions);
  r.Field("combatTypes", o.combatTypes);
  r.Field("categories", o.categories);
  r.Field("requiredPromo", o.requiredPromo);
  r.Field("leadsTo", o.leadsTo);
  // If left out, the pointer stays null and the validator reports the promotion.
  r.Field("ability", o.ability);
}

void ReadRecord(RecordReader& r, UnitSymbol& o) {
  r.Key("symbol", o.symbol);
  r.Field("name", o.name);
  r.Field("material", o.material);
}

void ReadRecord(RecordReader& r, IconType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("icon", o.icon);
}

void ReadRecord(RecordReader& r, CombatResultType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
}

void ReadRecord(RecordReader& r, WeaponType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("prefabFile", o.prefabFile);
  r.Field("sound", o.sound);
  r.Field("minWait", o.minWait);
  r.Field("maxWait", o.maxWait);
}

void ReadRecord(RecordReader& r, ExplosionType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("prefabFile", o.prefabFile);
}

void ReadRecord(RecordReader& r, DiplomacyType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("icon", o.icon);
}

// With no key to take a name from, a ranking is known in messages by its position, such as "#0".
void ReadRecord(RecordReader& r, Ranking& o) { r.Field("icon", o.icon); }

void ReadRecord(RecordReader& r, AdvisorType& o) {
  r.Key("type", o.type);
  r.Field("name", o.name);
  r.Field("iconFile", o.iconFile);
}

void ReadRecord(RecordReader& r, Country& o) {
  // A text key, so messages show the country's name in quotes.
  r.Key("name", o.name);
  r.Field("fileIcon", o.fileIcon);
}

// ---- files

JsonValue ParseFile(const std::filesystem::path& path, const std::string& file) {
  // Binary mode hands the bytes to the parser as they are, without line-end translation on
  // platforms that do it.
  std::ifstream in(path, std::ios::binary);
  // The full path goes into the message because the file label alone does not tell which folder
  // was tried.
  if (!in) Fail(file, "", "", "cannot open " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return Codec::ParseJson(text.str());
  } catch (const Codec::JsonError& e) {
    Fail(file, "", "", std::string("not valid JSON: ") + e.what());
  }
}

template <class T>
void ReadList(const std::filesystem::path& folder, const std::string& file, std::vector<T>& out) {
  // Stays alive for the whole loop, as each reader refers to an object inside it.
  const JsonValue root = ParseFile(folder / file, file);
  if (!root.IsArray()) Fail(file, "", "", "expected a JSON array of records");
  out.clear();
  out.reserve(root.Size());
  for (std::size_t i = 0; i < root.Size(); ++i) {
    // A fresh record each time, so a field left out gets its default and not the value of the
    // previous record.
    T record{};
    // Positions count from 0, so the third record is "#2" until its key has been read.
    RecordReader reader(file, "#" + std::to_string(i), root.At(i));
    ReadRecord(reader, record);
    reader.Finish();
    out.push_back(std::move(record));
  }
}

// A resource's improvements name a catalogue improvement and the bonus shown with it;
// what the data leaves out is taken from that improvement's record.
void CompleteResourceImprovements(GameData& data) {
  // Needs both the resources and the improvements loaded, so it runs after all lists have been
  // read.
  for (auto& res : data.resourceTypes) {
    for (auto& imp : res.improvements) {
      const TerrainImprovementType* base = data.GetTerrainImprovementType(imp.type);
      if (!base) continue;  // reported by the validator
      // Just these three texts are filled, also when the file gives them as empty. Numbers such as
      // food stay as they are, because a 0 written in the file looks the same as one left out.
      if (imp.name.empty()) imp.name = base->name;
      if (imp.icon.empty()) imp.icon = base->icon;
      if (imp.modelFile.empty()) imp.modelFile = base->modelFile;
    }
  }
}

// Guards shared, and is held during loading as well, so two threads calling InstallRules at once
// cannot both load the folder.
std::mutex sharedMutex;
std::shared_ptr<GameData> shared;

}  // namespace

// Every file named below must exist, even if it holds only an empty array, since ParseFile fails
// on one it cannot open. The order of the calls decides which fault is met first.
std::shared_ptr<GameData> ReadGameData(const std::filesystem::path& folder) {
  auto data = std::make_shared<GameData>();
  {
    // A named string and not the bare constant: the reader keeps a reference, and a temporary made
    // from the constant would be gone before the first Field call.
    const std::string file = kRulesCatalogueFile;
    const JsonValue root = ParseFile(folder / file, file);
    // The whole file is one object, so the record label is empty and messages go straight from
    // file to field.
    RecordReader r(file, "", root);
    r.Field("loadingPanel", data->loadingPanel);
    r.Field("cityShield", data->cityShield);
    r.Field("floatingCityModel", data->floatingCityModel);
    r.Field("embarkedBoatModel", data->embarkedBoatModel);
    r.Field("armySize2Mat", data->armySize2Mat);
    r.Field("armySize3Mat", data->armySize3Mat);
    r.Finish();
  }
  ReadList(folder, "worldSizes.json", data->worldSizes);
  ReadList(folder, "islandTypes.json", data->islandTypes);
  ReadList(folder, "resourceTypes.json", data->resourceTypes);
  ReadList(folder, "terrainResources.json", data->terrainResources);
  ReadList(folder, "terrainImprovementTypes.json", data->terrainImprovementTypes);
  ReadList(folder, "unitTypes.json", data->unitTypes);
  ReadList(folder, "buildingTypes.json", data->buildingTypes);
  ReadList(folder, "eras.json", data->eras);
  ReadList(folder, "civilizations.json", data->civilizations);
  ReadList(folder, "technologies.json", data->technologies);
  ReadList(folder, "unitSymbols.json", data->unitSymbols);
  ReadList(folder, "icons.json", data->icons);
  ReadList(folder, "combatResultTypes.json", data->combatResultTypes);
  ReadList(folder, "weaponTypes.json", data->weaponTypes);
  ReadList(folder, "explosionTypes.json", data->explosionTypes);
  ReadList(folder, "unitPromotions.json", data->unitPromotions);
  ReadList(folder, "diplomacyTypes.json", data->diplomacyTypes);
  ReadList(folder, "rankings.json", data->rankings);
  ReadList(folder, "urbanImprovementTypes.json", data->urbanImprovementTypes);
  ReadList(folder, "advisorTypes.json", data->advisorTypes);
  ReadList(folder, "countries.json", data->countries);
  CompleteResourceImprovements(*data);
  return data;
}

std::shared_ptr<GameData> LoadGameData(const std::filesystem::path& folder, ValidateOptions options) {
  auto data = ReadGameData(folder);
  // Reached only if every file could be read, so reading faults and broken references do not
  // appear in the same error.
  auto problems = ValidateGameData(*data, options);
  if (!problems.empty()) throw RulesError(std::move(problems));
  return data;
}

std::shared_ptr<GameData> InstallRules(const std::filesystem::path& folder) {
  std::shared_ptr<GameData> data;
  {
    std::lock_guard lock(sharedMutex);
    // If loading throws, shared stays empty and the next call tries again. The default options
    // apply here, so the records required by the code must be present.
    if (!shared) shared = LoadGameData(folder);
    // Copied under the lock, so the catalogue stays alive for Install and the caller even if
    // ResetSharedRules runs right after.
    data = shared;
  }
  GameData::Install(data);
  return data;
}

void ResetSharedRules() {
  // Drops just this reference. Callers that still hold the catalogue keep it, and what was
  // installed before is not undone here.
  std::lock_guard lock(sharedMutex);
  shared.reset();
}

}  // namespace Kelvarin::Game
