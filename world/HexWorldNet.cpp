// The game scene's replay of commands received from other devices.
#include <memory>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include "ai/CombatSystem.h"
#include "ai/Offers.h"
#include "codec/Base64.h"
#include "model/rules/Records.h"
#include "model/RecordRead.h"
#include "model/cities/City.h"
#include "model/cities/NetCity.h"
#include "model/cities/Spy.h"
#include "model/cities/TradeRoute.h"
#include "model/combat/CombatInfo.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/ViewRefresh.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/units/NetUnit.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "world/NetReplay.h"
#include "world/Orders.h"
#include "world/TurnProtocolSlots.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/SpaceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::NetReplay {

namespace {

// Gives a plain pointer that owns nothing and is null while no party exists. Routines here ask for
// it again after a wait instead of keeping it across one.
Party* CurrentParty() { return Global::party.get(); }

// The creator is tested first, because a missing creator and a missing user player are both null
// and would otherwise compare as equal.
bool IsCreatorDevice(const Party& party) { return party.creator && party.creator == party.userPlayer; }

Player* UserPlayer() {
  const Party* party = CurrentParty();
  return party ? party->userPlayer.get() : nullptr;
}

// Returns the first object with this id, or null for an empty list or an unknown id. Handles whose
// object is gone are skipped. The return type comes from the element's Get(), which is not
// evaluated, so naming front() is harmless on an empty list.
template <class List>
auto FindById(const List& list, int id) -> decltype(list.front().Get()) {
  for (const auto& h : list)
    if (auto* o = h.Get(); o && o->id == id) return o;
  return nullptr;
}

Unit* FindUnit(const Player& owner, int id) { return FindById(owner.units, id); }
City* FindCity(const Player& owner, int id) { return FindById(owner.cities, id); }

// Spies are held by ordinary smart pointers, not by handles with a Get(), so FindById cannot be
// used on them.
Spy* FindSpy(const Player& owner, int id) {
  for (const auto& s : owner.spies)
    if (s && s->id == id) return s.get();
  return nullptr;
}

Hex::HexCell* CellAt(int x, int z) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  return grid ? grid->GetCell(x, z) : nullptr;
}

bool CombatRunning() { return Busy().fighting; }

// Suspends until Busy().fighting is clear. Units, cities, players and the world may all change
// during the wait, so callers hold handles or weak pointers, or look things up again afterwards.
Engine::Routine WaitForCombat() {
  auto over = [] { return !CombatRunning(); };
  co_await Engine::Until(over);
}

// A move, fight or boarding is shown only where the user sees the cell on screen.
bool Fast(const Hex::HexCell* cell) {
  const Player* user = UserPlayer();
  HexWorld* world = HexWorld::Instance();
  // With no cell, no user or no world there is nobody to show anything to, so the action counts as
  // fast.
  if (!cell || !user || !world) return true;
  const auto i = static_cast<std::size_t>(cell->index);
  // The index is checked against the size before the read; a cell beyond the end of the visibility
  // list counts as unseen.
  const bool seen = i < user->visibility.size() && user->visibility[i];
  return !(seen && world->IsCellVisibleOnScreen(*cell));
}

// Reads a path as x and z numbers separated by semicolons: "3;4;5;6" becomes the numbers 3, 4, 5,
// 6 and then the cells (3, 4) and (5, 6), in that order.
std::vector<Hex::HexCell*> PathCells(std::string_view text) {
  std::vector<Hex::HexCell*> cells;
  std::vector<int> numbers;
  std::size_t start = 0;
  // Equality is let through on purpose: after a closing semicolon, as in "3;4;", start equals the
  // size, the item read there is empty, and the path is refused. An empty text is refused in the
  // same way.
  while (start <= text.size()) {
    // For the last item find returns npos, which min cuts down to the text size. Start then
    // becomes size + 1 and the loop ends.
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view item = text.substr(start, end - start);
    int n = 0;
    const auto [last, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
    // The whole item must be a number. "3x" parses as 3 but stops before its end, so it is
    // refused; so is a number too large for an int.
    if (item.empty() || ec != std::errc() || last != item.data() + item.size())
      throw Codec::JsonError("JSON: path expected", Codec::JsonError::npos);
    numbers.push_back(n);
    start = end + 1;
  }
  if (numbers.size() % 2 != 0) throw Codec::JsonError("JSON: odd path", Codec::JsonError::npos);
  // Coordinates for which no cell is found are left out without an error, so the result can be
  // shorter than the path received, or empty.
  for (std::size_t i = 0; i < numbers.size(); i += 2)
    if (Hex::HexCell* c = CellAt(numbers[i], numbers[i + 1])) cells.push_back(c);
  return cells;
}

// Record readers take the grid by reference, so a missing map has to be an error here, where
// CellAt can simply return null.
const Hex::HexGrid& Grid() {
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid) throw Codec::JsonError("JSON: no map to read the record against", Codec::JsonError::npos);
  return *grid;
}

// The throwing counterpart of CurrentParty, for record readers that need a reference.
const Party& PartyOrThrow() {
  const Party* party = CurrentParty();
  if (!party) throw Codec::JsonError("JSON: no party to read the record against", Codec::JsonError::npos);
  return *party;
}

TurnProtocolSlot* Net() { return TurnProtocolSlot::Instance(); }

}  // namespace

// In a Lan party the device id alone decides and the number is ignored; in other modes the number
// alone decides. The pointer belongs to the party, so it must not be trusted after a wait without
// a new check.
Player* FindPlayer(int id, std::string_view deviceId) {
  const Party* party = CurrentParty();
  if (!party) return nullptr;
  const bool byDevice = party->mode == PartyModeEnum::Lan;
  for (const auto& p : party->players)
    if (p && (byDevice ? p->deviceId == deviceId : p->id == id)) return p.get();
  return nullptr;
}

// Tells whether this device plays the player itself, so that a command about him is an echo of
// what was already done here. An AI player's move, for instance, is an echo on the creator's
// device but news on the others. Null gives false, so callers must test for a missing player
// separately.
bool OriginatedHere(const Player* player) {
  const Party* party = CurrentParty();
  if (!player || !party) return false;
  if (player == party->userPlayer.get()) return true;
  // Players who are not human are played by the creator's device alone, so they count as local
  // there and as remote elsewhere.
  return player->control != PlayerControlEnum::Human && IsCreatorDevice(*party);
}

// Every part a replay relies on must be there: a started world that is no longer generating, its
// grid and a party.
bool SceneReady() {
  const HexWorld* world = HexWorld::Instance();
  return world && world->isStarted && !world->isGenerating && Hex::HexGrid::Instance() && CurrentParty();
}

// Runs one command in three steps: wait for a usable scene, build the replay with make, then let
// the world run it and wait for its end. If wanted is empty, the command can't be given up and
// waits for the scene alone.
Engine::Routine Replay(std::function<Engine::Routine()> make, std::function<void()> malformed,
                       std::function<bool()> wanted) {
  // A command of a game that was left would otherwise wait for a world that never
  // comes, and hold up everything queued behind it.
  auto left = [wanted] { return wanted && !wanted(); };
  // The wait ends for either of two reasons, which is why left() is asked again right after it.
  auto ready = [left] { return left() || SceneReady(); };
  co_await Engine::Until(ready);
  HexWorld* world = HexWorld::Instance();
  if (left() || !world) co_return;
  // The optional lets the routine be built inside the try block and still be used after it.
  std::optional<Engine::Routine> replay;
  try {
    // The handler covers make() alone. A replay that reads its record before handing back its
    // routine, as CombatEngaged does, fails here, before anything has been played.
    replay.emplace(make());
  } catch (const Codec::CodecError&) {
    if (malformed) malformed();
    co_return;
  }
  // The queue outlives scenes; what the replay plays on does not. Run by the world, the
  // replay stops when the world goes, instead of resuming on it afterwards.
  const Engine::RoutineHandle running = world->StartRoutine(std::move(*replay), "replay");
  co_await running;
}

// ---- units ----

Engine::Routine UnitMoved(int playerId, std::string deviceId, int unitId, std::string path) {
  // The owner, origin and empty path are checked before PathCells, which would throw on an empty
  // text.
  Player* player = FindPlayer(playerId, deviceId);
  if (!player || OriginatedHere(player) || path.empty()) co_return;
  // A handle and not a pointer, because the unit may be destroyed in the fight that is waited for.
  // It is tested again after each wait.
  Engine::Handle<Unit> unit(FindUnit(*player, unitId));
  if (!unit) co_return;
  // Read before the wait, so that a malformed path is refused before the unit has moved at all.
  std::vector<Hex::HexCell*> cells = PathCells(path);
  co_await WaitForCombat();
  Unit* u = unit.Get();
  if (!u || cells.empty()) co_return;
  // Whether the move is shown is judged by the cell the unit stands on now, after the fight, and
  // not by where it was when the command came.
  u->Move(std::move(cells), Fast(u->Location()), true);
  // A unit destroyed on its way also ends the wait; otherwise the replay would never finish.
  auto arrived = [unit] { return !unit || !unit->isMoving; };
  co_await Engine::Until(arrived);
}

// Builds the unit in two steps: the world places it with its type, cell, owner and id, then the
// record fills in the rest.
void UnitCreated(const Codec::JsonValue& record) {
  const NetUnit r = NetUnit::FromJson(record, Grid(), PartyOrThrow());
  HexWorld* world = HexWorld::Instance();
  if (!world || !r.player || !r.location || !r.type || OriginatedHere(r.player)) return;
  if (FindUnit(*r.player, r.id)) return;  // a second copy of the same unit changes nothing
  // The sender's id is passed on, since later commands name the unit by that id and FindUnit must
  // find it here.
  Unit* unit = world->PlaceUnit(*r.type, r.location->xPos, r.location->zPos, *r.player, r.id, true);
  if (unit) unit->UpdateFromNet(r);
}

// The party's hold on a player, so that a wait can tell whether the player left meanwhile.
std::weak_ptr<Player> HeldPlayer(const Player* player) {
  if (const Party* party = CurrentParty())
    for (const auto& p : party->players)
      if (p.get() == player) return p;
  // A player no longer in the party gives an empty weak pointer, whose lock() is null, so callers
  // need no separate case.
  return {};
}

// Unlike a move, a deletion is not skipped for players of this device. Where the unit is already
// gone, the lookup finds nothing and the command has no effect.
Engine::Routine UnitDeleted(int unitId, int playerId, std::string deviceId) {
  Player* player = FindPlayer(playerId, deviceId);
  if (!player) co_return;
  const std::weak_ptr<Player> owner = HeldPlayer(player);
  co_await WaitForCombat();
  // The shared pointer keeps the player alive to the end of the routine, even if the party drops
  // him meanwhile.
  const std::shared_ptr<Player> p = owner.lock();
  HexWorld* world = HexWorld::Instance();
  if (!p || !world) co_return;
  // The unit is looked up only now, so one that died in the fight is simply not found and is not
  // destroyed twice.
  if (Unit* u = FindUnit(*p, unitId)) world->DestroyUnit(*u, true);
}

// An update does not create: a unit that is not known here is ignored.
void UnitUpdated(const Codec::JsonValue& record) {
  const NetUnit r = NetUnit::FromJson(record, Grid(), PartyOrThrow());
  if (!r.player || OriginatedHere(r.player)) return;
  if (Unit* u = FindUnit(*r.player, r.id)) u->UpdateFromNet(r);
}

Engine::Routine UnitUpgraded(int playerId, std::string deviceId, int unitId, UnitTypeEnum type) {
  Player* player = FindPlayer(playerId, deviceId);
  const GameData* rules = GameData::instance.get();
  // The type is resolved before the wait, so an upgrade to a type the rules do not know is dropped
  // at once.
  const UnitType* toType = rules ? rules->GetUnitType(type) : nullptr;
  if (!player || !toType || OriginatedHere(player)) co_return;
  Engine::Handle<Unit> unit(FindUnit(*player, unitId));
  if (!unit) co_return;
  co_await WaitForCombat();
  HexWorld* world = HexWorld::Instance();
  if (Unit* u = unit.Get(); u && world) world->UpgradeUnit(*u, *toType, true);
}

// Unit and carrier are both looked up among the same player's units, and both must still exist
// once the fight is over.
Engine::Routine UnitEmbarked(int playerId, std::string deviceId, int unitId, int carrierId) {
  Player* player = FindPlayer(playerId, deviceId);
  if (!player || OriginatedHere(player)) co_return;
  Engine::Handle<Unit> unit(FindUnit(*player, unitId));
  Engine::Handle<Unit> carrier(FindUnit(*player, carrierId));
  if (!unit || !carrier) co_return;
  co_await WaitForCombat();
  CombatSystem* combat = CombatSystem::Instance();
  if (!combat || !unit || !carrier) co_return;
  // Visibility is judged at the carrier's cell, where the boarding ends.
  combat->EmbarkUnit(*unit, *carrier, Fast(carrier->Location()), true);
  // A second wait, so that the replay does not end while boarding keeps the fighting flag set and
  // the next command does not start over it.
  co_await WaitForCombat();
}

// Mirrors UnitEmbarked with a target cell in place of the carrier; that cell also decides whether
// the landing is shown.
Engine::Routine UnitDisembarked(int playerId, std::string deviceId, int unitId, int x, int z) {
  Player* player = FindPlayer(playerId, deviceId);
  if (!player || OriginatedHere(player)) co_return;
  Engine::Handle<Unit> unit(FindUnit(*player, unitId));
  Hex::HexCell* cell = CellAt(x, z);
  if (!unit || !cell) co_return;
  co_await WaitForCombat();
  CombatSystem* combat = CombatSystem::Instance();
  if (!combat || !unit) co_return;
  combat->DisembarkUnit(*unit, *cell, Fast(cell), true);
  co_await WaitForCombat();
}

// ---- cities ----

void CityCreated(const Codec::JsonValue& record) {
  const NetCity r = NetCity::FromJson(record, Grid());
  HexWorld* world = HexWorld::Instance();
  Player* owner = FindPlayer(r.playerId, r.playerDeviceId);
  // A city already known by this id is left as it is, so a repeated command neither places a
  // second one nor resets the first.
  if (!world || !owner || !r.location || OriginatedHere(owner) || FindCity(*owner, r.id)) return;
  const int x = r.location->xPos, z = r.location->zPos;
  // Only a city on land is given territory, worked cells and the manage setting; a floating one is
  // placed without them.
  City* city = r.isFloating ? world->PlaceFloatingCity(*owner, r.size, r.cityName, x, z, r.id, true)
                            : world->PlaceCity(*owner, r.size, r.cityName, x, z, r.id, &r.territory,
                                               &r.workingTerritory, r.manage, true);
  if (!city) return;
  const GameData* rules = GameData::instance.get();
  // Building types the rules do not know are skipped, and without rules the list stays as
  // placement left it. The other values are still taken over.
  if (rules)
    for (BuildingTypeEnum b : r.buildings)
      if (const BuildingType* type = rules->GetBuildingType(b)) city->buildings.push_back(type);
  // From here on the received state is written over whatever placement has set, so these lines
  // must stay after it.
  city->isCapital = r.isCapital;
  city->nbCityExpansions = r.nbCityExpansions;
  city->constructionType = r.constructionType;
  // None means nothing is being built, and the field then keeps the value placement gave it. The
  // same holds for the building below.
  if (rules && r.unitInConstruction != UnitTypeEnum::None)
    city->unitInConstruction = rules->GetUnitType(r.unitInConstruction);
  if (rules && r.buildingInConstruction != BuildingTypeEnum::None)
    city->buildingInConstruction = rules->GetBuildingType(r.buildingInConstruction);
  city->totalProduction = r.totalProduction;
  city->totalFood = r.totalFood;
  city->totalCulture = r.totalCulture;
  city->SetMaxHP(r.maxHP);
  city->SetCurrentHP(r.currentHP);
  city->SetDefense(r.defense);
  city->spyDefense = r.spyDefense;
  // Its outline at once, as a city founded here gets it.
  world->NewTerritory(*city);
}

// Works like UnitDeleted: no check of origin, the owner held weakly during the wait, and the city
// looked up only afterwards, so a city already gone is no error.
Engine::Routine CityDeleted(int cityId, int playerId, std::string deviceId) {
  Player* player = FindPlayer(playerId, deviceId);
  if (!player) co_return;
  const std::weak_ptr<Player> owner = HeldPlayer(player);
  co_await WaitForCombat();
  const std::shared_ptr<Player> p = owner.lock();
  HexWorld* world = HexWorld::Instance();
  if (!p || !world) co_return;
  if (City* c = FindCity(*p, cityId)) world->DestroyCity(*c, true);
}

// Applied at once, without waiting for a fight. Echoes and unknown cities are ignored.
void CityUpdated(const Codec::JsonValue& record) {
  const NetCity r = NetCity::FromJson(record, Grid());
  Player* owner = FindPlayer(r.playerId, r.playerDeviceId);
  if (!owner || OriginatedHere(owner)) return;
  if (City* c = FindCity(*owner, r.id)) c->UpdateFromNet(r);
}

// Needs no check of origin: where the change has already been made, the city is no longer found
// under the old owner, or already belongs to the new one, and the routine ends.
Engine::Routine CityOwnerChanged(int cityId, int ownerId, std::string ownerDeviceId, int newOwnerId,
                                 std::string newOwnerDeviceId) {
  Player* owner = FindPlayer(ownerId, ownerDeviceId);
  // This plain pointer is kept across the wait. Afterwards it is only compared with a fresh
  // lookup, and it is used only if the two agree.
  Player* newOwner = FindPlayer(newOwnerId, newOwnerDeviceId);
  if (!owner || !newOwner) co_return;
  Engine::Handle<City> city(FindCity(*owner, cityId));
  if (!city || city->player == newOwner) co_return;
  co_await WaitForCombat();
  // The new owner may have left the party while the fight played.
  if (City* c = city.Get(); c && c->player != newOwner && FindPlayer(newOwnerId, newOwnerDeviceId) == newOwner)
    c->SetOwner(*newOwner, true);
}

Engine::Routine CityMoved(int playerId, std::string deviceId, int cityId, int x, int z) {
  Player* player = FindPlayer(playerId, deviceId);
  Hex::HexCell* cell = CellAt(x, z);
  if (!player || !cell || OriginatedHere(player)) co_return;
  Engine::Handle<City> city(FindCity(*player, cityId));
  if (!city) co_return;
  // One wait covers both a running fight and an earlier move of the same city, so the new move
  // starts from a city at rest.
  auto settled = [city] { return !CombatRunning() && (!city || !city->isMoving); };
  co_await Engine::Until(settled);
  City* c = city.Get();
  if (!c) co_return;
  c->MoveToHex(*cell, 1.0f, true);
  auto arrived = [city] { return !city || !city->isMoving; };
  co_await Engine::Until(arrived);
  HexWorld* world = HexWorld::Instance();
  const Player* user = UserPlayer();
  // Done after the arrival, and only if the user can see the target cell. The city is tested once
  // more because it may have been destroyed on the way.
  if (world && city && user && !Fast(cell)) world->MoveToObject(city->GetObject());
}

// ---- players, cells, fights ----

void PlayerUpdated(const Codec::JsonValue& record) {
  const std::shared_ptr<Player> received = Player::FromJson(record);
  if (!received) return;
  const Party* party = CurrentParty();
  if (!party) return;
  Player* local = nullptr;
  // Here both the id and the device id must match, whatever the mode of the party; FindPlayer uses
  // just one of them.
  for (const auto& p : party->players)
    if (p && p->id == received->id && p->deviceId == received->deviceId) {
      local = p.get();
      break;
    }
  // This device's own players are the truth here: the echo would only bring back an
  // older copy of what the turn has changed since.
  if (!local || OriginatedHere(local)) return;
  local->UpdateFromNet(*received);
}

// Brings a cell to the received state. None does not mean the same for each value: for the biome
// and the urban improvement it means no change, for the terrain improvement and the resource it
// means removal.
void CellUpdated(int x, int z, TerrainImprovementTypeEnum improvement, UrbanImprovementTypeEnum urban,
                 Hex::HexBiomeEnum biome, ResourceTypeEnum resource) {
  Hex::HexCell* cell = CellAt(x, z);
  HexWorld* world = HexWorld::Instance();
  const GameData* rules = GameData::instance.get();
  if (!cell || !world) return;
  // Comes before the present improvement is read below, so that a change made by the terraforming
  // is taken into account.
  if (biome != Hex::HexBiomeEnum::None && biome != cell->biome) world->TerraformCell(*cell, biome, true);
  const TerrainImprovementTypeEnum had =
      cell->improvementType ? cell->improvementType->type : TerrainImprovementTypeEnum::None;
  // Equal values are skipped, so a repeated command does not place the same improvement again. If
  // the cell has one and None arrives, it is removed; if another type arrives, that one is placed.
  if (improvement != had) {
    if (improvement == TerrainImprovementTypeEnum::None) {
      world->RemoveImprovement(*cell);
    } else if (const TerrainImprovementType* t = rules ? rules->GetTerrainImprovementType(improvement) : nullptr) {
      world->PlaceImprovement(*cell, *t, true);
    }
  }
  // Not compared with what stands on the cell, so the urban improvement is placed each time one is
  // named.
  if (urban != UrbanImprovementTypeEnum::None)
    if (const UrbanImprovementType* u = rules ? rules->GetUrbanImprovementType(urban) : nullptr)
      world->PlaceUrban(*cell, u, true);
  // Resources are only taken away here. A received resource other than None changes nothing.
  if (resource == ResourceTypeEnum::None && cell->GetResourceTypeForAdmin()) {
    cell->SetResourceType(nullptr);
    if (Engine::Object* res = cell->resourceObj.Get()) res->Destroy();
    // The handle is cleared as well, so the cell no longer refers to the destroyed object.
    cell->resourceObj.Reset();
  }
}

namespace {

// Plays a fight whose result is already known. The result is taken by value so that it stays with
// the routine through the wait; the handles show whether the fighters survived it.
Engine::Routine PlayCombat(Engine::Handle<Unit> attacker, Engine::Handle<Unit> target, Engine::Handle<City> city,
                           CombatInfo result) {
  co_await WaitForCombat();
  CombatSystem* combat = CombatSystem::Instance();
  HexWorld* world = HexWorld::Instance();
  if (!combat || !world || !attacker) co_return;
  const Player* user = UserPlayer();
  // A unit comes before a city: the city is attacked only when there is no living target unit.
  if (Unit* t = target.Get()) {
    const bool mine = t->player && t->player == user;
    if (mine) world->MoveToObject(t->MainObject());
    // An attack on the user's own unit is played in full even if its cell is off the screen. For
    // other targets Fast decides, and the city branch follows the same rule.
    combat->AttackFromNet(*attacker, *t, mine ? false : Fast(t->Location()), std::move(result));
  } else if (City* c = city.Get()) {
    const bool mine = c->player && c->player == user;
    if (mine) world->MoveToObject(c->GetObject());
    combat->AttackFromNet(*attacker, *c, mine ? false : Fast(c->location.Get()), std::move(result));
  } else {
    co_return;
  }
  // Keeps the replay open until the fight is over, so that what follows finds its outcome in
  // place.
  co_await WaitForCombat();
}

// Waits on both sides of the fight, as PlayCombat does, but picks no fighters itself: the info is
// handed over whole.
Engine::Routine PlaySpaceCombat(SpaceCombatInfo info) {
  co_await WaitForCombat();
  if (CombatSystem* combat = CombatSystem::Instance()) combat->SpaceAttackFromNet(std::move(info));
  co_await WaitForCombat();
}

// CombatEngaged is a plain function and must return a routine even when there is nothing to play.
// This one ends at once.
Engine::Routine Nothing() { co_return; }

}  // namespace

// Deliberately not a coroutine: the info comes by reference and is read in full before the
// function returns, so the record need not outlive the call, and a malformed one throws straight
// to the caller.
Engine::Routine CombatEngaged(int fromUnitId, int fromPlayerId, std::string fromDeviceId, int toUnitId,
                              int toCityId, int toPlayerId, std::string toDeviceId, const Codec::JsonValue& info) {
  CombatInfo result = CombatInfo::FromJson(info, PartyOrThrow());
  Player* from = FindPlayer(fromPlayerId, fromDeviceId);
  Player* to = FindPlayer(toPlayerId, toDeviceId);
  // The attacker's device has fought already; its echo is not fought again.
  if (!from || !to || OriginatedHere(from)) return Nothing();
  Engine::Handle<Unit> attacker(FindUnit(*from, fromUnitId));
  // An id of 0 means that no unit was named, and likewise for the city below. At least one of the
  // two must be found, together with the attacker.
  Engine::Handle<Unit> target(toUnitId != 0 ? FindUnit(*to, toUnitId) : nullptr);
  Engine::Handle<City> city(toCityId != 0 ? FindCity(*to, toCityId) : nullptr);
  if (!attacker || (!target && !city)) return Nothing();
  return PlayCombat(attacker, target, city, std::move(result));
}

// Also a plain function, so the record is read before the returned routine first waits.
Engine::Routine SpaceCombatEngaged(const Codec::JsonValue& record) {
  return PlaySpaceCombat(SpaceCombatInfo::FromJson(record, Grid()));
}

// ---- the turn ----

Engine::Routine EndOfTurn(int playerId, std::string deviceId) {
  // Party, world and player are all fetched after this wait, so none of them can be out of date.
  co_await WaitForCombat();
  Party* party = CurrentParty();
  HexWorld* world = HexWorld::Instance();
  Player* player = FindPlayer(playerId, deviceId);
  if (!party || !world || !player) co_return;
  // The party stores the turn's owner as a shared pointer, so the one from its own list is taken.
  // It can't be null, as FindPlayer searched the same list.
  std::shared_ptr<Player> shared;
  for (const auto& p : party->players)
    if (p.get() == player) shared = p;
  party->playerTurn = shared;
  // The same rule as OriginatedHere: the turn is run by the device that plays this player. For an
  // AI's turn that is the creator's device, while the others just change the leader's picture
  // below.
  if (shared == party->userPlayer ||
      (shared->control != PlayerControlEnum::Human && IsCreatorDevice(*party))) {
    // Played to its end before the next command: what the turn sends goes out in order.
    co_await world->EndOfTurn_Player(shared);
    co_return;
  }
  // Barbarians and players without a civilization get an empty image name, and the civilization is
  // not read for them.
  if (UIEndOfTurn* button = world->uiEndOfTurn.Get())
    button->imgLeader = shared->control == PlayerControlEnum::Barbarian || !shared->civilization
                            ? std::string()
                            : shared->civilization->iconFile;
}

void CivilizationEliminated(int fromId, std::string fromDeviceId, int eliminatedId,
                            std::string eliminatedDeviceId) {
  Player* from = FindPlayer(fromId, fromDeviceId);
  Player* eliminated = FindPlayer(eliminatedId, eliminatedDeviceId);
  HexWorld* world = HexWorld::Instance();
  // The sender must still be in the party although he is not used further; otherwise the command
  // is dropped.
  if (!from || !eliminated || !world) return;
  world->RemovePlayer(*eliminated);
}

// Turns an unknown relation into a known one and, on the device of either party to the meeting,
// adds the other player to the list. Other devices update the relation only.
void CivilizationMet(int fromId, std::string fromDeviceId, int withId, std::string withDeviceId) {
  Player* from = FindPlayer(fromId, fromDeviceId);
  Player* with = FindPlayer(withId, withDeviceId);
  if (!from || !with) return;
  const std::shared_ptr<Diplomacy> d = from->GetDiplomacy(*with);
  const GameData* rules = GameData::instance.get();
  // Only Unknown is replaced, so a late or repeated meeting does not wipe out a war or an alliance
  // already in force.
  if (d && d->Type() == DiplomacyTypeEnum::Unknown && rules)
    if (const DiplomacyType* none = rules->GetDiplomacyType(DiplomacyTypeEnum::None)) d->diplomacy = none;
  HexWorld* world = HexWorld::Instance();
  const Player* user = UserPlayer();
  if (!world) return;
  if (from == user) world->AddPlayerToList(*with);
  else if (with == user) world->AddPlayerToList(*from);
}

// Decides on each device whether its user is to see the event. The roles of the two players depend
// on the type, so each group of cases tests them differently.
void NotificationReceived(NotificationTypeEnum type, std::optional<std::pair<int, int>> at,
                          NotificationPlayer player1, std::optional<NotificationPlayer> player2,
                          BuildingTypeEnum building, TechnologyTypeEnum technology, UnitTypeEnum unitType) {
  HexWorld* world = HexWorld::Instance();
  const Player* user = UserPlayer();
  if (!world) return;
  Hex::HexCell* cell = at ? CellAt(at->first, at->second) : nullptr;
  Player* p1 = FindPlayer(player1.id, player1.deviceId);
  Player* p2 = player2 ? FindPlayer(player2->id, player2->deviceId) : nullptr;
  bool shown = false;
  switch (type) {
    case NotificationTypeEnum::None:
      break;
    case NotificationTypeEnum::WonderBuilt:
      // Shown to everyone but the first player.
      shown = p1 != user;
      break;
    case NotificationTypeEnum::UnitAttacked:
    case NotificationTypeEnum::CityAttacked:
    case NotificationTypeEnum::CityLost:
      // Shown to the second player alone. The user is tested first, because a missing second
      // player and a missing user would otherwise compare as equal.
      shown = user && p2 == user;
      break;
    case NotificationTypeEnum::Ally:
    case NotificationTypeEnum::War:
      // Shown to all except the second player, and also when no second player is found.
      shown = p2 != user;
      break;
    case NotificationTypeEnum::SpyArrested:
    case NotificationTypeEnum::SpySabotage:
    case NotificationTypeEnum::SpyStealTech:
    case NotificationTypeEnum::SpyCivilDisorder:
    case NotificationTypeEnum::SpyCorruption:
    case NotificationTypeEnum::SpyFailedAction: {
      // The owner of the city on the cell is told as well, even if he is neither of the two
      // players named.
      const City* city = cell ? cell->city.Get() : nullptr;
      shown = user && (p1 == user || p2 == user || (city && city->player == user));
      break;
    }
    case NotificationTypeEnum::SpySurveillance:
      // Narrower than the other spy cases: neither the second player nor the city's owner sees it.
      shown = user && p1 == user;
      break;
    // A type without a rule of its own is shown to everybody, so a new type that should stay
    // private needs its own case above.
    default:
      shown = true;
      break;
  }
  if (!shown) return;
  world->AddNotification({type, cell, p1, p2, building, technology, unitType});
}

// ---- offers ----

namespace {

// The target a proposition's record names among the players who have left the party
// (the record's reader finds only those still in it).
std::shared_ptr<Player> TargetWhoLeft(const Codec::JsonValue& record) {
  // Picks the two target fields out of the record and searches removedPlayers. A field that is
  // missing leaves 0 or an empty text.
  const Party* party = CurrentParty();
  if (!party) return nullptr;
  int id = 0;
  std::string device;
  detail::ForEachProperty(record, [&](const std::string& key, const Codec::JsonValue& v) {
    if (key == "toPlayerId") id = detail::IdIn(v, key);
    else if (key == "toPlayerDeviceId" && v.IsString()) device = v.AsString();
  });
  // The same choice of key as in FindPlayer, so a player is recognised alike before and after
  // leaving.
  const bool byDevice = party->mode == PartyModeEnum::Lan;
  for (const auto& p : party->removedPlayers)
    if (p && (byDevice ? p->deviceId == device : p->id == id)) return p;
  return nullptr;
}

}  // namespace

// Every device gets the offer but at most one path applies on each: the target's own device shows
// it, and the creator's device answers for an AI or for a player who has left. For any other
// target nothing more happens here.
void DiplomacyOfferReceived(const Codec::JsonValue& record) {
  const std::shared_ptr<DiplomacyProposition> prop = DiplomacyProposition::FromJson(record, PartyOrThrow());
  // Cleared before the checks below, so the flag does not stay set when the offer turns out to be
  // unusable.
  if (TurnProtocolSlot* net = Net()) net->SetDiplomacySent(false);
  const Party* party = CurrentParty();
  HexWorld* world = HexWorld::Instance();
  if (!prop || !party || !world) return;
  if (!prop->toPlayer) {
    // Nobody is left to answer an offer to a player who has gone: the creator's device
    // refuses it for him, so that the offerer is not kept waiting.
    prop->toPlayer = TargetWhoLeft(record);
    // The creator alone refuses, so the offerer gets one answer and not one from each device. The
    // target is filled in first so that the result can name him.
    if (!prop->toPlayer || !IsCreatorDevice(*party)) return;
    prop->isAccepted = false;
    if (TurnProtocolSlot* net = Net()) net->SendDiplomacyResult(*prop);
    return;
  }
  if (prop->toPlayer == party->userPlayer) {
    world->ShowDiplomacy(prop);
  } else if (prop->toPlayer->control == PlayerControlEnum::AI && IsCreatorDevice(*party)) {
    // The AI leaves its decision in the proposition itself, and that same object is then sent as
    // the result.
    AI::ReceiveDiplomacyProposition(*prop->toPlayer, *prop);
    if (TurnProtocolSlot* net = Net()) net->SendDiplomacyResult(*prop);
  }
}

void DiplomacyResultReceived(const Codec::JsonValue& record) {
  const std::shared_ptr<DiplomacyProposition> prop = DiplomacyProposition::FromJson(record, PartyOrThrow());
  const Party* party = CurrentParty();
  HexWorld* world = HexWorld::Instance();
  if (prop && !prop->toPlayer) prop->toPlayer = TargetWhoLeft(record);
  // The answer is optional: here the test is whether there is one at all, and its value is read
  // only further down. A result without an answer is dropped.
  if (!prop || !prop->isAccepted || !party || !world || !prop->fromPlayer || !prop->toPlayer) return;
  const bool targetLeft = std::find(party->removedPlayers.begin(), party->removedPlayers.end(), prop->toPlayer) !=
                          party->removedPlayers.end();
  if (targetLeft) {
    // Refused for a player who has gone; there is nothing to apply.
  } else if (*prop->isAccepted) {
    world->AcceptDiplomacyProposition(*prop);
  } else if (const std::shared_ptr<Diplomacy> d = prop->fromPlayer->GetDiplomacy(*prop->toPlayer)) {
    // A refusal costs one point of the offerer's affinity towards the target, from 5 to 4 for
    // instance.
    --d->affinity;
  }
  // The offering side closes the exchange: a user is shown the answer, while for an AI the
  // creator's device sends the end.
  if (prop->fromPlayer == party->userPlayer) {
    world->ShowDiplomacy(prop);
  } else if (prop->fromPlayer->control == PlayerControlEnum::AI && IsCreatorDevice(*party)) {
    if (TurnProtocolSlot* net = Net()) net->SendDiplomacyEnd();
  }
}

void DiplomacyEndReceived() {
  if (TurnProtocolSlot* net = Net()) {
    net->SetDiplomacyEnded(true);
    net->SetDiplomacySent(false);
  }
}

// The creator's device alone answers. An AI owner is asked, an owner no longer in the party is
// refused, and another human's offer is left alone.
void TradeOfferReceived(const Codec::JsonValue& record) {
  const std::shared_ptr<TradeRoute> route = TradeRoute::FromJson(record);
  const Party* party = CurrentParty();
  if (!route || !party) return;
  const City* target = route->withCity.city.Get();
  const Player* owner = target ? target->player : nullptr;
  if (!owner || !IsCreatorDevice(*party)) return;
  // Ownership of a city can still point to a player who has left, so membership is checked by
  // comparing pointers with the current list.
  const bool inParty = std::any_of(party->players.begin(), party->players.end(),
                                   [&](const auto& p) { return p.get() == owner; });
  // The user's own offers are answered in the trade window when it comes.
  if (owner == party->userPlayer.get() && inParty) return;
  if (owner->control == PlayerControlEnum::AI || !inParty) {
    // The order matters: for an owner who has left, the AI is not asked and the answer is false.
    const bool accepted = inParty && AI::ReceiveTradeRouteOffer(*owner, *route);
    if (TurnProtocolSlot* net = Net()) net->SendTradeResult(*route, accepted);
  }
}

void TradeResultReceived(const Codec::JsonValue& record, bool accepted) {
  const std::shared_ptr<TradeRoute> route = TradeRoute::FromJson(record);
  HexWorld* world = HexWorld::Instance();
  if (!route || !world) return;
  // Even an accepted route is added only if both of its cities are found here.
  if (accepted && route->fromCity.city && route->withCity.city) world->AddTradeRoute(route);
  const Unit* carrier = route->unit.Get();
  // The message and the timer concern only the user whose unit carries the trade; the route above
  // is added on every device that gets the result.
  if (carrier && carrier->player && carrier->player == UserPlayer()) {
    world->Boxes().ShowMessage(Utils::TranslationManager::GetTranslationOrKey("Trade"),
                               Utils::TranslationManager::GetTranslationOrKey(accepted ? "Accepted" : "Rejected"), 3);
    if (UIEndOfTurn* button = world->uiEndOfTurn.Get()) button->StartTimer();
  }
}

// ---- spies ----

void SpyCreated(const Codec::JsonValue* record) {
  // A missing record is ignored quietly, while an unreadable one throws from the reader below.
  if (!record) return;
  const std::shared_ptr<Spy> r = Spy::FromJson(*record, PartyOrThrow());
  HexWorld* world = HexWorld::Instance();
  // The list is searched for the id as well, so a repeated command does not place the same spy
  // twice.
  if (!r || !r->player || !r->city || !world || OriginatedHere(r->player) || FindSpy(*r->player, r->id)) return;
  world->PlaceSpy(*r->city, *r->player, r->id, true);
}

void SpyUpdated(const Codec::JsonValue* record) {
  if (!record) return;
  const std::shared_ptr<Spy> r = Spy::FromJson(*record, PartyOrThrow());
  if (!r || !r->player || OriginatedHere(r->player)) return;
  // The record is only a source of values: the spy in the player's list is changed, and one not
  // found there is not created.
  if (Spy* s = FindSpy(*r->player, r->id)) s->UpdateFromNet(*r);
}

// Without a check of origin, as with units and cities: a spy already gone is not found and nothing
// happens.
void SpyDeleted(int spyId, int playerId, std::string deviceId) {
  Player* player = FindPlayer(playerId, deviceId);
  HexWorld* world = HexWorld::Instance();
  if (!player || !world) return;
  if (Spy* s = FindSpy(*player, spyId)) world->DestroySpy(*s, true);
}

void EndActionSpyReceived(const Codec::JsonValue* record, int value, bool discovered) {
  if (!record) return;
  const std::shared_ptr<Spy> r = Spy::FromJson(*record, PartyOrThrow());
  HexWorld* world = HexWorld::Instance();
  if (!r || !r->player || !world || OriginatedHere(r->player)) return;
  // The outcome is applied to the live spy; a copy would leave the lists untouched.
  if (Spy* s = FindSpy(*r->player, r->id)) world->EndSpyAction(*s, value, discovered, true);
}

// ---- the connection ----

void Disconnected() {
  // The world may be missing: the statuses and the panels are still dealt with, and just the box
  // is left out.
  HexWorld* world = HexWorld::Instance();
  if (Party* party = CurrentParty())
    for (const auto& p : party->players)
      if (p) p->status = PlayerStatusEnum::None;
  const std::string text =
      Utils::TranslationManager::GetTranslationOrKey("You have been disconnected, the game will restart.");
  // The box and the strip's own notice both lead out of the game: the first to close does.
  Engine::Handle<HexWorld> handle(world);
  // Both notices get their own copy of quit, so the flag is shared through a pointer. A bool
  // captured by value would exist once per copy, and closing the second notice would quit again.
  auto left = std::make_shared<bool>(false);
  auto quit = [handle, left] {
    if (*left) return;
    *left = true;
    // The handle is asked at the moment of closing, since the world may be gone by then.
    if (HexWorld* w = handle.Get()) w->QuitGame();
  };
  // A notice shown over this box later must not lose the way out.
  if (world) world->Boxes().ShowMessageBox("Error", text, 5, true, quit, false, true);
  if (NetworkPanelsSlot* panels = NetworkPanelsSlot::Instance()) {
    panels->ShowDisconnection(text, quit);
    panels->RefreshStatus();
  }
}

// The parts are joined without a space: function "Move", error "Timeout" and message "Retry" give
// "Move Error" and "Timeout.Retry".
void ErrorReceived(const std::string& function, const std::string& error, const std::string& message) {
  if (HexWorld* world = HexWorld::Instance()) world->Boxes().ShowMessage(function + " Error", error + "." + message, 5);
}

// Takes over just the statuses and the creator. Players unknown here are skipped, and nobody is
// added to or removed from the party.
void PartyInfoReceived(const Codec::JsonValue* received) {
  Party* party = CurrentParty();
  if (!received || !party) return;
  // A push that cannot be read is dropped; unlike a command it leaves the connection.
  std::shared_ptr<Party> copy;
  try {
    copy = Party::FromJson(*received);
  } catch (const Codec::CodecError&) {
    return;
  }
  if (!copy) return;
  const bool byDevice = party->mode == PartyModeEnum::Lan;
  // Finds this device's own object for a received player, by the same key as FindPlayer, but
  // returns the shared pointer.
  auto local = [&](const Player& p) -> std::shared_ptr<Player> {
    for (const auto& l : party->players)
      if (l && (byDevice ? l->deviceId == p.deviceId : l->id == p.id)) return l;
    return nullptr;
  };
  HexWorld* world = HexWorld::Instance();
  for (const auto& p : copy->players) {
    if (!p) continue;
    const std::shared_ptr<Player> l = local(*p);
    if (!l) continue;
    l->status = p->status;
    // Only a player whose status is now None needs the step below, and without a world there are
    // no shown offers to answer.
    if (l->status != PlayerStatusEnum::None || !world) continue;
    // An offer of this device to a player who has just gone is answered as refused.
    TurnProtocolSlot* net = Net();
    if (!net || !net->IsDiplomacySent()) continue;
    for (const auto& prop : world->shownPropositions)
      if (prop && prop->toPlayer == l && !prop->isAccepted) {
        // Marking the answer also keeps the next push from refusing the same offer again, because
        // the loop passes over offers that have one.
        prop->isAccepted = false;
        net->SendDiplomacyResult(*prop);
      }
  }
  // The local object is stored, not the copy's, because IsCreatorDevice compares pointers. If the
  // creator is unknown here, the party has none, and no device acts for the AI players.
  party->creator = copy->creator ? local(*copy->creator) : nullptr;
  if (NetworkPanelsSlot* panels = NetworkPanelsSlot::Instance()) panels->RefreshStatus();
}

Engine::Routine RequestSavedPartyReceived(std::function<void(const std::string& base64)> send) {
  // A save in the middle of a fight or of a turn would catch the game half-changed.
  auto quiet = [] {
    const HexWorld* w = HexWorld::Instance();
    // A missing world also ends the wait, and the check after it then leaves the routine.
    return !CombatRunning() && (!w || w->turnWorkRunning == 0);
  };
  co_await Engine::Until(quiet);
  HexWorld* world = HexWorld::Instance();
  if (!world) co_return;
  const std::string file = Global::tempFolder + "/requestsave.vdnn";
  try {
    // A failure is shown on this device and ends the routine, so send is not called.
    world->SaveParty(file);
  } catch (const std::exception& e) {
    world->Boxes().ShowMessage("", std::string("Error: ") + e.what(), 5);
    co_return;
  }
  // Binary mode keeps the bytes exactly as saved; text mode would alter line ends on some
  // platforms.
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line could be
  // read as the declaration of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Base64 turns the bytes into plain text at 4 characters for every 3 bytes, so 300 bytes become
  // 400 characters.
  if (send) send(Codec::EncodeBase64(bytes));
}

}  // namespace Kelvarin::Game::NetReplay
