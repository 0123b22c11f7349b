#include "model/hex/HexCell.h"

#include <algorithm>
#include <cstdlib>

#include "engine/BlockPool.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "model/hex/HexUnit.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {

using HexDirectionExtensions::Opposite;

namespace {

constexpr HexDirection kDirections[] = {HexDirection::NE, HexDirection::E,  HexDirection::SE,
                                        HexDirection::SW, HexDirection::W,  HexDirection::NW};

}  // namespace

namespace {

Engine::BlockPool& CellPool() {
  // Never destroyed: cells a program leaves to its end may go after static destruction.
  static Engine::BlockPool* pool = new Engine::BlockPool(sizeof(HexCell));
  return *pool;
}

}  // namespace

void* HexCell::operator new(std::size_t size) { return CellPool().Allocate(size); }

void HexCell::operator delete(void* p, std::size_t size) noexcept { CellPool().Deallocate(p, size); }

// ---- terrain ----

void HexCell::PlaceAtElevation() {
  Engine::Transform& t = GetTransform();
  Engine::Vec3 p = t.LocalPosition();
  p.y = elevation * HexMetrics::elevationStep;
  t.SetLocalPosition(p);
  if (Engine::Object* label = uiRect.Get()) {
    Engine::Vec3 l = label->GetTransform().LocalPosition();
    l.z = -elevation * HexMetrics::elevationStep;
    label->GetTransform().SetLocalPosition(l);
  }
}

void HexCell::TerrainChanged() {
  if (grid_) grid_->CellTerrainChanged(*this);
}

void HexCell::SetBiome(HexBiomeEnum value) {
  if (biome_ == value) return;
  biome_ = value;
  TerrainChanged();
}

void HexCell::SetCoast(bool value) {
  if (coast_ == value) return;
  coast_ = value;
  TerrainChanged();
}

void HexCell::SetElevation(int value) {
  if (elevation == value) return;
  elevation_ = value;
  TerrainChanged();
  PlaceAtElevation();
  ValidateRivers();
  for (HexDirection d : kDirections)
    if (roads[Slot(d)] && GetElevationDifference(d) > 1) SetRoad(d, false);
  Refresh();
}

void HexCell::SetWaterLevel(int value) {
  if (waterLevel == value) return;
  waterLevel_ = value;
  TerrainChanged();
  ValidateRivers();
  Refresh();
}

void HexCell::SetTerrainTypeIndex(int value) {
  if (terrainTypeIndex == value) return;
  terrainTypeIndex = value;
  Refresh();
}

void HexCell::SetUrbanLevel(int value) {
  if (urbanLevel == value) return;
  urbanLevel = value;
  RefreshSelfOnly();
}

void HexCell::SetFarmLevel(int value) {
  if (farmLevel == value) return;
  farmLevel = value;
  RefreshSelfOnly();
}

void HexCell::SetPlantLevel(int value) {
  if (plantLevel == value) return;
  plantLevel = value;
  RefreshSelfOnly();
}

void HexCell::SetSpecialIndex(int value) {
  if (specialIndex == value || HasRiver()) return;
  specialIndex = value;
  RemoveRoads();
  RefreshSelfOnly();
}

void HexCell::SetWalled(bool value) {
  if (walled == value) return;
  walled = value;
  Refresh();
}

void HexCell::SetUrbanType(const Game::UrbanImprovementType* value) {
  if (_urbanType == value) return;
  _urbanType = value;
  roadsEdition.fetch_add(1, std::memory_order_relaxed);
  for (HexDirection d : kDirections) {
    HexCell* n = GetNeighbor(d);
    if (n && n->_urbanType) AddRoad(d);
  }
}

// ---- rivers ----

bool HexCell::IsValidRiverDestination(const HexCell* neighbor) const {
  return neighbor && (elevation >= neighbor->elevation || waterLevel == neighbor->elevation);
}

void HexCell::ValidateRivers() {
  if (hasOutgoingRiver && !IsValidRiverDestination(GetNeighbor(outgoingRiver)))
    RemoveOutgoingRiver();
  if (hasIncomingRiver) {
    HexCell* source = GetNeighbor(incomingRiver);
    if (!source || !source->IsValidRiverDestination(this)) RemoveIncomingRiver();
  }
}

void HexCell::RemoveOutgoingRiver() {
  if (!hasOutgoingRiver) return;
  hasOutgoingRiver = false;
  RefreshSelfOnly();
  if (HexCell* n = GetNeighbor(outgoingRiver)) {
    n->hasIncomingRiver = false;
    n->RefreshSelfOnly();
  }
}

void HexCell::RemoveIncomingRiver() {
  if (!hasIncomingRiver) return;
  hasIncomingRiver = false;
  RefreshSelfOnly();
  if (HexCell* n = GetNeighbor(incomingRiver)) {
    n->hasOutgoingRiver = false;
    n->RefreshSelfOnly();
  }
}

void HexCell::RemoveRiver() {
  RemoveOutgoingRiver();
  RemoveIncomingRiver();
}

void HexCell::SetOutgoingRiver(HexDirection d) {
  if (hasOutgoingRiver && outgoingRiver == d) return;
  HexCell* n = GetNeighbor(d);
  if (!IsValidRiverDestination(n)) return;
  RemoveOutgoingRiver();
  if (hasIncomingRiver && incomingRiver == d) RemoveIncomingRiver();
  hasOutgoingRiver = true;
  outgoingRiver = d;
  specialIndex = 0;
  n->RemoveIncomingRiver();
  n->hasIncomingRiver = true;
  n->incomingRiver = Opposite(d);
  n->specialIndex = 0;
  SetRoad(d, false);
}

// ---- roads ----

bool HexCell::HasRoads() const {
  for (bool r : roads)
    if (r) return true;
  return false;
}

void HexCell::AddRoad(HexDirection d) {
  HexCell* n = GetNeighbor(d);
  if (!n || roads[Slot(d)] || HasRiverThroughEdge(d) || specialIndex > 0 ||
      n->specialIndex >= 1 || GetElevationDifference(d) > 1)
    return;
  SetRoad(d, true);
}

void HexCell::SetRoad(HexDirection d, bool state) {
  HexCell* n = GetNeighbor(d);
  if (!n) return;
  roads[Slot(d)] = state;
  n->roads[Slot(Opposite(d))] = state;
  roadsEdition.fetch_add(1, std::memory_order_relaxed);
  TerrainChanged();
  n->TerrainChanged();
  n->RefreshSelfOnly();
  RefreshSelfOnly();
}

void HexCell::RemoveRoads() {
  for (HexDirection d : kDirections)
    if (roads[Slot(d)]) SetRoad(d, false);
}

// ---- neighbours ----

void HexCell::SetNeighbor(HexDirection d, HexCell* cell) {
  neighbors[Slot(d)] = cell;
  if (cell) cell->neighbors[Slot(Opposite(d))] = this;
}

std::vector<HexCell*> HexCell::GetNeighborsNoLeftRight() const {
  std::vector<HexCell*> out;
  out.reserve(kHexDirectionCount);
  for (HexCell* n : neighbors) {
    // Only a link across the seam joins columns more than one apart.
    if (n && std::abs(n->xPos - xPos) <= 1) out.push_back(n);
  }
  return out;
}

std::optional<HexDirection> HexCell::GetDirectionTo(const HexCell* cell) const {
  if (!cell) return std::nullopt;
  for (HexDirection d : kDirections)
    if (neighbors[Slot(d)] == cell) return d;
  return std::nullopt;
}

HexEdgeType HexCell::GetEdgeType(HexDirection d) const {
  const HexCell* n = GetNeighbor(d);
  return n ? HexMetrics::GetEdgeType(elevation, n->elevation) : HexEdgeType::Flat;
}

int HexCell::GetElevationDifference(HexDirection d) const {
  const HexCell* n = GetNeighbor(d);
  return n ? std::abs(elevation - n->elevation) : 0;
}

// ---- labels ----

void HexCell::EnableHighlight(HexColor color) {
  imgHighlight = color;
  if (Engine::Object* label = uiRect.Get()) label->SetActive(true);
}

void HexCell::DisableHighlight() {
  if (Engine::Object* label = uiRect.Get()) label->SetActive(false);
}

bool HexCell::HighlightShown() const {
  Engine::Object* label = uiRect.Get();
  return label && label->ActiveSelf();
}

void HexCell::ShowIcon() {
  if (Engine::Object* icon = imgIcon.Get()) icon->SetActive(true);
}

void HexCell::HideIcon() {
  if (Engine::Object* icon = imgIcon.Get()) icon->SetActive(false);
}

// ---- what holds the cell ----

void HexCell::SetCity(Engine::Handle<Game::City> value) {
  city_ = value;
  TerrainChanged();
}

void HexCell::SetTerritory(Engine::Handle<Game::City> value) {
  territory_ = value;
  HoldersChanged();
  TerrainChanged();
}

void HexCell::AddUnit(Engine::Handle<HexUnit> unit) {
  units_.push_back(unit);
  TerrainChanged();
}

void HexCell::InsertUnit(std::size_t position, Engine::Handle<HexUnit> unit) {
  units_.insert(units_.begin() + static_cast<std::ptrdiff_t>(std::min(position, units_.size())), unit);
  TerrainChanged();
}

bool HexCell::RemoveUnit(const HexUnit* unit) {
  const auto it =
      std::find_if(units_.begin(), units_.end(), [unit](const Engine::Handle<HexUnit>& h) { return h.Get() == unit; });
  if (it == units_.end()) return false;
  units_.erase(it);
  TerrainChanged();
  return true;
}

void HexCell::RemoveUnitAt(std::size_t position) {
  if (position >= units_.size()) return;
  units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(position));
  TerrainChanged();
}

void HexCell::ClearUnits() {
  units_.clear();
  TerrainChanged();
}

void HexCell::RemoveDeadUnits() {
  std::erase_if(units_, [](const Engine::Handle<HexUnit>& h) { return !h.Get(); });
  TerrainChanged();
}

// ---- units ----

HexUnit* HexCell::GetBestDefendingUnit(const HexUnit& attacker) const {
  if (units.empty()) return nullptr;
  if (units.size() == 1) {
    HexUnit* only = units.front().Get();
    if (only && only->GetObject().ActiveInHierarchy()) return only;
  }
  HexUnit* best = nullptr;
  HexAttackEstimate bestEstimate;
  for (const auto& handle : units) {
    HexUnit* unit = handle.Get();
    if (!unit || !unit->GetObject().ActiveInHierarchy() || unit->IsCarried()) continue;
    HexAttackEstimate estimate = attacker.EstimateAttack(*unit);
    if (!best || estimate.defenderHP > bestEstimate.defenderHP ||
        (estimate.defenderHP == bestEstimate.defenderHP &&
         estimate.attackerHP > bestEstimate.attackerHP)) {
      best = unit;
      bestEstimate = estimate;
    }
  }
  return best;
}

void HexCell::ValidateUnits() {
  for (const auto& handle : units)
    if (HexUnit* unit = handle.Get()) unit->ValidateLocation();
}

void HexCell::Refresh() {
  if (!chunk) return;
  chunk->Refresh();
  for (HexCell* n : neighbors)
    if (n && n->chunk && n->chunk != chunk) n->chunk->Refresh();
  ValidateUnits();
}

void HexCell::RefreshSelfOnly() {
  if (chunk) chunk->Refresh();
  ValidateUnits();
}

// ---- the old map editor's byte record ----

void HexCell::Save(BinaryWriter& writer) const {
  auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
  writer.WriteByte(byte(terrainTypeIndex));
  writer.WriteByte(byte(elevation));
  writer.WriteByte(byte(waterLevel));
  writer.WriteByte(byte(urbanLevel));
  writer.WriteByte(byte(farmLevel));
  writer.WriteByte(byte(plantLevel));
  writer.WriteByte(byte(specialIndex));
  writer.WriteByte(walled ? 1 : 0);
  writer.WriteByte(hasIncomingRiver ? byte(128 + static_cast<int>(incomingRiver)) : 0);
  writer.WriteByte(hasOutgoingRiver ? byte(128 + static_cast<int>(outgoingRiver)) : 0);
  std::uint8_t roadFlags = 0;
  for (std::size_t i = 0; i < roads.size(); ++i)
    if (roads[i]) roadFlags = static_cast<std::uint8_t>(roadFlags | (1u << i));
  writer.WriteByte(roadFlags);
  writer.WriteByte(IsExplored() ? 1 : 0);
}

void HexCell::Load(BinaryReader& reader, int header) {
  // Straight into the fields: the loader marks every chunk once it has read them all.
  auto river = [](std::uint8_t b, bool& present, HexDirection& d) {
    // Only six directions exist; a stray byte leaves the river out.
    present = b >= 128 && b - 128 < kHexDirectionCount;
    d = present ? static_cast<HexDirection>(b - 128) : HexDirection::NE;
  };
  terrainTypeIndex = reader.ReadByte();
  elevation_ = reader.ReadByte();
  PlaceAtElevation();
  waterLevel_ = reader.ReadByte();
  urbanLevel = reader.ReadByte();
  farmLevel = reader.ReadByte();
  plantLevel = reader.ReadByte();
  specialIndex = reader.ReadByte();
  walled = reader.ReadByte() != 0;
  river(reader.ReadByte(), hasIncomingRiver, incomingRiver);
  river(reader.ReadByte(), hasOutgoingRiver, outgoingRiver);
  std::uint8_t roadFlags = reader.ReadByte();
  for (std::size_t i = 0; i < roads.size(); ++i) roads[i] = (roadFlags & (1u << i)) != 0;
  roadsEdition.fetch_add(1, std::memory_order_relaxed);
  TerrainChanged();
  explored = header >= 3 ? reader.ReadByte() != 0 : false;
}

std::string HexCell::ToString() const {
  return "X: " + std::to_string(xPos) + " / Z: " + std::to_string(zPos);
}

}  // namespace Kelvarin::Hex
