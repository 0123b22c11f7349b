// The game scene's unit operations: placing, destroying and upgrading units, bonuses,
// the army badge and the boat shown under a land unit at sea; and the player-side
// operations they lead to (visibility, elimination).
#include <algorithm>
#include <unordered_set>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "ai/CombatSceneSlots.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/Spy.h"
#include "model/hex/HexGrid.h"
#include "model/party/MapProtocolSlots.h"
#include "model/rules/GameData.h"
#include "model/services/ViewRefresh.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "world/HexWorld.h"
#include "world/ScreenSlots.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

using Kelvarin::Utils::TranslationManager;

using Hex::HexCell;

namespace {

// Removes the first handle that leads to the item; an item that is not listed changes nothing.
template <class T>
void Unlist(std::vector<Engine::Handle<T>>& list, const T* item) {
  auto it = std::find_if(list.begin(), list.end(),
                         [item](const Engine::Handle<T>& h) { return h.Get() == item; });
  if (it != list.end()) list.erase(it);
}

// This child name is the mark of a unit that is in a boat: reverting looks the boat up by it, and
// the upgrade code tests for it before adding another.
constexpr const char* kBoatName = "EmbarkedBoat";

// A template when the scene has one under that name, else a plain object: headless, and
// until the art is there, units are plain objects.
Engine::Object& MakeObject(Engine::Engine& engine, const std::string& templateName,
                           const std::string& name, Engine::Object* parent) {
  if (!templateName.empty() && engine.HasTemplate(templateName))
    if (Engine::Object* o = engine.Instantiate(templateName, parent).Get()) return *o;
  return engine.CreateObject(name, parent);
}

// Integer arithmetic, so the percentage part is cut off: 30 with 15 percent gives 30 + 4 = 34,
// while 30 with a flat 15 gives 45.
int PlusPercent(int value, int amount, bool percent) {
  return value + (percent ? value * amount / 100 : amount);
}

}  // namespace

// ---- placing ----

void HexWorld::ApplyBonus(const CivilizationAbility& a, Unit& unit) {
  // Changes the unit's own figures in place, so a bonus must be applied once per unit; a second
  // call would stack. Fields of zero or less give nothing.
  if (a.ability != CivilizationAbilityEnum::UnitBonus) return;
  if (a.defense > 0) unit.defense = PlusPercent(unit.defense, a.defense, a.defenseIsPercent);
  if (a.hp > 0) {
    unit.SetHitPoints(PlusPercent(unit.HitPoints(), a.hp, a.hpIsPercent));
    // The unit starts at its new maximum, which suits a unit just placed but would heal a wounded
    // one.
    unit.SetCurrentHitPoints(unit.HitPoints());
  }
  if (a.move > 0) {
    unit.SetMovePoints(unit.MovePoints() + a.move);
    unit.SetCurrentMovePoints(unit.MovePoints());
  }
  if (a.power > 0) unit.SetPower(PlusPercent(unit.Power(), a.power, a.powerIsPercent));
  if (a.visibility > 0) unit.visibilityRange += a.visibility;
}

namespace {

// Tells whether a bonus applies to a unit of this type placed on this cell. A filter whose enum
// value is 0 accepts everything, so an ability with no filters set fits all types.
bool Fits(const CivilizationAbility& a, const UnitType& type, const HexCell& cell) {
  auto either = [](auto filter, auto value) { return static_cast<int>(filter) == 0 || filter == value; };
  if (a.ability != CivilizationAbilityEnum::UnitBonus) return false;
  if (!either(a.unitType, type.type) || !either(a.unitDimension, type.dimension) ||
      !either(a.unitCombatType, type.combatType) || !either(a.unitCategory, type.category))
    return false;
  // Abilities tied to a building, an improvement or wonders are not meant for units as such and
  // are refused, even when their unit filters match.
  if (a.buildingType != BuildingTypeEnum::None || a.improvementType != TerrainImprovementTypeEnum::None ||
      a.onlyForWonder)
    return false;
  // The capital is judged by the cell the unit is placed on; a cell without a city never
  // qualifies.
  if (a.onlyInCapital) {
    const City* city = cell.city.Get();
    if (!city || !city->isCapital) return false;
  }
  return true;
}

void ApplyBuildingBonuses(const City& city, const UnitType& type, Unit& unit) {
  for (const BuildingType* b : city.buildings) {
    if (!b) continue;
    // Experience goes to types that match the building's dimension and category, where None
    // matches all, and civilians are left out. Points from several buildings add up.
    if (b->expPoints >= 1) {
      if ((b->expDimension != UnitDimensionEnum::None && b->expDimension != type.dimension) ||
          (b->expCategory != UnitCategoryEnum::None && b->expCategory != type.category))
        continue;
      if (type.category != UnitCategoryEnum::Civilian) unit.xp += b->expPoints;
    }
    if (b->type == BuildingTypeEnum::GreatLighthouse && type.dimension == UnitDimensionEnum::Naval) {
      // Maximum and current points rise by the same amount, so whatever the unit had already spent
      // stays spent.
      unit.SetMovePoints(unit.MovePoints() + 10);
      unit.SetCurrentMovePoints(unit.CurrentMovePoints() + 10);
      unit.visibilityRange += 1;
    } else if (b->type == BuildingTypeEnum::HimejiCastle && type.dimension == UnitDimensionEnum::Land) {
      // Rounded down: a power of 27 becomes 3105 / 100 = 31. Because this runs after the owner's
      // abilities, it multiplies a figure they have already raised.
      unit.SetPower(unit.Power() * 115 / 100);
      unit.defense = unit.defense * 115 / 100;
    } else if (b->type == BuildingTypeEnum::CNTower && type.dimension == UnitDimensionEnum::Air) {
      unit.attackRange += 2;
    }
  }
}

// Foreign spies watching a city may notice a nuclear weapon being built there; each of
// their owners hears of it once.
void WatchNuclearBuild(City& city, const UnitType& type, Engine::Engine& engine, HexWorld& world) {
  if (type.type != UnitTypeEnum::AtomicBomb && type.type != UnitTypeEnum::NuclearMissile) return;
  std::vector<const Player*> warned;
  for (const auto& spy : city.spies) {
    if (!spy || !spy->player || spy->player == city.player) continue;
    // An owner enters the list only after a successful draw, so if one of his spies misses the
    // build, his next spy in the city still gets a try.
    if (std::find(warned.begin(), warned.end(), spy->player) != warned.end()) continue;
    if (spy->currentAction != SpyActionEnum::Surveillance) continue;
    // Each spy level adds ten to the chance: a level 3 spy notices when the number drawn is below
    // 30.
    if (engine.Random().RangeInt(0, 100) >= spy->level * 10) continue;
    world.SendNotification(NotificationTypeEnum::SpySurveillance, city.location.Get(), spy->player,
                           city.player, BuildingTypeEnum::None, TechnologyTypeEnum::None, type.type);
    warned.push_back(spy->player);
  }
}

}  // namespace

// Builds the unit's objects, fills in its figures from the type and puts it on the map. Without an
// id it is a new unit, which gets a home city, bonuses and the unitCreated call; with an id it
// keeps that id and gets none of these. Returns null if the grid or the cell does not exist.
Unit* HexWorld::PlaceUnit(const UnitType& type, int column, int row, Player& owner,
                          std::optional<int> id, bool fromNet) {
  ViewRefresh::Request(View::UnitList);
  owner.ShowsChanged();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  HexCell* cell = grid ? grid->GetCell(column, row) : nullptr;
  if (!cell) return nullptr;

  Engine::Engine& engine = GetEngine();
  // Two nested objects: the outer one carries the symbol and badge, the inner one the model and
  // the Unit component. Hiding the model therefore leaves the symbol visible.
  Engine::Object& main = engine.CreateObject(type.name, allUnits.Get());
  Engine::Object& model = MakeObject(engine, Settings::lowPoly ? type.modelFile : type.modelFileTextured,
                                     type.name, &main);
  // A template may already bring its own Unit component; adding a second would leave two on one
  // object.
  Unit* found = model.GetComponent<Unit>();
  Unit& unit = found ? *found : model.AddComponent<Unit>();

  unit.mainObject = main;
  unit.type = &type;
  unit.SetPower(type.power);
  unit.defense = type.defense;
  unit.SetHitPoints(type.hitPoints);
  unit.SetCurrentHitPoints(type.hitPoints);
  unit.SetMovePoints(type.movePoints);
  unit.SetCurrentMovePoints(type.movePoints);
  unit.visibilityRange = type.visibilityRange;
  unit.attackRange = type.attackRange;
  // The list is copied, so abilities the unit gains later do not end up in the shared type.
  unit.abilities.assign(type.abilities.begin(), type.abilities.end());
  unit.promotions.clear();
  // Kept for TransformLandUnitInBoat, which needs the model's scale to cancel it out for the boat.
  unit.unitScale = model.GetTransform().LocalScale();
  unit.transportCapacity = type.transportCapacity;

  // The figures from the type must be in place before this block, because the bonuses build on
  // them. Owner abilities come before buildings: a power of 20 with 10 percent from an ability is
  // 22, and Himeji Castle then makes it 25.
  if (!id) {
    if (City* city = cell->city.Get()) {
      unit.cityHome = city;
      city->units.emplace_back(&unit);
      city->UpdateNumbers();
    }
    for (const auto& a : owner.abilities)
      if (a && Fits(*a, type, *cell)) ApplyBonus(*a, unit);
    if (const City* city = cell->city.Get()) ApplyBuildingBonuses(*city, type, unit);
    if (City* city = cell->city.Get()) WatchNuclearBuild(*city, type, engine, *this);
  }

  owner.AddUnit(unit);
  // A new unit takes the next number of its owner's counter; a given id is used as it stands and
  // leaves the counter alone.
  unit.id = id ? *id : ++owner.unitId;

  Engine::Object& symbol = engine.CreateObject("UnitSymbol", &main);
  symbol.GetTransform().SetLocalPosition({0, 20, 0});
  symbol.GetTransform().SetLocalRotation(Engine::Quat::AxisAngle(Engine::Vec3::Right(), 40));
  MapCard& card = symbol.AddComponent<MapCard>();
  if (auto found = owner.unitSymbols.find(type.symbol); found != owner.unitSymbols.end())
    card.material = found->second.material;
  unit.unitSymbolObject = symbol;

  unit.SetLocation(cell);
  unit.SetOrientation(90);
  SetVisibility(grid->GetVisibleCells(cell, unit.visibilityRange), owner, true);

  // Units placed while the map is being generated are not announced one by one, and a unit
  // received from the network is not sent back.
  if (!fromNet && IsNetworkParty() && !isGenerating)
    if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->CreateUnit(unit);
  if (type.dimension == UnitDimensionEnum::Land && cell->IsUnderwater()) TransformLandUnitInBoat(unit);
  // Called last, so the hook sees a unit that is fully set up and standing on its cell.
  if (!id && unitCreated) unitCreated(unit);
  return &unit;
}

// ---- destroying ----

void HexWorld::DestroyUnit(Unit& unit, bool fromNet) {
  ViewRefresh::Request(View::UnitList);
  ViewRefresh::Request(View::UnitCard, &unit);
  if (unit.player) unit.player->ShowsChanged();
  // A second call in the frame the unit went (two fights over it) changes nothing.
  if (unit.IsDestroyed()) return;
  // The home city's list and numbers are corrected while the unit can still be compared with the
  // entries.
  if (City* home = unit.cityHome.Get()) {
    Unlist(home->units, &unit);
    home->UpdateNumbers();
  }
  unit.cityHome.Reset();
  // Code that still holds the unit this frame reads it as dead.
  unit.SetCurrentHitPoints(0);
  // The cargo goes with its carrier, and the cargo's cargo too. Every link is cut before
  // anything is destroyed, so links that loop back (received from a peer) end the walk,
  // and a deep chain is walked in a list rather than by nested calls.
  if (Unit* carrier = unit.transportedInUnit.Get()) Unlist(carrier->unitTransported, &unit);
  unit.transportedInUnit.Reset();
  std::vector<Unit*> cargo;
  // Starts with the unit itself, so a link leading back to it does not put it among its own cargo.
  std::unordered_set<const Unit*> taken{&unit};
  auto unload = [&](Unit& from) {
    for (const auto& h : from.unitTransported) {
      Unit* carried = h.Get();
      if (!carried || !taken.insert(carried).second) continue;
      carried->transportedInUnit.Reset();
      cargo.push_back(carried);
    }
    from.unitTransported.clear();
  };
  unload(unit);
  // Walked by index because unload appends to cargo during the loop, which would invalidate
  // iterators. A carrier holding A, which holds B, first yields A, and the pass over A then
  // appends B.
  for (std::size_t i = 0; i < cargo.size(); ++i) unload(*cargo[i]);
  // Passing true keeps the cargo from sending messages of its own and from checking for
  // elimination; the carrier's message and check below cover the whole load.
  for (Unit* carried : cargo) DestroyUnit(*carried, true);
  if (!fromNet && IsNetworkParty())
    if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->DestroyUnit(unit);

  // Read before Destroy, as the elimination check still needs the owner afterwards.
  Player* owner = unit.player;
  unit.Destroy();
  if (fromNet || !owner) return;
  const Party* party = CurrentParty();
  const bool creatorHuman =
      party && party->creator.get() == owner && owner->control == PlayerControlEnum::Human;
  // The check counts handles that still lead to something, so it must come after Destroy. A human
  // who created the party is exempt from it here.
  if (!creatorHuman) CheckIfPlayerIsEliminated(*owner);
}

// ---- upgrading ----

namespace {

// Cargo the transport no longer takes or has no room for leaves it where the Parts let a
// unit leave a boat: a unit in port stays on the port's cell, one at sea lands next to
// it, and one with nowhere to land stays on the sea on its own. Nothing is lost.
void UnloadBeyondRoom(HexWorld& world, Unit& carrier, bool fromNet) {
  std::vector<Unit*> leaving;
  // Cargo is kept in list order, and a unit the carrier refuses uses up no room. With room for 2
  // and cargo A, B, C where B is refused, A and C stay and B leaves.
  int room = carrier.transportCapacity;
  for (const auto& h : carrier.unitTransported) {
    Unit* cargo = h.Get();
    if (!cargo) continue;
    if (room > 0 && carrier.Takes(*cargo)) --room;
    else leaving.push_back(cargo);
  }
  // Those leaving were gathered first, so that taking them off the transport does not disturb the
  // list being walked.
  for (Unit* cargo : leaving) {
    HexCell* here = cargo->Location();
    HexCell* to = here && !here->IsUnderwater() ? here : nullptr;
    if (!to)
      if (const std::vector<HexCell*> places = cargo->GetPlacesToDisembark(); !places.empty()) to = places.front();
    // Sent before the upgrade itself, so that a peer has unloaded by the time the
    // upgrade arrives and finds nothing more to unload.
    if (to && !fromNet && IsNetworkParty())
      if (EmbarkProtocolSlot* net = EmbarkProtocolSlot::Instance()) net->DisembarkUnit(*cargo, *to);
    cargo->LeaveTransport();
    cargo->MainObject().SetActive(true);
    cargo->NoAction();
    // With nowhere to land, a land unit gets a boat of its own unless it already shows one; other
    // units just stay on the cell.
    if (!to) {
      if (cargo->Dimension() == UnitDimensionEnum::Land && !cargo->GetObject().FindChild(kBoatName))
        world.TransformLandUnitInBoat(*cargo);
      continue;
    }
    if (cargo->Dimension() == UnitDimensionEnum::Land) world.RevertLandUnitFromBoat(*cargo);
    if (to != here) cargo->SetLocation(to);
    // Going ashore this way costs whatever move points the cargo had left.
    cargo->SetCurrentMovePoints(0);
  }
}

}  // namespace

// Turns the unit into another type in place, so its id, home and promotions stay. The price is
// taken on calls from the network as well, which keeps the owner's gold the same on all devices.
void HexWorld::UpgradeUnit(Unit& unit, const UnitType& toType, bool fromNet) {
  const UnitType* from = unit.type;
  if (!from) return;
  if (unit.player) {
    // The cost must be asked for while unit.type is still the old type.
    unit.player->gold -= unit.GetUpgradeCost(toType);
    unit.player->ShowsChanged();
  }

  const int oldMaxHP = unit.HitPoints();
  // Only the difference between the types is applied, so earlier bonuses survive: a unit with
  // power 25 of a type with 20, upgraded to a type with 30, ends at 35.
  unit.SetPower(unit.Power() - from->power + toType.power);
  unit.defense = unit.defense - from->defense + toType.defense;
  unit.SetHitPoints(unit.HitPoints() - from->hitPoints + toType.hitPoints);
  unit.SetMovePoints(unit.MovePoints() - from->movePoints + toType.movePoints);
  unit.visibilityRange = unit.visibilityRange - from->visibilityRange + toType.visibilityRange;
  unit.attackRange = unit.attackRange - from->attackRange + toType.attackRange;
  // Never below zero, since UnloadBeyondRoom takes this number as the count of free places.
  unit.transportCapacity = std::max(0, unit.transportCapacity - from->transportCapacity + toType.transportCapacity);
  // Current hit points become the maximum held before the upgrade, whatever damage there was: a
  // unit with a maximum of 100 raised to 140 comes out with 100.
  unit.SetCurrentHitPoints(oldMaxHP);
  unit.SetCurrentMovePoints(0);
  unit.type = &toType;
  unit.currentAction = UnitActionEnum::Nothing;
  // A new type starts its own career: experience, rank and army size are a new unit's.
  unit.xp = 0;
  unit.rank = 0;
  unit.armySize = 1;
  unit.Idle();

  // Of two abilities of one kind the unit keeps the stronger.
  for (const auto& added : toType.abilities) {
    if (!added) continue;
    auto same = std::find_if(unit.abilities.begin(), unit.abilities.end(),
                             [&](const auto& a) { return a && a->IsSameSubType(*added); });
    if (same == unit.abilities.end())
      unit.abilities.push_back(added);
    else if (added->IsLessPowerfulThan(**same) && !(*same)->IsLessPowerfulThan(*added))
      *same = added;
  }

  // Runs after the type and capacity have changed, because it measures the cargo against the new
  // ones.
  UnloadBeyondRoom(*this, unit, fromNet);

  HexCell* cell = unit.Location();
  // Covers a unit that has become a land type while standing on water; one that already has its
  // boat is not given a second.
  if (toType.dimension == UnitDimensionEnum::Land && cell && cell->IsUnderwater() &&
      !unit.GetObject().FindChild(kBoatName))
    TransformLandUnitInBoat(unit);
  if (!fromNet && IsNetworkParty())
    if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->UpgradeUnit(unit);
}

// ---- badges and boats ----

void HexWorld::UpdateArmySymbol(Unit& unit) {
  // A single unit has no badge. Size 2 has its own material and any larger army shares the other
  // one.
  if (unit.armySize < 2) return;
  const GameData* data = GameData::instance.get();
  const std::string material = !data ? std::string() : unit.armySize == 2 ? data->armySize2Mat : data->armySize3Mat;
  Engine::Object* badge = unit.armySymbolObject.Get();
  // The badge is created once and found again later; its material is set on each call, so an army
  // growing from 2 to 3 changes its look without a second badge.
  if (!badge) {
    badge = &GetEngine().CreateObject("ArmySymbol", &unit.MainObject());
    badge->GetTransform().SetLocalPosition({5, 20, 0});
    badge->GetTransform().SetLocalRotation(Engine::Quat::AxisAngle(Engine::Vec3::Right(), 40));
    badge->AddComponent<MapCard>();
    unit.armySymbolObject = *badge;
  }
  if (MapCard* card = badge->GetComponent<MapCard>()) card->material = material;
}

// Merges unit2 into unit1 and destroys unit2, so the caller must not use unit2 afterwards. The
// merged unit takes the lower of the two for movement, sight and range, the higher rank, and the
// promotions of both.
void HexWorld::CreateArmy(Unit& unit1, Unit& unit2) {
  // Merging a unit with itself would double its figures and then destroy it.
  if (&unit1 == &unit2) return;
  // The merge arithmetic is single precision, truncated.
  const auto scaled = [](int sum, float factor) { return static_cast<int>(static_cast<float>(sum) * factor); };
  unit1.armySize += unit2.armySize;
  // Less than the plain sum: powers of 21 and 20 give 41 * 0.75 = 30.75, cut to 30.
  unit1.SetPower(scaled(unit1.Power() + unit2.Power(), 0.75f));
  unit1.defense = scaled(unit1.defense + unit2.defense, 0.6f);
  unit1.SetMovePoints(std::min(unit1.MovePoints(), unit2.MovePoints()));
  unit1.SetHitPoints(scaled(unit1.HitPoints() + unit2.HitPoints(), 0.75f));
  // The new maximum is set first because it caps this value. Two units at 80 and 60 give 105 of
  // the merged maximum.
  unit1.SetCurrentHitPoints(
      std::min(scaled(unit1.CurrentHitPoints() + unit2.CurrentHitPoints(), 0.75f), unit1.HitPoints()));
  unit1.SetCurrentMovePoints(0);
  unit1.visibilityRange = std::min(unit1.visibilityRange, unit2.visibilityRange);
  unit1.attackRange = std::min(unit1.attackRange, unit2.attackRange);
  unit1.nbTurnDefending = 0;
  unit1.rank = std::max(unit1.rank, unit2.rank);
  if (Player* owner = unit1.player) {
    auto bonus = std::find_if(owner->abilities.begin(), owner->abilities.end(), [](const auto& a) {
      return a && a->ability == CivilizationAbilityEnum::ArmyBonus;
    });
    // The owner's first ArmyBonus ability is added on top of the merged figures: a power of 30
    // with a bonus of 10 becomes 33. It raises the maximum hit points but not the current ones.
    if (bonus != owner->abilities.end()) {
      const CivilizationAbility& a = **bonus;
      unit1.SetPower(unit1.Power() * (100 + a.power) / 100);
      unit1.defense = unit1.defense * (100 + a.defense) / 100;
      unit1.SetHitPoints(unit1.HitPoints() * (100 + a.hp) / 100);
    }
  }
  for (UnitPromotionEnum p : unit2.promotions)
    if (std::find(unit1.promotions.begin(), unit1.promotions.end(), p) == unit1.promotions.end())
      unit1.promotions.push_back(p);
  unit1.transportCapacity += unit2.transportCapacity;

  // Null outside a network game, so the checks on net below also stand for the check of the mode.
  UnitProtocolSlot* net = IsNetworkParty() ? UnitProtocolSlot::Instance() : nullptr;
  const auto passengers = unit2.unitTransported;
  // Emptied before DestroyUnit, which destroys whatever the unit still carries; the passengers
  // must survive the merge.
  unit2.unitTransported.clear();
  for (const auto& h : passengers) {
    Unit* carried = h.Get();
    if (!carried) continue;
    unit1.unitTransported.push_back(h);
    // Both sides of the link are changed, and peers hear of each passenger's new carrier before
    // the old one is destroyed.
    carried->transportedInUnit = unit1;
    if (net) net->UpdateUnit(*carried);
  }
  DestroyUnit(unit2, false);
  UpdateArmySymbol(unit1);
  if (net) net->UpdateUnit(unit1);
  unit1.RefreshRow();
}

namespace {

// The model's own renderers and its children's, the boat's among them when it is there.
void ShowModel(Engine::Object& model, bool shown) {
  for (Engine::MeshRenderer* r : model.GetComponentsInChildren<Engine::MeshRenderer>(true)) r->SetEnabled(shown);
  for (Engine::SkinnedMeshRenderer* r : model.GetComponentsInChildren<Engine::SkinnedMeshRenderer>(true))
    r->SetEnabled(shown);
}

}  // namespace

void HexWorld::TransformLandUnitInBoat(Unit& unit) {
  // Hidden before the boat is made, since ShowModel reaches all child renderers and would hide the
  // boat as well.
  ShowModel(unit.GetObject(), false);
  const GameData* data = GameData::instance.get();
  Engine::Object& boat = MakeObject(GetEngine(), data ? data->embarkedBoatModel : std::string(), kBoatName,
                                    &unit.GetObject());
  // An instantiated template may bear another name, and later lookups go by this one.
  boat.SetName(kBoatName);
  const Engine::Vec3 s = boat.GetTransform().LocalScale();
  const Engine::Vec3 u = unit.unitScale;
  // The boat is a child of the scaled model, so its scale is divided by the model's. With a model
  // at 0.5 and a boat at 1, the local scale is 2, which shows as 1. An axis of zero is left
  // undivided.
  boat.GetTransform().SetLocalScale({u.x != 0 ? s.x / u.x : s.x, u.y != 0 ? s.y / u.y : s.y,
                                     u.z != 0 ? s.z / u.z : s.z});
  Engine::Transform& t = unit.GetTransform();
  // RevertLandUnitFromBoat takes the same 2 off again, so the two calls must pair up; a second
  // call in a row would raise the unit again and add another boat.
  t.SetLocalPosition(t.LocalPosition() + Engine::Vec3(0, 2, 0));
}

void HexWorld::RevertLandUnitFromBoat(Unit& unit) {
  Engine::Object* boat = unit.GetObject().FindChild(kBoatName);
  // A unit without a boat was not raised, so it must not be lowered either.
  if (!boat) return;
  boat->Destroy();
  // Destruction waits for the end of the frame; the name goes now so that a second
  // revert in the same frame finds no boat, and it is hidden now as the model shows again.
  boat->SetName("");
  boat->SetActive(false);
  ShowModel(unit.GetObject(), true);
  Engine::Transform& t = unit.GetTransform();
  t.SetLocalPosition(t.LocalPosition() - Engine::Vec3(0, 2, 0));
}

// ---- players ----

void HexWorld::SetVisibility(const std::vector<HexCell*>& cells, Player& player, bool visible) {
  const Party* party = CurrentParty();
  // Without fog of war no sight is recorded, so the players' visibility lists stay as they were.
  if (!party || !party->worldParam.useFogOfWar) return;
  for (const HexCell* c : cells) {
    if (!c) continue;
    const auto i = static_cast<std::size_t>(c->index);
    if (i < player.visibility.size()) player.visibility[i] = visible;
  }
  // Only the user's own sight lifts or lays the fog drawn on this device.
  if (&player == party->userPlayer.get())
    if (Hex::HexWorldGenerator* generator = Hex::HexWorldGenerator::Instance()) generator->SetMapVisibility(cells, visible);
}

void HexWorld::SetVisibility(HexCell* cell, Player& player, bool visible) {
  SetVisibility(std::vector<HexCell*>{cell}, player, visible);
}

// A player lives on while a single unit or city of his still exists; handles to things already
// destroyed do not count.
void HexWorld::CheckIfPlayerIsEliminated(Player& player) {
  const auto alive = [](const auto& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& h) { return static_cast<bool>(h); });
  };
  if (alive(player.units) || alive(player.cities)) return;
  if (!IsNetworkParty()) {
    RemovePlayer(player);
    return;
  }
  // The host relays the elimination to everyone, this device included, whose network
  // handler then removes the player; nothing goes here yet.
  const Party* party = CurrentParty();
  if (UnitProtocolSlot* net = UnitProtocolSlot::Instance())
    net->EliminateCivilization(party ? party->playerTurn.get() : nullptr, player);
}

void HexWorld::RemovePlayer(Player& player) {
  Party* party = CurrentParty();
  if (!party) return;
  auto it = std::find_if(party->players.begin(), party->players.end(),
                         [&](const auto& p) { return p.get() == &player; });
  // A player already removed is not found, so a repeated call does not lower the counts twice.
  if (it == party->players.end()) return;
  // Erasing the entry could drop the last reference while the player is still needed below.
  const std::shared_ptr<Player> keep = *it;
  party->players.erase(it);
  // Kept here so that plain pointers to him, such as those in notifications already raised, still
  // lead to an object.
  party->removedPlayers.push_back(keep);
  // Barbarians are counted in neither number.
  if (keep->control == PlayerControlEnum::AI) --party->numAI;
  else if (keep->control == PlayerControlEnum::Human) --party->numHumans;
  for (const auto& other : party->players) {
    if (!other) continue;
    auto& list = other->diplomacies;
    // The others forget their relations with him; his own list is left alone.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& d) {
                                return d && (d->player1.lock() == keep || d->player2.lock() == keep);
                              }),
               list.end());
  }
  // A shown player list loses his row at once.
  if (PlayersListSlot* shown = PlayersListSlot::Instance(); shown && shown->IsShown()) shown->Show();
  if (keep == party->userPlayer) {
    // Whether humans remain is asked only after he has left the list.
    const char* key = serverStarted && CheckIfPartyHasHumanPlayers() ? "HaveBeenEliminatedButServer"
                                                                     : "HaveBeenEliminated";
    boxes_.ShowMessage("", TranslationManager::GetTranslationOrKey(key), 3);
  }
}

void HexWorld::SendNotification(NotificationTypeEnum type, HexCell* cell, Player* player1,
                                Player* player2, BuildingTypeEnum building,
                                TechnologyTypeEnum technology, UnitTypeEnum unitType) {
  if (type == NotificationTypeEnum::None) return;
  if (IsNetworkParty()) {
    // In a network game the notification is only sent and not added here, which would otherwise
    // risk listing it twice.
    if (MapProtocolSlot* net = MapProtocolSlot::Instance())
      net->SendNotification(type, cell, player1, player2, building, technology, unitType);
    return;
  }
  const bool alwaysShown = type != NotificationTypeEnum::UnitAttacked &&
                           type != NotificationTypeEnum::CityAttacked &&
                           type != NotificationTypeEnum::CityLost;
  // Attacks and city losses concern player2, so they are dropped unless he is this device's user.
  if (!alwaysShown && (!player2 || player2 != UserPlayer())) return;
  AddNotification({type, cell, player1, player2, building, technology, unitType});
}

void HexWorld::AddNotification(NotificationTypeEnum type, HexCell* cell, Player* player1, Player* player2,
                               int value) {
  WorldNotification n{type, cell, player1, player2};
  // The value is set separately because the list above stops at the players; the building,
  // technology and unit type keep their defaults.
  n.value = value;
  AddNotification(std::move(n));
}

void HexWorld::AddNotification(WorldNotification notification) {
  notifications.push_back(std::move(notification));
}

}  // namespace Kelvarin::Game
