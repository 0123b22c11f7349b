/*
 * Keeps a player's holdings, research and scores in step, and converts the player to and from its
 * record. Adding or removing a city or unit adjusts the lists and the score totals together, while
 * AddTechnology turns one catalogue entry into everything it unlocks. Research points sit in
 * searchPoints for the current technology and in techInProgress for those set aside. FromJson
 * builds a separate player that only carries data; UpdateFromNet then applies it to the live
 * player, learning new technologies through AddTechnology so that their effects follow.
 * Technologies, buildings and civilizations are held as pointers to catalogue records, so the
 * rules must be loaded before such records can be read and must outlive the player.
 */
#include "model/party/Player.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "codec/Invariant.h"

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Tactic.h"
#include "model/party/Diplomacy.h"
#include "model/RecordRead.h"
#include "model/party/Party.h"
#include "model/party/SceneSlots.h"
#include "model/services/ViewRefresh.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

namespace {

// Null until the rules are loaded, so callers test it before use.
const GameData* Rules() { return GameData::instance.get(); }

template <class T>
void EraseFirst(std::vector<T>& list, const T& item) {
  // Removes one match at most and does nothing when the item is absent.
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Position of an era in the catalogue's era order; -1 when the catalogue lacks it.
// Whether `type`'s upgrade line (its upgrade, that one's upgrade, and so on) reaches
// `target`. Bounded by the catalogue's size, so a loop in the data ends.
bool UpgradeLineReaches(const GameData& data, const UnitType& type, UnitTypeEnum target) {
  // For a line A to B to C, asking whether A reaches C looks at A's upgrade B, steps to B and
  // finds C. The type itself counts only if the data loops back to it. An upgrade the catalogue
  // lacks makes step null and ends the walk with false.
  const UnitType* step = &type;
  for (std::size_t n = 0; n <= data.unitTypes.size() && step && step->unitUpgrade != UnitTypeEnum::None; ++n) {
    if (step->unitUpgrade == target) return true;
    step = data.GetUnitType(step->unitUpgrade);
  }
  return false;
}

// Since a missing era gives -1, AddTechnology does not move a player to an era the catalogue
// lacks, while any listed era counts as later than a missing one.
int EraPosition(const GameData& data, EraEnum era) {
  for (std::size_t i = 0; i < data.eras.size(); ++i)
    if (data.eras[i].era == era) return static_cast<int>(i);
  return -1;
}

}  // namespace

// ---- TechPoints ----

const int* TechPoints::Find(TechnologyTypeEnum tech) const {
  // The result points into the entry list, so copy the number before calling Set or Remove;
  // StartResearch does so.
  for (const auto& e : entries_)
    if (e.first == tech) return &e.second;
  return nullptr;
}

// Overwrites an existing entry instead of adding a second, which keeps one entry per technology
// and lets Remove stop at the first match.
void TechPoints::Set(TechnologyTypeEnum tech, int points) {
  for (auto& e : entries_) {
    if (e.first == tech) {
      e.second = points;
      return;
    }
  }
  entries_.emplace_back(tech, points);
}

bool TechPoints::Remove(TechnologyTypeEnum tech) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == tech) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

// ---- Player ----

void Player::ShowsChanged() const {
  if (IsUserPlayer()) ViewRefresh::Request(View::ResourceBar, this);
  ViewRefresh::Request(View::PlayerList, this);
}

// Compares addresses, not ids: a player just built by FromJson is not the user player, even with
// the same id, until the party's userPlayer points at it.
bool Player::IsUserPlayer() const {
  const Party* party = Global::party.get();
  return party && party->userPlayer.get() == this;
}

void Player::Reset() {
  era = EraEnum::Ancient;
  color = Color{0, 1, 0, 1};
  // Falls back to null without rules, so code reading the civilization has to allow for both null
  // and the None record.
  civilization = Rules() ? Rules()->GetCivilization(CivilizationEnum::None) : nullptr;
  name.clear();
  // An empty name makes GetNextCityName start again at the civilization's first city.
  lastCityName.clear();
  maxArmySize = 1;
  units.clear();
  cities.clear();
  uniqueBuildings.clear();
  availableBuildings.clear();
  availableImprovements.clear();
  availableResources.clear();
  availableUnits.clear();
  availableUrbans.clear();
  technologies.clear();
  techInProgress.Clear();
  // GetUnitSymbolMaterial has nothing to find until InitUnitSymbols fills the table again.
  unitSymbols.clear();
  spies.clear();
  diplomacies.clear();
  autoImproveUnits.clear();
  currentResearch = nullptr;
  capitalCity.Reset();
  visibility.clear();
  unitId = 0;
  cityId = 0;
  searchPerTurn = 0;
  searchPoints = 0;
  gold = 0;
  goldPerTurn = 0;
  moonBuildings = {};
  resourcesExtractors = {};
}

void Player::AddCity(City& city) {
  city.player = this;
  Hex::HoldersChanged();  // its territory has a new owner
  cities.emplace_back(city);
  // The first city of a player without a capital becomes the capital; later ones leave it
  // unchanged.
  if (!capitalCity) {
    capitalCity = Engine::Handle<City>(city);
    city.isCapital = true;
  }
  // Adds the figures of this moment: a city with 7 cells and size 1 gives 7 and 1. RemoveCity
  // subtracts the figures of its own moment, so growth in between must also reach these totals or
  // they drift.
  widerScore += static_cast<int>(city.territory.size());
  biggerScore += city.size;
}

// Call it once for a city in the list, because the totals at the end are lowered without checking
// that the city was found.
void Player::RemoveCity(City& city) {
  Hex::HoldersChanged();
  // Comes before the search for a new capital, which would otherwise be able to pick the city
  // being removed.
  EraseFirst(cities, Engine::Handle<City>(city));
  if (capitalCity.Get() == &city) {
    capitalCity.Reset();
    // The first city still standing takes over; a handle of a city destroyed without
    // leaving the list cannot be the capital.
    for (const auto& next : cities) {
      if (City* c = next.Get()) {
        capitalCity = next;
        c->isCapital = true;
        c->UpdateNumbers();
        break;
      }
    }
  }
  // AddCity does not add these two, so the per-turn totals must already include the city's output
  // when it leaves.
  goldPerTurn -= city.gold;
  searchPerTurn -= city.search;
  widerScore -= static_cast<int>(city.territory.size());
  biggerScore -= city.size;
}

void Player::AddUnit(Unit& unit) {
  unit.player = this;
  units.emplace_back(unit);
  // RemoveUnit subtracts the power the unit has then, so a change of power while it is listed has
  // to be added to the score as well.
  powerScore += unit.power;
}

void Player::RemoveUnit(Unit& unit) {
  // Only a listed unit counts in the score: removing one twice takes its power once.
  auto it = std::find(units.begin(), units.end(), Engine::Handle<Unit>(unit));
  if (it == units.end()) return;
  units.erase(it);
  powerScore -= unit.power;
}

// Compares types rather than addresses and steps over null entries.
bool Player::KnowsTechnology(TechnologyTypeEnum tech) const {
  return std::any_of(technologies.begin(), technologies.end(),
                     [&](const TechnologyType* t) { return t && t->type == tech; });
}

// The order of the steps matters: unlocks are worked out against the lists as they stood before,
// then the research in progress is cleared, then the era may advance. The technology is stored by
// address, so pass a catalogue record and not a temporary one.
void Player::AddTechnology(const TechnologyType& tech) {
  // Learning a technology again changes nothing; otherwise its unlocks would be listed twice and
  // its cost scored twice.
  if (KnowsTechnology(tech.type)) return;
  const GameData* data = Rules();
  const Party* party = Global::party.get();

  // Without rules this part is skipped, but improvements, urbans, the technology itself and its
  // score are still recorded.
  if (data) {
    for (BuildingTypeEnum key : tech.buildings) {
      const BuildingType* building = data->GetBuildingType(key);
      if (!building) continue;
      // A building reserved for another civilization is skipped before the replacement step, so
      // this player keeps the older building it would have replaced.
      if (building->onlyForCivilization != CivilizationEnum::None &&
          (!civilization || building->onlyForCivilization != civilization->type))
        continue;
      // The old building goes even when the new one is a wonder someone else built.
      if (building->replaceBuilding != BuildingTypeEnum::None) {
        auto it = std::find_if(availableBuildings.begin(), availableBuildings.end(),
                               [&](const BuildingType* b) { return b->type == building->replaceBuilding; });
        if (it != availableBuildings.end()) availableBuildings.erase(it);
      }
      // The search covers every player in the party's list, this one included. uniqueBuildings
      // holds catalogue pointers, so comparing addresses is enough.
      if (building->isUniqueInWorld && party) {
        bool builtSomewhere = std::any_of(party->players.begin(), party->players.end(), [&](const auto& p) {
          return std::find(p->uniqueBuildings.begin(), p->uniqueBuildings.end(), building) !=
                 p->uniqueBuildings.end();
        });
        if (builtSomewhere) continue;
      }
      availableBuildings.push_back(building);
    }

    auto isObsolete = [&](const UnitType* t) {
      return std::find(obsoleteUnits.begin(), obsoleteUnits.end(), t) != obsoleteUnits.end();
    };
    // Each new type is checked in both directions: first which available types it outdates, then
    // whether an available type already outdates it.
    for (UnitTypeEnum key : tech.units) {
      // A type is outdated by any later type of its line, not only by the next one: a
      // player may learn the musketeer before the pikeman it replaces, or skip a step.
      for (const UnitType* known : availableUnits)
        if (known->unitUpgrade == key || (!isObsolete(known) && UpgradeLineReaches(*data, *known, key)))
          obsoleteUnits.push_back(known);
      if (key == UnitTypeEnum::Spy && party && party->noSpy) continue;
      const UnitType* unit = data->GetUnitType(key);
      if (!unit) continue;
      // Covers learning out of order: with the line A to B to C and C already available, learning
      // B finds that B leads to C.
      const bool outdated = std::any_of(availableUnits.begin(), availableUnits.end(), [&](const UnitType* known) {
        return known && UpgradeLineReaches(*data, *unit, known->type);
      });
      // An outdated type still joins availableUnits below; the entry in obsoleteUnits is what
      // marks it.
      if (outdated && !isObsolete(unit)) obsoleteUnits.push_back(unit);
      availableUnits.push_back(unit);
    }

    for (ResourceTypeEnum key : tech.resourcesRevealed) {
      const ResourceType* resource = data->GetResourceType(key);
      if (!resource) continue;
      availableResources.push_back(resource);
      // Only the user player's knowledge is shown in the scene; for the others the list alone
      // changes.
      if (IsUserPlayer()) SceneSlots::ShowResourceType(*resource);
    }
  }

  // These are plain enum values taken over as they are, so no catalogue lookup is needed.
  availableImprovements.insert(availableImprovements.end(), tech.improvements.begin(), tech.improvements.end());
  availableUrbans.insert(availableUrbans.end(), tech.urbans.begin(), tech.urbans.end());

  // Drops points set aside for this technology, so a finished one does not linger in the record.
  techInProgress.Remove(tech.type);
  // searchPoints keeps its value here; as nothing is current any more, the next StartResearch
  // replaces it without saving it.
  if (currentResearch && currentResearch->type == tech.type) currentResearch = nullptr;

  technologies.push_back(&tech);

  // The era only moves forward: from position 2, a technology of position 1 changes nothing and
  // one of position 4 jumps straight there.
  if (data && tech.era != era && EraPosition(*data, tech.era) > EraPosition(*data, era)) {
    // Set before the cities are updated, so that Update3DCity can see the new era.
    era = tech.era;
    for (const auto& handle : cities)
      if (City* city = handle.Get()) city->Update3DCity();
  }

  researchScore += tech.cost;

  if (tech.type == TechnologyTypeEnum::Military_Science) maxArmySize = 2;
  if (tech.type == TechnologyTypeEnum::Telecommunication) maxArmySize = 3;
}

// Lists technologies in catalogue order, as pointers into the catalogue. One with no requirements
// is ready from the start, because all_of is true for an empty list; without rules the result is
// empty.
std::vector<const TechnologyType*> Player::GetTechnologiesToResearch() const {
  std::vector<const TechnologyType*> list;
  const GameData* data = Rules();
  if (!data) return list;
  for (const TechnologyType& tech : data->technologies) {
    if (KnowsTechnology(tech.type)) continue;
    bool ready = std::all_of(tech.requiredTechs.begin(), tech.requiredTechs.end(),
                             [&](TechnologyTypeEnum req) { return KnowsTechnology(req); });
    if (ready) list.push_back(&tech);
  }
  return list;
}

// Gives the whole turns left at the present rate, or -1 when the rate is not positive or the rules
// lack the technology.
int Player::GetTimeToResearch(TechnologyTypeEnum tech) const {
  // A falling or null research rate never finishes anything.
  if (searchPerTurn <= 0) return -1;
  const TechnologyType* record = Rules() ? Rules()->GetTechnology(tech) : nullptr;
  if (!record) return -1;
  int remaining = record->cost;
  // Points set aside count first; searchPoints is used only when the technology is the current one
  // and has no entry.
  if (const int* kept = techInProgress.Find(tech)) {
    remaining -= *kept;
  } else if (currentResearch && currentResearch->type == tech) {
    remaining -= searchPoints;
  }
  int turns = remaining / searchPerTurn;
  // Rounds up: cost 100 with 30 points and a rate of 20 leaves 70, which is 3 full turns and a
  // remainder of 10, so 4 turns.
  if (remaining % searchPerTurn > 0) ++turns;
  return turns;
}

// Switching loses no points. With 12 points in A, starting B stores 12 for A and begins at 0;
// going back to A restores the 12. Choosing the current technology again returns early, before its
// points could be touched.
void Player::StartResearch(const TechnologyType& tech) {
  if (currentResearch) {
    if (currentResearch->type == tech.type) return;
    // A received record may already list the current research among the kept points;
    // the points gathered since are the newer ones.
    techInProgress.Set(currentResearch->type, searchPoints);
  }
  currentResearch = &tech;
  if (const int* kept = techInProgress.Find(tech.type)) {
    searchPoints = *kept;
    // The points now live in searchPoints, and leaving the entry would keep them in two places.
    techInProgress.Remove(tech.type);
  } else {
    searchPoints = 0;
  }
  ShowsChanged();
  // The end-of-turn button's "choose a research" face.
  if (IsUserPlayer()) ViewRefresh::Request(View::EndOfTurn);
}

// The tint is computed here and copied into each entry, so run this again after the colour or the
// loaded rules change.
void Player::InitUnitSymbols() {
  unitSymbols.clear();
  const GameData* data = Rules();
  if (!data) return;
  // Symbols read better a shade darker than the player's colour; a full channel stays.
  auto shade = [](float c) { return c < 1 ? c / 2 : c; };
  // A channel of 0.8 becomes 0.4, while 1 stays 1 and 0 stays 0; alpha is not shaded. The colour
  // set by Reset, pure green, therefore comes out unchanged.
  Color tint{shade(color.r), shade(color.g), shade(color.b), color.a};
  for (const UnitSymbol& symbol : data->unitSymbols)
    unitSymbols[symbol.symbol] = UnitSymbolMaterial{symbol.material, tint};
}

// Throws std::out_of_range for a symbol not in the table. The reference lasts until
// InitUnitSymbols or Reset clears it.
const UnitSymbolMaterial& Player::GetUnitSymbolMaterial(UnitSymbolEnum symbol) const {
  return unitSymbols.at(symbol);
}

// lastCityName marks the place in the civilization's list. With the names X and Y, successive
// calls give X, Y and from then on "New City".
std::string Player::GetNextCityName() {
  static const std::string kNewCity = "New City";
  const std::vector<std::string>* names = civilization ? &civilization->cities : nullptr;
  if (lastCityName.empty()) {
    if (!names || names->empty()) {
      // Stored too, so the next call no longer takes the branch for a first city.
      lastCityName = kNewCity;
      return kNewCity;
    }
    lastCityName = names->front();
    return lastCityName;
  }
  if (!names) return kNewCity;
  auto it = std::find(names->begin(), names->end(), lastCityName);
  // Reached at the end of the list or when the last name is not in it; lastCityName stays put, so
  // later calls give the same answer.
  if (it == names->end() || std::next(it) == names->end()) return kNewCity;
  lastCityName = *std::next(it);
  return lastCityName;
}

// Looks only at whether withPlayer is on either side, so pass another player, not this one. A side
// whose player no longer exists locks to null and cannot match; no match gives null.
std::shared_ptr<Diplomacy> Player::GetDiplomacy(const Player& withPlayer) const {
  for (const auto& d : diplomacies)
    if (d && (d->player1.lock().get() == &withPlayer || d->player2.lock().get() == &withPlayer)) return d;
  return nullptr;
}

std::string Player::ToJson(bool full) const {
  Codec::RecordWriter w;
  w.BeginObject();
  w.Field("id", id);
  w.Field("deviceId", deviceId);
  w.Field("name", name);
  w.Field("control", ToInt(control));
  w.Field("status", ToInt(status));
  w.Field("civilization", ToInt(civilization ? civilization->type : CivilizationEnum::None));
  // The short form stops at who the player is, plus the abilities written after this block;
  // Party::ToJson sends that form.
  if (full) {
    w.Field("unitId", unitId);
    w.Field("cityId", cityId);
    w.Field("tacticId", tacticId);
    w.Field("lastCityName", lastCityName);
    w.Field("gold", gold);
    w.Field("goldPerTurn", goldPerTurn);
    w.Field("searchPoints", searchPoints);
    w.Field("searchPerTurn", searchPerTurn);
    w.Field("powerScore", powerScore);
    w.Field("researchScore", researchScore);
    w.Field("widerScore", widerScore);
    w.Field("biggerScore", biggerScore);
    // Left out when nothing is being researched; FromJson then leaves null, and UpdateFromNet
    // copies that null to the live player.
    if (currentResearch) w.Field("currentResearch", ToInt(currentResearch->type));
    if (!technologies.empty()) {
      std::string text;
      for (const TechnologyType* t : technologies) {
        if (!t) continue;
        if (!text.empty()) text += ';';
        text += std::to_string(ToInt(t->type));
      }
      w.Field("technologies", text);
    }
    if (!techInProgress.Empty()) {
      std::string text;
      // Pairs run on in one list: "5;40;9;15" means 40 points for technology 5 and 15 for
      // technology 9.
      for (const auto& [tech, points] : techInProgress) {
        if (!text.empty()) text += ';';
        text += std::to_string(ToInt(tech)) + ';' + std::to_string(points);
      }
      w.Field("techInProgress", text);
    }
    if (!tactics.empty()) {
      w.BeginArray("tactics");
      for (const auto& t : tactics)
        if (t) w.RawValue(t->ToJson());
      w.EndArray();
    }
    // Empty only before the world exists, when there is nothing to see yet.
    if (!visibility.empty()) {
      std::string seen;
      // One digit per cell plus the separators between them, 2n - 1 characters for n cells, fits
      // without growing the string.
      seen.reserve(visibility.size() * 2);
      for (std::size_t i = 0; i < visibility.size(); ++i) {
        if (i) seen += ';';
        seen += visibility[i] ? '1' : '0';
      }
      w.Field("visibility", seen);
    }
    std::string moon;
    // Every slot is written, with 0 for an empty one, because the position in the text is the slot
    // number.
    for (int i = 0; i < kMoonSlots; ++i) {
      if (i) moon += ';';
      const BuildingType* b = moonBuildings[static_cast<std::size_t>(i)];
      moon += std::to_string(b ? ToInt(b->type) : 0);
    }
    w.Field("moon", moon);
    std::string extractors;
    for (int i = 0; i < kMoonSlots; ++i) {
      if (i) extractors += ';';
      const Hex::HexCell* c = resourcesExtractors[static_cast<std::size_t>(i)].Get();
      // An empty slot, or one whose cell is gone, is written as "-1,-1" to keep its position.
      extractors += c ? std::to_string(c->xPos) + ',' + std::to_string(c->zPos) : std::string("-1,-1");
    }
    w.Field("resExtractors", extractors);
  }
  w.BeginArray("abilities");
  for (const auto& ability : abilities)
    if (ability) w.RawValue(ability->ToJson());
  w.EndArray();
  w.EndObject();
  return w.Take();
}

namespace {

// Being noreturn, it lets EnumItem end with this call instead of a return value.
[[noreturn]] void Malformed(const std::string& what) {
  throw Codec::JsonError("player record: " + what, Codec::JsonError::npos);
}

// The pieces are views into the given text, which must outlive them. Empty text gives no pieces,
// but "1;;2" gives three, the middle one empty.
std::vector<std::string_view> SplitText(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(sep, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// Both limits are included. A failed conversion is reported again with the key's name and at most
// 16 characters of the offending item.
int NumberIn(std::string_view item, int lo, int hi, const char* key) {
  int n = 0;
  try {
    n = Codec::ParseInt(item);
  } catch (const Codec::CodecError&) {
    Malformed(std::string("not a number in '") + key + "': '" + std::string(item.substr(0, 16)) + "'");
  }
  if (n < lo || n > hi) Malformed(std::string("'") + key + "' holds " + std::to_string(n) + ", out of range");
  return n;
}

template <GameEnum E>
E EnumItem(std::string_view item, const char* key) {
  // Accepts any int here, so that EnumFromInt alone decides which numbers are valid.
  const int n = NumberIn(item, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), key);
  if (auto e = EnumFromInt<E>(n)) return *e;
  Malformed(std::string("'") + key + "' holds " + std::to_string(n) + ", no " +
            std::string(EnumTraits<E>::typeName));
}

// Also fails when no rules are loaded, so a record naming any technology cannot be read before
// them.
const TechnologyType& TechnologyOf(const GameData* data, TechnologyTypeEnum type, const char* key) {
  const TechnologyType* t = data ? data->GetTechnology(type) : nullptr;
  if (!t) Malformed(std::string("'") + key + "' names a technology the rules lack");
  return *t;
}

}  // namespace

// Reads either form; keys missing from the short one leave the new player's defaults. It touches
// neither the scene nor the live players, so a record that fails halfway leaves the game as it
// was.
std::shared_ptr<Player> Player::FromJson(const Codec::JsonValue& json) {
  using detail::kMaxAmount;
  auto player = std::make_shared<Player>();
  Player& p = *player;
  const GameData* data = Rules();
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // Amounts may be negative, such as a falling goldPerTurn; searchPoints is read separately
  // because it starts at 0.
  auto amount = [](const Codec::JsonValue& v, const std::string& key) {
    return detail::IntIn(v, -kMaxAmount, kMaxAmount, key);
  };
  detail::ForEachProperty(json, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "id") {
      p.id = detail::IdIn(v, key);
    } else if (key == "deviceId") {
      p.deviceId = v.AsString();
    } else if (key == "name") {
      p.name = v.AsString();
    } else if (key == "control") {
      p.control = detail::KnownEnum<PlayerControlEnum>(v, key);
    } else if (key == "status") {
      p.status = detail::KnownEnum<PlayerStatusEnum>(v, key);
    } else if (key == "civilization") {
      auto civ = detail::KnownEnum<CivilizationEnum>(v, key);
      // Unlike a technology, a civilization is not rejected here when the rules are missing; the
      // pointer is just null.
      p.civilization = data ? data->GetCivilization(civ) : nullptr;
    } else if (key == "unitId") {
      p.unitId = detail::IdIn(v, key);
    } else if (key == "cityId") {
      p.cityId = detail::IdIn(v, key);
    } else if (key == "tacticId") {
      p.tacticId = detail::IdIn(v, key);
    } else if (key == "lastCityName") {
      p.lastCityName = v.AsString();
    } else if (key == "gold") {
      p.gold = amount(v, key);
    } else if (key == "goldPerTurn") {
      p.goldPerTurn = amount(v, key);
    } else if (key == "searchPoints") {
      p.searchPoints = detail::IntIn(v, 0, kMaxAmount, key);
    } else if (key == "searchPerTurn") {
      p.searchPerTurn = amount(v, key);
    } else if (key == "powerScore") {
      p.powerScore = amount(v, key);
    } else if (key == "researchScore") {
      p.researchScore = amount(v, key);
    } else if (key == "widerScore") {
      p.widerScore = amount(v, key);
    } else if (key == "biggerScore") {
      p.biggerScore = amount(v, key);
    } else if (key == "currentResearch") {
      p.currentResearch = &TechnologyOf(data, detail::KnownEnum<TechnologyTypeEnum>(v, key), "currentResearch");
    } else if (key == "technologies") {
      // Fills the list directly, without AddTechnology, so this player gets no unlocks and no new
      // era; UpdateFromNet brings those about on the live player.
      for (std::string_view item : SplitText(v.AsString(), ';'))
        p.technologies.push_back(&TechnologyOf(data, EnumItem<TechnologyTypeEnum>(item, "technologies"), "technologies"));
    } else if (key == "techInProgress") {
      const auto items = SplitText(v.AsString(), ';');
      // Checked before the loop, which reads items two at a time and would otherwise run past the
      // end.
      if (items.size() % 2 != 0) Malformed("'techInProgress' holds a technology without its points");
      for (std::size_t i = 0; i < items.size(); i += 2)
        p.techInProgress.Set(EnumItem<TechnologyTypeEnum>(items[i], "techInProgress"),
                             NumberIn(items[i + 1], 0, kMaxAmount, "techInProgress"));
    } else if (key == "tactics") {
      if (!v.IsArray()) Malformed("'tactics' must be an array");
      for (std::size_t i = 0; i < v.Size(); ++i) p.tactics.push_back(AI::Tactic::FromJson(v.At(i)));
    } else if (key == "visibility") {
      const auto items = SplitText(v.AsString(), ';');
      // A copy of another size was made on another map: no flag of it lines up.
      if (grid && items.size() != grid->cells.size()) Malformed("'visibility' does not match the map's cells");
      p.visibility.assign(items.size(), false);
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] != "0" && items[i] != "1") Malformed("'visibility' holds something other than 0 and 1");
        p.visibility[i] = items[i] == "1";
      }
    } else if (key == "moon") {
      const auto items = SplitText(v.AsString(), ';');
      if (items.size() != kMoonSlots) Malformed("'moon' must hold 12 slots");
      for (std::size_t i = 0; i < items.size(); ++i) {
        // Any int passes this step; 0 means an empty slot, and other numbers must name a building
        // the rules hold.
        const int n = NumberIn(items[i], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "moon");
        if (n == 0) continue;
        const auto type = EnumFromInt<BuildingTypeEnum>(n);
        const BuildingType* b = type && data ? data->GetBuildingType(*type) : nullptr;
        if (!b) Malformed("'moon' names a building the rules lack");
        p.moonBuildings[i] = b;
      }
    } else if (key == "resExtractors") {
      const auto items = SplitText(v.AsString(), ';');
      if (items.size() != kMoonSlots) Malformed("'resExtractors' must hold 12 slots");
      for (std::size_t i = 0; i < items.size(); ++i) {
        const auto parts = SplitText(items[i], ',');
        if (parts.size() != 2) Malformed("'resExtractors' holds a slot that is not a column and a row");
        const int x = NumberIn(parts[0], -1, detail::kMaxId, "resExtractors");
        const int z = NumberIn(parts[1], -1, detail::kMaxId, "resExtractors");
        // The column alone marks an empty slot, matching the "-1,-1" that ToJson writes.
        if (x == -1) continue;
        // A position the map lacks, or a missing map, leaves the slot empty instead of rejecting
        // the record.
        if (Hex::HexCell* cell = grid ? grid->GetCell(x, z) : nullptr) p.resourcesExtractors[i] = Engine::Handle<Hex::HexCell>(cell);
      }
    } else if (key == "abilities") {
      if (!v.IsArray()) throw Codec::JsonError("JSON: abilities must be an array", Codec::JsonError::npos);
      for (std::size_t i = 0; i < v.Size(); ++i) p.abilities.push_back(CivilizationAbility::FromJson(v.At(i)));
    }
  });
  return player;
}

// Expects a player read from the full form, since the defaults left by a short record would
// overwrite the live values. Identity, name, control, status and civilization are not taken over.
void Player::UpdateFromNet(const Player& received) {
  abilities = received.abilities;

  unitId = received.unitId;
  cityId = received.cityId;
  tacticId = received.tacticId;
  gold = received.gold;
  goldPerTurn = received.goldPerTurn;
  searchPoints = received.searchPoints;
  searchPerTurn = received.searchPerTurn;
  powerScore = received.powerScore;
  researchScore = received.researchScore;
  widerScore = received.widerScore;
  biggerScore = received.biggerScore;

  // Learning goes through AddTechnology so that what a technology unlocks follows;
  // nothing is ever forgotten.
  for (const TechnologyType* t : received.technologies)
    if (t && !KnowsTechnology(t->type)) AddTechnology(*t);

  // Follows the learning loop because AddTechnology alters both of these; copied earlier, the
  // received values could be changed again.
  currentResearch = received.currentResearch;
  techInProgress = received.techInProgress;

  AI::MergeTactics(*this, received.tactics);

  moonBuildings = received.moonBuildings;

  for (std::size_t i = 0; i < resourcesExtractors.size(); ++i) {
    Hex::HexCell* live = resourcesExtractors[i].Get();
    Hex::HexCell* incoming = received.resourcesExtractors[i].Get();
    // The scene is touched only where a slot's cell differs, so repeated updates do not rebuild
    // unchanged extractors.
    if (live == incoming) continue;
    if (live) SceneSlots::RemoveResourcesExtractor(*live);
    if (incoming) SceneSlots::PlaceResourcesExtractor(*incoming);
    resourcesExtractors[i] = received.resourcesExtractors[i];
  }

  // Copies only the cells both sides have and keeps the live size, so an empty list on either side
  // changes nothing.
  const std::size_t common = std::min(visibility.size(), received.visibility.size());
  for (std::size_t i = 0; i < common; ++i) visibility[i] = received.visibility[i];
  // Requested last, once the values the views show are in place.
  ShowsChanged();
}

}  // namespace Kelvarin::Game
