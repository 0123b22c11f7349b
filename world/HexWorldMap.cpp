// The game scene's operations on cells (roads, improvements, terraforming, extractors),
// on relations between players (accepted offers), on spies and on barbarian villages, and
// the user's space rocket.
#include <algorithm>
#include <array>

#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/CellYields.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/MapProtocolSlots.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/ViewRefresh.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Hex::HexBiomeEnum;
using Hex::HexCell;

namespace {

MapProtocolSlot* MapNet() { return IsNetworkParty() ? MapProtocolSlot::Instance() : nullptr; }

// The terrain texture of a farmed cell, and back; other biomes show no farm.
int FarmTerrain(HexBiomeEnum biome, bool farmed, int current) {
  // Each farmed index is the bare one plus 8, so farmed Grassland is 10 and goes back to 2. The
  // bare indexes must match the terrain values ShapeOf gives the same four biomes, or removing a
  // farm would leave another ground than terraforming does.
  switch (biome) {
    case HexBiomeEnum::Plain: return farmed ? 9 : 1;
    case HexBiomeEnum::Grassland: return farmed ? 10 : 2;
    case HexBiomeEnum::Tundra: return farmed ? 11 : 3;
    case HexBiomeEnum::Desert: return farmed ? 12 : 4;
    default: return current;
  }
}

// What a cell becomes with a biome; -1 keeps the value.
struct BiomeShape {
  int terrain, waterLevel, elevation;
};
// Water biomes set both the water level and the elevation; land biomes set only the elevation and
// keep the water level the cell had. Turning Ocean into Plain gives elevation 2 and leaves the
// level alone, so TerraformCell asks IsUnderwater afterwards rather than judging by the biome.
BiomeShape ShapeOf(HexBiomeEnum biome) {
  switch (biome) {
    case HexBiomeEnum::Ocean:
    case HexBiomeEnum::Lake: return {0, 2, 0};
    case HexBiomeEnum::DeepOcean: return {13, 2, 0};
    case HexBiomeEnum::Plain:
    case HexBiomeEnum::Forest: return {1, -1, 2};
    case HexBiomeEnum::Grassland:
    case HexBiomeEnum::Jungle: return {2, -1, 2};
    case HexBiomeEnum::Marsh: return {5, -1, 2};
    case HexBiomeEnum::Mountain: return {6, -1, 4};
    case HexBiomeEnum::Tundra: return {3, -1, 2};
    case HexBiomeEnum::Ice: return {8, -1, 3};
    case HexBiomeEnum::Desert: return {4, -1, 2};
    case HexBiomeEnum::Snow: return {7, -1, 5};
    default: return {-1, -1, -1};
  }
}

// Expects seenFrom to be one of the two players; for a stranger it returns player1. The result is
// null when the other player is gone. The lock ends with the statement, so the returned pointer
// holds only while something else owns the player.
Player* Other(const Diplomacy& d, const Player& seenFrom) {
  Player* one = d.player1.lock().get();
  return one == &seenFrom ? d.player2.lock().get() : one;
}

}  // namespace

// ---- cells ----

void HexWorld::ShowResourcesOnMap() {
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance()) Hex::ShowResourceIcons(grid->cells, true);
}

void HexWorld::HideResourcesOnMap() {
  if (Hex::HexGrid* grid = Hex::HexGrid::Instance()) Hex::ShowResourceIcons(grid->cells, false);
}

void HexWorld::PlaceUrban(HexCell& cell, const UrbanImprovementType* road, bool fromNet) {
  cell.SetUrbanType(road);
  if (!fromNet && !isGenerating)
    if (MapProtocolSlot* net = MapNet()) net->UpdateCell(cell);
}

// Sends nothing to the network itself: PlaceImprovement and TerraformCell call it first and send
// the finished cell once at their end.
void HexWorld::RemoveImprovement(HexCell& cell) {
  const TerrainImprovementType* old = cell.improvementType;
  if (!old) return;
  if (old->type == TerrainImprovementTypeEnum::Farm) {
    // A farm is only a ground texture, so there is no model to destroy. The bare index is looked
    // up by the cell's present biome, which is why this has to run before the biome changes.
    cell.SetTerrainTypeIndex(FarmTerrain(cell.biome, false, cell.TerrainTypeIndex()));
  } else {
    if (Engine::Object* model = cell.improvementObj.Get()) model->Destroy();
    cell.improvementObj.Reset();
  }
  // Cleared before the owner recomputes, so that the city's numbers no longer include the
  // improvement.
  cell.improvementType = nullptr;
  if (City* owner = cell.territory.Get()) owner->UpdateNumbers();
}

void HexWorld::PlaceImprovement(HexCell& cell, const TerrainImprovementType& tt, bool fromNet) {
  // The old improvement goes first even when the new one is a farm too; otherwise a model put over
  // a former farm would stand on the farmed texture.
  RemoveImprovement(cell);
  if (tt.type == TerrainImprovementTypeEnum::Farm) {
    cell.SetTerrainTypeIndex(FarmTerrain(cell.biome, true, cell.TerrainTypeIndex()));
  } else {
    Engine::Engine& engine = GetEngine();
    // Without a template the improvement still takes effect below; the cell just shows no model.
    if (!tt.modelFile.empty() && engine.HasTemplate(tt.modelFile)) {
      if (Engine::Object* model = engine.Instantiate(tt.modelFile, &cell.GetObject()).Get()) {
        if (tt.randomRotation)
          model->GetTransform().SetLocalRotation(
              Engine::Quat::AxisAngle(Engine::Vec3::Up(), engine.Random().RangeFloat(0.0f, 360.0f)));
        cell.improvementObj = *model;
      }
    }
    if (City* owner = cell.territory.Get(); owner && owner->player) {
      // The resource becomes available to the city only if its own list of improvements names this
      // type. The search before the insertion keeps each resource type in the city's list once,
      // however many cells supply it.
      const ResourceType* res = cell.GetResourceType(*owner->player);
      const bool works = res && std::any_of(res->improvements.begin(), res->improvements.end(),
                                            [&](const TerrainImprovementType& i) { return i.type == tt.type; });
      auto& available = owner->resourcesAvailable;
      if (works && std::find(available.begin(), available.end(), res->type) == available.end())
        available.push_back(res->type);
    }
  }
  // The cell keeps a pointer to the type, so tt has to outlive the cell's use of it. It is set
  // before UpdateNumbers, which would otherwise count the cell as unimproved.
  cell.improvementType = &tt;
  if (City* owner = cell.territory.Get()) owner->UpdateNumbers();
  if (!fromNet && !isGenerating)
    if (MapProtocolSlot* net = MapNet()) net->UpdateCell(cell);
}

void HexWorld::TerraformCell(HexCell& cell, HexBiomeEnum biome, bool fromNet) {
  if (biome == cell.biome) return;
  // Must come before SetBiome: the farm's bare texture is found through the old biome. For a biome
  // without an entry in ShapeOf no terrain index is set later, and the farmed texture would
  // remain.
  RemoveImprovement(cell);
  if (cell.GetResourceTypeForAdmin()) {
    cell.SetResourceType(nullptr);
    if (Engine::Object* res = cell.resourceObj.Get()) res->Destroy();
    cell.resourceObj.Reset();
  }
  // The old wood's run leaves its chunk's tree mesh; a new one is grown at its end.
  Hex::DestroyForest(cell);
  // Taken before the water level and elevation change, to be compared with the state after them.
  // Units are touched only when the cell crosses between land and water, not when Plain becomes
  // Desert.
  const bool wasUnderwater = cell.IsUnderwater();
  cell.SetBiome(biome);
  if (biome == HexBiomeEnum::Forest) Hex::AddForest(cell);
  else if (biome == HexBiomeEnum::Jungle) Hex::AddJungle(cell);
  const BiomeShape shape = ShapeOf(biome);
  if (shape.terrain >= 0) cell.SetTerrainTypeIndex(shape.terrain);
  if (shape.waterLevel >= 0) cell.SetWaterLevel(shape.waterLevel);
  if (shape.elevation >= 0) cell.SetElevation(shape.elevation);
  const bool underwater = cell.IsUnderwater();
  if (wasUnderwater != underwater) {
    // Carried units ride in their carrier, whatever the cell.
    const auto standing = cell.units;
    // The loop walks a copy of the cell's units, so a change to the cell's own list while a unit
    // is transformed cannot upset it.
    for (const auto& h : standing) {
      Unit* u = UnitOf(h);
      if (!u || u->transportedInUnit || u->Dimension() != UnitDimensionEnum::Land) continue;
      if (underwater) {
        // A unit that already has its boat is left as it is, so it never gets a second one here.
        if (!u->GetObject().FindChild("EmbarkedBoat")) TransformLandUnitInBoat(*u);
      } else {
        RevertLandUnitFromBoat(*u);
      }
    }
  }
  if (!fromNet)
    if (MapProtocolSlot* net = MapNet()) net->UpdateCell(cell);
}

void HexWorld::PlaceResourcesExtractor(HexCell& centre) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid) return;
  Engine::Engine& engine = GetEngine();
  // The template is checked first because the handle Instantiate returns is dereferenced without a
  // test. Without the template a bare object stands in, so the map still has an entry to remove
  // later.
  Engine::Object& field = engine.HasTemplate("ProtectionField")
                              ? *engine.Instantiate("ProtectionField", nullptr).Get()
                              : engine.CreateObject("ProtectionField");
  field.GetTransform().SetPosition(centre.GetTransform().Position());
  if (auto old = resourcesExtractors.find(&centre); old != resourcesExtractors.end()) {
    // A second extractor on the same cell replaces the first's object; its area stays.
    if (Engine::Object* o = old->second.Get()) o->Destroy();
  }
  resourcesExtractors[&centre] = field;
  for (HexCell* c : grid->GetCellsInRadius(&centre, 1)) {
    // A counter rather than a flag, because the areas of neighbouring extractors overlap: a cell
    // inside two of them holds 2 and is still covered, with 1, after one is removed.
    ++c->resExtract;
    if (City* owner = c->territory.Get()) owner->UpdateNumbers();
  }
}

void HexWorld::RemoveResourcesExtractor(HexCell& centre) {
  auto found = resourcesExtractors.find(&centre);
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // Both checks come before any change. A centre without an extractor leaves the counters
  // untouched, and without a grid the entry stays in the map, so the object and its area are given
  // up together or not at all.
  if (found == resourcesExtractors.end() || !grid) return;
  if (Engine::Object* o = found->second.Get()) o->Destroy();
  resourcesExtractors.erase(found);
  // The radius must equal the one in PlaceResourcesExtractor, or some cells would keep a count
  // that nothing takes back.
  for (HexCell* c : grid->GetCellsInRadius(&centre, 1)) {
    --c->resExtract;
    if (City* owner = c->territory.Get()) owner->UpdateNumbers();
  }
}

// ---- trade route carriers ----

void HexWorld::ParkCarrier(Unit& carrier) { carrier.GetObject().SetActive(false); }

void HexWorld::ReturnCarrier(Unit& carrier) { carrier.GetObject().SetActive(true); }

// ---- accepted offers ----

void HexWorld::AcceptDiplomacyProposition(const DiplomacyProposition& prop) {
  Player* from = prop.fromPlayer.get();
  Player* to = prop.toPlayer.get();
  if (!from || !to || from == to) return;
  const GameData* rules = GameData::instance.get();

  // Each side pays its own part and receives the other's. With 100 and 40 gold, and offers of 30
  // and 10, from ends with 100 - 30 + 10 = 80 and to with 40 - 10 + 30 = 60; the sum stays 140.
  from->gold -= prop.fromPlayerGold;
  to->gold -= prop.toPlayerGold;
  from->gold += prop.toPlayerGold;
  to->gold += prop.fromPlayerGold;
  // The treasuries when gold changed hands; the two rows of the player list for the
  // relation either way.
  if (prop.fromPlayerGold != 0 || prop.toPlayerGold != 0 || prop.fromPlayerTech || prop.toPlayerTech) {
    from->ShowsChanged();
    to->ShowsChanged();
  }
  ViewRefresh::Request(View::PlayerList, from);
  ViewRefresh::Request(View::PlayerList, to);
  if (prop.fromPlayerTech) to->AddTechnology(*prop.fromPlayerTech);
  if (prop.toPlayerTech) from->AddTechnology(*prop.toPlayerTech);

  const std::shared_ptr<Diplomacy> d = from->GetDiplomacy(*to);
  // Gold and technologies have changed hands by now. Two players without a relation record stop
  // here, and the offer's relation, borders, war and maps are not applied.
  if (!d) return;
  d->nbTurns = 0;
  d->affinity += 1;

  const auto setRelation = [rules](Player& a, Player& b, DiplomacyTypeEnum type) {
    if (const std::shared_ptr<Diplomacy> r = a.GetDiplomacy(b); r && rules) {
      r->diplomacy = rules->GetDiplomacyType(type);
      r->nbTurns = 0;
    }
  };
  // A missing record reads as Unknown, so it passes the "not yet at war" and "not yet allied"
  // tests below, and setRelation then does nothing for that pair.
  const auto relation = [](const Player& a, const Player& b) {
    const std::shared_ptr<Diplomacy> r = a.GetDiplomacy(b);
    return r ? r->Type() : DiplomacyTypeEnum::Unknown;
  };
  // Every route between the two, looked for among the routes of `among`'s cities.
  const auto cutRoutes = [this](Player& among, const Player& a, const Player& b) {
    // Routes are gathered first and removed afterwards, because RemoveTradeRoute erases them from
    // the very lists this loop walks. The shared pointers in cut also keep each route alive once
    // both cities have dropped it.
    std::vector<std::shared_ptr<TradeRoute>> cut;
    for (const auto& h : among.cities) {
      City* c = h.Get();
      if (!c) continue;
      for (const auto& r : c->tradeRoutes) {
        const City* f = r ? r->fromCity.city.Get() : nullptr;
        const City* w = r ? r->withCity.city.Get() : nullptr;
        if (!f || !w) continue;
        const bool between = (f->player == &a && w->player == &b) || (f->player == &b && w->player == &a);
        if (between && std::find(cut.begin(), cut.end(), r) == cut.end()) cut.push_back(r);
      }
    }
    for (const auto& r : cut) RemoveTradeRoute(r);
  };
  // Returns a list of its own, so the loops over it can change relations while they run.
  const auto alliesOf = [](const Player& p) {
    std::vector<Player*> out;
    for (const auto& r : p.diplomacies)
      if (r && r->Type() == DiplomacyTypeEnum::Ally)
        if (Player* x = Other(*r, p)) out.push_back(x);
    return out;
  };

  // Unknown means the offer leaves the relation as it is.
  if (prop.diplomacy != DiplomacyTypeEnum::Unknown && rules) {
    d->diplomacy = rules->GetDiplomacyType(prop.diplomacy);
    // Any relation but an alliance closes the borders. The offer's own openBorders is applied
    // further down and so has the last word.
    if (prop.diplomacy != DiplomacyTypeEnum::Ally) d->openBorders = false;
    if (prop.diplomacy == DiplomacyTypeEnum::War) {
      // War spreads to the allies: if to is allied with a third player, from is now at war with
      // that one as well and loses the routes between them. Players already at war are skipped, so
      // their turn count is not reset.
      for (Player* x : alliesOf(*to)) {
        if (x == from || relation(*from, *x) == DiplomacyTypeEnum::War) continue;
        setRelation(*from, *x, DiplomacyTypeEnum::War);
        cutRoutes(*from, *from, *x);
      }
      // The same for the other side. The allies are listed only now, after the first loop has
      // changed relations of from, so the order of the two loops matters for a player allied with
      // both.
      for (Player* x : alliesOf(*from)) {
        if (x == to || relation(*to, *x) == DiplomacyTypeEnum::War) continue;
        setRelation(*to, *x, DiplomacyTypeEnum::War);
        cutRoutes(*to, *to, *x);
      }
      // Searching the cities of from is enough, since AddTradeRoute lists a route with both
      // partners.
      cutRoutes(*from, *from, *to);
    } else if (prop.diplomacy == DiplomacyTypeEnum::Ally) {
      // Each partner becomes the ally of the other's allies, even of one it was at war with. The
      // partners now count as allies themselves, hence the tests against from and to. An ally of
      // one side and an ally of the other get no new relation between them.
      for (Player* x : alliesOf(*to))
        if (x != from && relation(*from, *x) != DiplomacyTypeEnum::Ally)
          setRelation(*from, *x, DiplomacyTypeEnum::Ally);
      for (Player* x : alliesOf(*from))
        if (x != to && relation(*to, *x) != DiplomacyTypeEnum::Ally)
          setRelation(*to, *x, DiplomacyTypeEnum::Ally);
    }
  }
  if (prop.openBorders) d->openBorders = true;
  if (Player* w = prop.toPlayerDeclareWar.get(); w && w != to) {
    // Here to goes to war with a third player and with that player's allies; the list is taken
    // from w alone.
    setRelation(*to, *w, DiplomacyTypeEnum::War);
    for (Player* y : alliesOf(*w))
      if (y != to && relation(*to, *y) != DiplomacyTypeEnum::War) setRelation(*to, *y, DiplomacyTypeEnum::War);
  }
  if (prop.exchangeMaps) {
    Hex::HexGrid* grid = Hex::HexGrid::Instance();
    const auto onlySeenBy = [grid](const Player& seer, const Player& blind) {
      std::vector<HexCell*> cells;
      if (!grid) return cells;
      for (HexCell* c : grid->cells) {
        const auto i = static_cast<std::size_t>(c->index);
        // A cell whose index lies beyond either player's visibility list is left out instead of
        // being read out of range.
        if (i < seer.visibility.size() && i < blind.visibility.size() && seer.visibility[i] && !blind.visibility[i])
          cells.push_back(c);
      }
      return cells;
    };
    // If from sees cells 1 and 2 while to sees 2 and 3, to is given cell 1 and from cell 3; cell 2
    // is in neither list.
    const std::vector<HexCell*> toReveal = onlySeenBy(*from, *to);
    const std::vector<HexCell*> fromReveal = onlySeenBy(*to, *from);
    SetVisibility(toReveal, *to, true);
    SetVisibility(fromReveal, *from, true);
  }
  // The offered cities and the end of commerce are carried by the offer but not applied:
  // computer players never offer them.
}

// ---- spies ----

Spy* HexWorld::PlaceSpy(City& city, Player& owner, std::optional<int> id, bool fromNet) {
  ViewRefresh::Request(View::SpyList);
  auto spy = std::make_shared<Spy>();
  spy->player = &owner;
  spy->city = city;
  spy->currentAction = SpyActionEnum::DefendCity;
  // A given id is used as it stands and leaves the counter alone; otherwise the owner's unitId is
  // raised first, so a counter at 7 gives the spy 8.
  spy->id = id ? *id : ++owner.unitId;
  // The city and the owner share the spy. The plain pointer returned below is good only as long as
  // one of the lists, or another shared pointer, holds it.
  city.spies.push_back(spy);
  owner.spies.push_back(spy);
  if (!fromNet)
    if (MapProtocolSlot* net = MapNet()) net->CreateSpy(*spy);
  return spy.get();
}

void HexWorld::DestroySpy(Spy& spy, bool fromNet) {
  ViewRefresh::Request(View::SpyList);
  // The lists may hold the last owner: keep the spy alive until it is sent.
  std::shared_ptr<Spy> keep = spy.weak_from_this().lock();
  spy.Unlist();
  if (!fromNet)
    if (MapProtocolSlot* net = MapNet()) net->DeleteSpy(spy);
}

void HexWorld::SendSpyToCity(Spy& spy, City& destination) {
  spy.ChangeAction(SpyActionEnum::MoveToCity, &destination);
}

// What value means depends on the action: a technology's number, production taken, gold moved or
// disorder added.
void HexWorld::EndSpyAction(Spy& spy, int value, bool discovered, bool fromNet) {
  City* city = spy.city.Get();
  Player* thief = spy.player;
  Player* victim = city ? city->player : nullptr;
  // The notification row comes with the interface; the value it would show is `value`.
  switch (spy.currentAction) {
    case SpyActionEnum::StealTechnology:
      // A value of 0 means that no technology was taken.
      if (value != 0 && thief)
        if (const GameData* rules = GameData::instance.get())
          if (const TechnologyType* t = rules->GetTechnology(static_cast<TechnologyTypeEnum>(value)))
            thief->AddTechnology(*t);
      break;
    case SpyActionEnum::Sabotage:
      // Stored production stops at zero: 30 with a loss of 50 leaves 0, not -20.
      if (city) city->totalProduction = std::max(0, city->totalProduction - value);
      break;
    case SpyActionEnum::Corruption:
      // Both sides must exist, so gold is never taken without being given to someone.
      if (thief && victim) {
        victim->gold -= value;
        thief->gold += value;
        victim->ShowsChanged();
        thief->ShowsChanged();
      }
      break;
    case SpyActionEnum::CivilDisorder:
      if (city) {
        // Power and turns add to what earlier spies left: a level 2 spy prolongs a disorder with 3
        // turns left to 5.
        city->civilDisorderPower += value;
        city->civilDisorderTurnsLeft += spy.level;
      }
      break;
    default:
      break;
  }
  if (!fromNet)
    if (MapProtocolSlot* net = MapNet()) net->EndActionSpy(spy, value, discovered);
}

// ---- villages ----

void HexWorld::TakeVillage(City& village, Unit& withUnit) {
  Player* p = withUnit.player;
  Engine::RandomGenerator& random = GetEngine().Random();
  if (p) {
    p->ShowsChanged();
    switch (random.RangeInt(0, 3)) {
      case 0:
        p->gold += 25 + random.RangeInt(0, 50);
        break;
      case 1:
        // A player who is researching nothing has no use for points and finds a unit instead.
        if (p->currentResearch && p->currentResearch->type != TechnologyTypeEnum::None) {
          p->searchPoints += 25 + random.RangeInt(25, 75);
          if (p->searchPoints >= p->currentResearch->cost) {
            // Points beyond the cost are not carried over: 60 points plus 55 against a cost of 100
            // finish the research and leave 0, not 15.
            p->searchPoints = 0;
            p->AddTechnology(*p->currentResearch);
          }
        } else if (const GameData* rules = GameData::instance.get()) {
          static constexpr std::array<UnitTypeEnum, 3> kFound = {UnitTypeEnum::Warrior, UnitTypeEnum::Archer,
                                                                 UnitTypeEnum::Spearman};
          // The index counts on RangeInt leaving out its upper bound, giving 0 to 2 for the three
          // kinds. A kind added to kFound needs this bound raised as well.
          const UnitTypeEnum kind = kFound[static_cast<std::size_t>(random.RangeInt(0, 3))];
          // The village must still stand here: DestroyCity, called at the end, resets its
          // location, and the found unit would have no cell.
          const HexCell* at = village.location.Get();
          if (const UnitType* type = rules->GetUnitType(kind); type && at)
            PlaceUnit(*type, at->xPos, at->zPos, *p, std::nullopt, false);
        }
        break;
      default:
        withUnit.SetPower(withUnit.Power() + 2);
        withUnit.defense += 2;
        // Sent after both values are raised, so the update carries the new power and defence.
        if (IsNetworkParty())
          if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->UpdateUnit(withUnit);
        break;
    }
  }
  // The messages for the user come with the message box.
  DestroyCity(village, false);
}

// ---- the space rocket ----

void HexWorld::LaunchSpaceRocket() {
  CombatSystem* combat = CombatSystem::Instance();
  Player* user = UserPlayer();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  // Nothing is launched while a fight is running.
  if (!combat || Busy().fighting || !user || !grid) return;
  HexCell* middle = grid->GetCell(grid->cellCountX / 2, grid->cellCountZ / 2);
  if (!middle) return;
  std::vector<HexCell*> zone = grid->GetCellsInRadius(middle, 1);
  // Counted before the zone is moved into the call; the order in which arguments are evaluated is
  // not fixed, so reading the size there could find an emptied list. There is one shot per cell, 7
  // for a middle cell with all six neighbours.
  const int shots = static_cast<int>(zone.size());
  combat->SpaceAttack(*user, WeaponTypeEnum::SpaceRocket, std::move(zone), shots, 150);
}

}  // namespace Kelvarin::Game
