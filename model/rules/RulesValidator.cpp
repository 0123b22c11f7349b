/*
 * Checks a loaded GameData for faults that no single record can show, such as duplicate keys,
 * references to absent records, wrong totals and cycles among technologies. ValidateGameData
 * builds a Checker over the catalogue, calls Run once and returns the problems it gathered;
 * nothing is thrown and the data is not changed, so one pass can report many faults. Run goes list
 * by list, using Unique for keys and Ref or Refs for references, with small lambdas that look a
 * value up in the catalogue. Problems stay in the order found, which matters because RulesError
 * shows the first one. The Required functions supply the ids that the last part of Run looks for.
 */
#include "model/rules/RulesValidator.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

#include <map>
#include <set>
#include <string>

namespace Kelvarin::Game {

namespace {

using Hex::HexBiomeEnum;

// Falls back to the number for a value without a name, so such a value shows as "#17" and not as
// an empty text.
template <GameEnum E>
std::string Label(E value) {
  std::string_view name = EnumName(value);
  return name.empty() ? "#" + std::to_string(ToInt(value)) : std::string(name);
}

// Holds the catalogue by reference and the problems found so far. The catalogue must outlive it,
// and the helpers only append, so a fault in one record does not keep the next from being checked.
class Checker {
 public:
  explicit Checker(const GameData& data) : d(data) {}

  void Add(const std::string& file, const std::string& record, const std::string& field,
           const std::string& message) {
    problems.push_back({file, record, field, message});
  }

  template <class List, class Proj>
  void Unique(const char* file, const List& list, const char* field, Proj key) {
    // Keys are compared as integers. Each copy after the first adds a problem, so three records
    // with the same key give two.
    std::set<int> seen;
    for (const auto& r : list) {
      if (!seen.insert(ToInt(key(r))).second) Add(file, Label(key(r)), field, "duplicate key");
    }
  }

  // A reference to a record of another list; None (or the first value) means no reference.
  template <GameEnum E, class Lookup>
  void Ref(const char* file, const std::string& record, const std::string& field, E value,
           Lookup lookup, const char* target, bool noneAllowed = true) {
    // Zero counts as "no reference" only where the caller allows it. Otherwise it is looked up
    // like any other value and is reported if no such record exists.
    if (noneAllowed && ToInt(value) == 0) return;
    if (!lookup(value)) {
      Add(file, record, field, "refers to " + Label(value) + ", which " + target + " does not hold");
    }
  }

  template <GameEnum E, class Lookup>
  void Refs(const char* file, const std::string& record, const std::string& field,
            const std::vector<E>& values, Lookup lookup, const char* target) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Entries of a list must name a real record, hence the false: a list without a reference is
      // simply empty. The index goes into the field name, as in units[2].
      Ref(file, record, field + "[" + std::to_string(i) + "]", values[i], lookup, target, false);
    }
  }

  // These helpers return lookups for Ref and Refs, whose result is tested as found or not found.
  // The lambdas capture this, so they may be used only while the Checker exists; here they are
  // passed straight into a call.
  auto Building() const { return [this](BuildingTypeEnum v) { return d.GetBuildingType(v); }; }
  auto Unit() const { return [this](UnitTypeEnum v) { return d.GetUnitType(v); }; }
  auto Resource() const { return [this](ResourceTypeEnum v) { return d.GetResourceType(v); }; }
  auto Improvement() const {
    return [this](TerrainImprovementTypeEnum v) { return d.GetTerrainImprovementType(v); };
  }
  auto Urban() const { return [this](UrbanImprovementTypeEnum v) { return d.GetUrbanImprovementType(v); }; }
  auto Tech() const { return [this](TechnologyTypeEnum v) { return d.GetTechnology(v); }; }
  auto Biome() const { return [this](HexBiomeEnum v) { return d.GetTerrainResources(v); }; }
  auto Civ() const { return [this](CivilizationEnum v) { return d.GetCivilization(v); }; }
  auto Promo() const { return [this](UnitPromotionEnum v) { return d.GetUnitPromotion(v); }; }
  auto Symbol() const { return [this](UnitSymbolEnum v) { return d.GetUnitSymbol(v); }; }
  auto Weapon() const { return [this](WeaponTypeEnum v) { return d.GetWeaponType(v); }; }
  auto Explosion() const { return [this](ExplosionTypeEnum v) { return d.GetExplosionType(v); }; }

  void CivAbility(const char* file, const std::string& record, const std::string& field,
                  const CivilizationAbility* a) {
    // A null pointer is reported and ends the check, as the lines below read through it.
    if (!a) return Add(file, record, field, "empty ability");
    // Only the fields that point to a record of a list are looked up. Each may be left at zero,
    // since an ability need not be tied to one unit, building or improvement.
    Ref(file, record, field + ".unitType", a->unitType, Unit(), "unitTypes.json");
    Ref(file, record, field + ".buildingType", a->buildingType, Building(), "buildingTypes.json");
    Ref(file, record, field + ".improvementType", a->improvementType, Improvement(),
        "terrainImprovementTypes.json");
  }

  void UnitAbilityRefs(const char* file, const std::string& record, const std::string& field,
                       const UnitAbility* a) {
    if (!a) return Add(file, record, field, "empty ability");
    // Zero means that the ability is not aimed at one particular unit type.
    Ref(file, record, field + ".againstUnitType", a->againstUnitType, Unit(), "unitTypes.json");
  }

  void Run(bool requireCodeIds);

  const GameData& d;
  std::vector<RulesProblem> problems;
};

void Checker::Run(bool requireCodeIds) {
  Unique("worldSizes.json", d.worldSizes, "size", [](auto& r) { return r.size; });
  Unique("islandTypes.json", d.islandTypes, "islandSize", [](auto& r) { return r.islandSize; });
  for (const auto& r : d.islandTypes) {
    // With both minimums above zero and no minimum above its maximum, the maximums are positive as
    // well. A minSizeX of 8 with a maxSizeX of 6 fails; equal bounds pass. One problem covers all
    // four bounds and is filed under minSizeX.
    if (r.minSizeX > r.maxSizeX || r.minSizeZ > r.maxSizeZ || r.minSizeX <= 0 || r.minSizeZ <= 0) {
      Add("islandTypes.json", Label(r.islandSize), "minSizeX", "bounds must be positive and min <= max");
    }
  }

  Unique("terrainImprovementTypes.json", d.terrainImprovementTypes, "type", [](auto& r) { return r.type; });

  const char* resFile = "resourceTypes.json";
  Unique(resFile, d.resourceTypes, "type", [](auto& r) { return r.type; });
  for (const auto& r : d.resourceTypes) {
    // Zero is allowed: such a resource adds nothing to the running totals checked below.
    if (r.rarity < 0) Add(resFile, Label(r.type), "rarity", "must not be negative");
    for (std::size_t i = 0; i < r.improvements.size(); ++i) {
      // The improvement must exist, because the loader takes its missing texts from that record
      // and skips the entry when there is none.
      Ref(resFile, Label(r.type), "improvements[" + std::to_string(i) + "].type",
          r.improvements[i].type, Improvement(), "terrainImprovementTypes.json", false);
    }
  }

  const char* biomeFile = "terrainResources.json";
  Unique(biomeFile, d.terrainResources, "biome", [](auto& r) { return r.biome; });
  for (const auto& b : d.terrainResources) {
    const std::string rec = Label(b.biome);
    if (b.moveCost <= 0) Add(biomeFile, rec, "moveCost", "must be positive");
    Refs(biomeFile, rec, "resourceTypes", b.resourceTypes, Resource(), resFile);
    Refs(biomeFile, rec, "improvementTypes", b.improvementTypes, Improvement(), "terrainImprovementTypes.json");
    // The lengths are compared first, so the loop in the other branch can index both lists with
    // the same i. Two empty lists pass.
    if (b.resourceRarity.size() != b.resourceTypes.size()) {
      Add(biomeFile, rec, "resourceRarity", "needs one running total per entry of resourceTypes");
    } else {
      int total = 0;
      for (std::size_t i = 0; i < b.resourceTypes.size(); ++i) {
        const ResourceType* res = d.GetResourceType(b.resourceTypes[i]);
        // With rarities 5, 0 and 10 the totals must be 5, 5 and 15. A resource that does not exist
        // counts as 0 here, having been reported by Refs already.
        total += res ? res->rarity : 0;
        if (b.resourceRarity[i] != total) {
          Add(biomeFile, rec, "resourceRarity[" + std::to_string(i) + "]",
              "is " + std::to_string(b.resourceRarity[i]) + ", the running total of the rarities is " +
                  std::to_string(total));
          // One wrong total usually puts the later ones out as well, so only the first is
          // reported.
          break;
        }
      }
    }
    for (std::size_t i = 0; i < b.terraformings.size(); ++i) {
      const auto& t = b.terraformings[i];
      const std::string f = "terraformings[" + std::to_string(i) + "]";
      // A terraforming without a target makes no sense, so zero is not accepted as "none" here.
      Ref(biomeFile, rec, f + ".biome", t.biome, Biome(), biomeFile, false);
      if (t.biome == b.biome) Add(biomeFile, rec, f + ".biome", "turns a biome into itself");
      if (t.time <= 0) Add(biomeFile, rec, f + ".time", "must be positive");
    }
  }

  const char* urbanFile = "urbanImprovementTypes.json";
  Unique(urbanFile, d.urbanImprovementTypes, "type", [](auto& r) { return r.type; });
  for (const auto& u : d.urbanImprovementTypes) {
    // Zero is rejected along with negative values.
    if (u.moveCostReduce <= 0) Add(urbanFile, Label(u.type), "moveCostReduce", "must be positive");
  }

  const char* unitFile = "unitTypes.json";
  Unique(unitFile, d.unitTypes, "type", [](auto& r) { return r.type; });
  for (const auto& u : d.unitTypes) {
    const std::string rec = Label(u.type);
    Ref(unitFile, rec, "buildingRequired", u.buildingRequired, Building(), "buildingTypes.json");
    Ref(unitFile, rec, "resourceRequired", u.resourceRequired, Resource(), resFile);
    Ref(unitFile, rec, "unitUpgrade", u.unitUpgrade, Unit(), unitFile);
    // The None test is needed because a record of type None with no upgrade has the same value in
    // both fields, which is not an upgrade to itself.
    if (u.unitUpgrade == u.type && u.type != UnitTypeEnum::None) {
      Add(unitFile, rec, "unitUpgrade", "upgrades to itself");
    }
    Ref(unitFile, rec, "symbol", u.symbol, Symbol(), "unitSymbols.json");
    Ref(unitFile, rec, "weaponType", u.weaponType, Weapon(), "weaponTypes.json");
    Ref(unitFile, rec, "explosionType", u.explosionType, Explosion(), "explosionTypes.json");
    Refs(unitFile, rec, "transportUnitTypes", u.transportUnitTypes, Unit(), unitFile);
    for (std::size_t i = 0; i < u.abilities.size(); ++i) {
      // The raw pointer is passed on so that UnitAbilityRefs can report a null entry itself.
      UnitAbilityRefs(unitFile, rec, "abilities[" + std::to_string(i) + "]", u.abilities[i].get());
    }
    // A unit that cannot move is fine with 0 move points, but 0 hit points are not. Both faults
    // are filed under hitPoints.
    if (u.movePoints < 0 || u.hitPoints <= 0) {
      Add(unitFile, rec, "hitPoints", "hit points must be positive and move points not negative");
    }
  }

  const char* buildingFile = "buildingTypes.json";
  Unique(buildingFile, d.buildingTypes, "type", [](auto& r) { return r.type; });
  for (const auto& b : d.buildingTypes) {
    const std::string rec = Label(b.type);
    Ref(buildingFile, rec, "buildingRequired", b.buildingRequired, Building(), buildingFile);
    Ref(buildingFile, rec, "replaceBuilding", b.replaceBuilding, Building(), buildingFile);
    Ref(buildingFile, rec, "onlyForCivilization", b.onlyForCivilization, Civ(), "civilizations.json");
    Ref(buildingFile, rec, "improvementRequired", b.improvementRequired, Improvement(),
        "terrainImprovementTypes.json");
    // The items in this list are resources, all of which must exist; the single references above
    // may be left at zero.
    Refs(buildingFile, rec, "resourceRequired", b.resourceRequired, Resource(), resFile);
    // Same exception as for unitUpgrade: None against None means that nothing is required.
    if (b.buildingRequired == b.type && b.type != BuildingTypeEnum::None) {
      Add(buildingFile, rec, "buildingRequired", "requires itself");
    }
  }

  const char* eraFile = "eras.json";
  Unique(eraFile, d.eras, "era", [](auto& r) { return r.era; });
  for (const auto& e : d.eras) {
    if (e.citySizes.empty()) Add(eraFile, Label(e.era), "citySizes", "needs at least one city size");
    // Starts at 1 because each stage is compared with the one before it, which also skips an empty
    // list. Equal thresholds fail: 1, 5, 5 is reported at citySizes[2].
    for (std::size_t i = 1; i < e.citySizes.size(); ++i) {
      if (e.citySizes[i].size <= e.citySizes[i - 1].size) {
        Add(eraFile, Label(e.era), "citySizes[" + std::to_string(i) + "].size",
            "thresholds must rise from stage to stage");
      }
    }
  }

  const char* civFile = "civilizations.json";
  Unique(civFile, d.civilizations, "type", [](auto& r) { return r.type; });
  for (const auto& c : d.civilizations) {
    const std::string rec = Label(c.type);
    Refs(civFile, rec, "uniqueBuidings", c.uniqueBuidings, Building(), buildingFile);
    Refs(civFile, rec, "uniqueUnits", c.uniqueUnits, Unit(), unitFile);
    for (std::size_t i = 0; i < c.abilities.size(); ++i) {
      // Takes the index into the field name, so a bad unit in the second ability is placed at
      // abilities[1].unitType.
      CivAbility(civFile, rec, "abilities[" + std::to_string(i) + "]", c.abilities[i].get());
    }
  }

  const char* promoFile = "unitPromotions.json";
  Unique(promoFile, d.unitPromotions, "promotion", [](auto& r) { return r.promotion; });
  for (const auto& p : d.unitPromotions) {
    const std::string rec = Label(p.promotion);
    Refs(promoFile, rec, "unitTypes", p.unitTypes, Unit(), unitFile);
    Refs(promoFile, rec, "requiredPromo", p.requiredPromo, Promo(), promoFile);
    Refs(promoFile, rec, "leadsTo", p.leadsTo, Promo(), promoFile);
    // The pointer is null when the file leaves the field out. The test comes first so that this
    // gets its own message and not the general "empty ability".
    if (!p.ability) Add(promoFile, rec, "ability", "a promotion must grant an ability");
    else UnitAbilityRefs(promoFile, rec, "ability", p.ability.get());
  }

  Unique("unitSymbols.json", d.unitSymbols, "symbol", [](auto& r) { return r.symbol; });
  Unique("icons.json", d.icons, "type", [](auto& r) { return r.type; });
  Unique("combatResultTypes.json", d.combatResultTypes, "type", [](auto& r) { return r.type; });
  Unique("weaponTypes.json", d.weaponTypes, "type", [](auto& r) { return r.type; });
  for (const auto& w : d.weaponTypes) {
    // Equal waits pass, including 0 and 0. The second comparison also rules out a negative maxWait
    // once minWait is not negative.
    if (w.minWait < 0 || w.maxWait < w.minWait) {
      Add("weaponTypes.json", Label(w.type), "maxWait", "needs 0 <= minWait <= maxWait");
    }
  }
  Unique("explosionTypes.json", d.explosionTypes, "type", [](auto& r) { return r.type; });
  Unique("diplomacyTypes.json", d.diplomacyTypes, "type", [](auto& r) { return r.type; });
  Unique("advisorTypes.json", d.advisorTypes, "type", [](auto& r) { return r.type; });
  {
    // Countries are keyed by text, while Unique compares enumeration values as integers, so they
    // get a set of strings of their own.
    std::set<std::string> seen;
    for (const auto& c : d.countries) {
      if (!seen.insert(c.name).second) Add("countries.json", "'" + c.name + "'", "name", "duplicate key");
    }
  }

  // Technologies: references, the two directions of the graph agree, no cycle.
  const char* techFile = "technologies.json";
  Unique(techFile, d.technologies, "type", [](auto& r) { return r.type; });
  for (const auto& t : d.technologies) {
    const std::string rec = Label(t.type);
    Refs(techFile, rec, "buildings", t.buildings, Building(), buildingFile);
    Refs(techFile, rec, "units", t.units, Unit(), unitFile);
    Refs(techFile, rec, "improvements", t.improvements, Improvement(), "terrainImprovementTypes.json");
    Refs(techFile, rec, "urbans", t.urbans, Urban(), urbanFile);
    Refs(techFile, rec, "resourcesRevealed", t.resourcesRevealed, Resource(), resFile);
    Refs(techFile, rec, "leadsTo", t.leadsTo, Tech(), techFile);
    Refs(techFile, rec, "requiredTechs", t.requiredTechs, Tech(), techFile);
    // If A leads to B, then B must list A in requiredTechs. The reverse loop below catches links
    // written only at the other end, so a one-sided link is reported once, on the technology that
    // has it.
    for (TechnologyTypeEnum next : t.leadsTo) {
      const TechnologyType* n = d.GetTechnology(next);
      // A missing target was reported by Refs already, and there is no record whose list could be
      // searched.
      if (!n) continue;
      bool back = false;
      for (TechnologyTypeEnum r : n->requiredTechs) back = back || r == t.type;
      if (!back) Add(techFile, rec, "leadsTo", Label(next) + " does not list it in requiredTechs");
    }
    for (TechnologyTypeEnum req : t.requiredTechs) {
      const TechnologyType* n = d.GetTechnology(req);
      if (!n) continue;
      bool back = false;
      for (TechnologyTypeEnum l : n->leadsTo) back = back || l == t.type;
      if (!back) Add(techFile, rec, "requiredTechs", Label(req) + " does not list it in leadsTo");
    }
  }
  {
    // Depth-first walk of requiredTechs; grey marks the technologies on the current path.
    std::map<int, int> colour;  // 0 white, 1 grey, 2 black
    std::string cycleAt;
    // Takes itself as a parameter because a lambda cannot call itself by name. Returns true as
    // soon as a cycle is found, which unwinds the whole walk.
    auto visit = [&](auto& self, const TechnologyType& t) -> bool {
      // A technology not seen before starts at 0. The reference stays valid while deeper calls add
      // entries, as std::map does not move its elements.
      int& c = colour[ToInt(t.type)];
      // Meeting a grey technology closes a cycle. If D requires A, A requires B and B requires A,
      // a walk from D stops at A, so A is named and not D. A technology that requires itself is
      // caught the same way.
      if (c == 1) return (cycleAt = Label(t.type)), true;
      // Already walked to the end without a cycle. Two technologies that share a requirement meet
      // it here, which is no fault and saves walking it twice.
      if (c == 2) return false;
      c = 1;
      for (TechnologyTypeEnum req : t.requiredTechs) {
        const TechnologyType* r = d.GetTechnology(req);
        if (r && self(self, *r)) return true;
      }
      // Turns black only after all requirements have been walked; doing so earlier would hide a
      // cycle that leads back here.
      colour[ToInt(t.type)] = 2;
      return false;
    };
    for (const auto& t : d.technologies) {
      if (visit(visit, t)) {
        Add(techFile, cycleAt, "requiredTechs", "the technology graph has a cycle through it");
        // Has to stop after the first cycle: the technologies on the broken-off path are still
        // grey, and a further walk would take them for new cycles.
        break;
      }
    }
  }

  // Checked even for small test catalogues, as it stands before the return that skips the required
  // records.
  if (d.eras.empty()) Add(eraFile, "", "", "needs at least one era");
  if (!requireCodeIds) return;
  // Records the game's code names by number.
  for (UnitTypeEnum u : RequiredUnitTypes()) {
    if (!d.GetUnitType(u)) Add(unitFile, Label(u), "type", "required record is missing");
  }
  for (BuildingTypeEnum b : RequiredBuildingTypes()) {
    if (!d.GetBuildingType(b)) Add(buildingFile, Label(b), "type", "required record is missing");
  }
  for (TechnologyTypeEnum t : RequiredTechnologies()) {
    if (!d.GetTechnology(t)) Add(techFile, Label(t), "type", "required record is missing");
  }
  for (const auto& entry : EnumTraits<HexBiomeEnum>::Entries()) {
    // The other biomes in the enumeration all need a record, so adding a value to it means adding
    // one to terrainResources.json as well.
    if (entry.value == HexBiomeEnum::None) continue;  // no cell has it
    if (!d.GetTerrainResources(entry.value)) Add(biomeFile, Label(entry.value), "biome", "required record is missing");
  }
  for (const auto& entry : EnumTraits<UrbanImprovementTypeEnum>::Entries()) {
    // As with biomes, a new value in this enumeration needs a record in
    // urbanImprovementTypes.json.
    if (entry.value == UrbanImprovementTypeEnum::None) continue;
    if (!d.GetUrbanImprovementType(entry.value)) Add(urbanFile, Label(entry.value), "type", "required record is missing");
  }
  for (const auto& entry : EnumTraits<DiplomacyTypeEnum>::Entries()) {
    // No value is left out here, so even the first one must have a record.
    if (!d.GetDiplomacyType(entry.value)) {
      Add("diplomacyTypes.json", Label(entry.value), "type", "required record is missing");
    }
  }
}

}  // namespace

// The span points into a static array and so stays valid after the return. A type added to the
// list makes InstallRules refuse a folder that has no record for it.
std::span<const UnitTypeEnum> RequiredUnitTypes() {
  using enum UnitTypeEnum;
  static constexpr UnitTypeEnum ids[] = {Settler, Worker, Carrier, AtomicBomb, GuidedMissile,
                                         NuclearMissile, Barbarian, Spy, DroneWorker, ModernWorker,
                                         Workboat, Caravan, Scout, Crossbowman, Rifleman, Marine,
                                         CyborgSoldier, Spearman, Pikeman, Archer, Warrior};
  return ids;
}

// Presence is all that is demanded of these buildings; their values go through the same checks as
// those of other buildings.
std::span<const BuildingTypeEnum> RequiredBuildingTypes() {
  using enum BuildingTypeEnum;
  static constexpr BuildingTypeEnum ids[] = {
      Granary, StoneWorks, Aqueduct, Lighthouse, Mint, Stable, Forge, Harbor, Workshop,
      Observatory, SeaPort, HydroPlant, MedicalLab, SolarPlant, University, Ironworks, Pyramids,
      GreatLighthouse, Kremlin, Pentagon, GlobeTheatre, HubbleTelescope, Wealth, Science,
      DucalStable, Feitoria, Hammam, CityShield, CityJet, HagiaSofia, HimejiCastle, Airport,
      CNTower, AngkorWat, RegenerationCenter, ResourceExtractor, SpaceRocketLauncher,
      EnergyModule, AutonomousCenterLevel1, AutonomousFactoryLevel1};
  return ids;
}

// Technologies not listed here may be absent from a catalogue, as long as no record refers to
// them.
std::span<const TechnologyTypeEnum> RequiredTechnologies() {
  using enum TechnologyTypeEnum;
  static constexpr TechnologyTypeEnum ids[] = {Agriculture, Optics, Astronomy, Navigation,
                                               Military_Science, Flight, Railroad,
                                               Telecommunication, The_Internet, Vertical_Farming};
  return ids;
}

// An empty result means that the checks found nothing. LoadGameData throws whatever else comes
// back.
std::vector<RulesProblem> ValidateGameData(const GameData& data, ValidateOptions options) {
  Checker c(data);
  c.Run(options.requireCodeIds);
  // The explicit move is needed because a member of a local object is not moved on return by
  // itself; without it the list would be copied.
  return std::move(c.problems);
}

}  // namespace Kelvarin::Game
