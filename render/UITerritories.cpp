#include "render/UITerritories.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexMetrics.h"
#include "model/party/Player.h"
#include "render/FogOfWar.h"

namespace Kelvarin::Hex {

namespace {

// Two decimals, halves to even (the default rounding mode of nearbyint).
float Round2(float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0); }

Engine::Vec3 Vector3Lerp(Engine::Vec3 a, Engine::Vec3 b, float t) { return a + (b - a) * t; }

int VertexKey(int cell, int corner) { return cell * 6 + corner; }

}  // namespace

HexVertex::HexVertex(float x, float y, float z, int parentCell, int cornerIndex)
    : position{Round2(x), Round2(y), Round2(z)}, parent(parentCell), corner(cornerIndex) {}

Engine::Color TerritoryColor(Engine::Color c) {
  auto half = [](float v) { return v < 1 ? v / 2 : v; };
  return {half(c.r), half(c.g), half(c.b), 0.7f};
}

void UITerritories::OnCreate() {
  instance_ = Engine::Handle<UITerritories>(this);
  Game::WorldOutlinesSlot::SetInstance(*this);
  Game::TerritoryZoneSlot::SetInstance(*this);
}

void UITerritories::OnDestroy() {
  Game::WorldOutlinesSlot::ClearInstance(this);
  Game::TerritoryZoneSlot::ClearInstance(this);
}

void UITerritories::OnLateUpdate() {
  // A border wholly on cells the user has not seen is not drawn at all; one reaching into
  // seen cells is, and the fog's cloud, drawn after the borders, covers its hidden part.
  for (auto& [id, outline] : outlines_) {
    Engine::SplineOutline* ribbon = outline.ribbon.Get();
    if (!ribbon) continue;
    const bool seen = std::any_of(outline.cells.begin(), outline.cells.end(),
                                  [this](int i) { return UserHasSeen(CellAt(i)); });
    if (ribbon->GetObject().ActiveSelf() != seen) ribbon->GetObject().SetActive(seen);
  }
}

void UITerritories::Marks::Next(std::size_t size) {
  if (at.size() < size) at.resize(size, 0);
  if (++stamp == 0) {
    std::fill(at.begin(), at.end(), 0);
    stamp = 1;
  }
}

bool UITerritories::Marks::Set(std::size_t i) {
  if (i >= at.size() || at[i] == stamp) return false;
  at[i] = stamp;
  return true;
}

HexGrid* UITerritories::Grid() const { return HexGrid::Instance(); }

std::size_t UITerritories::CellCount() const {
  const HexGrid* grid = Grid();
  return grid ? grid->cells.size() : 0;
}

HexCell* UITerritories::CellAt(int index) const {
  HexGrid* grid = Grid();
  if (!grid || index < 0 || static_cast<std::size_t>(index) >= grid->cells.size()) return nullptr;
  return grid->cells[static_cast<std::size_t>(index)];
}

const HexVertex* UITerritories::Vertex(int cell, int corner) const {
  const std::size_t i = static_cast<std::size_t>(VertexKey(cell, corner));
  if (!graph_ || cell < 0 || corner < 0 || corner >= 6 || i >= graph_->size()) return nullptr;
  return &(*graph_)[i];
}

// ---------------------------------------------------------------- the vertex graph

void UITerritories::InitOutlines() {
  HexGrid* grid = Grid();
  // Beyond half a cell's inner radius the inset corners of neighbours would cross.
  if (!grid || !(offset > 0) || offset >= HexMetrics::innerRadius / 2) return;
  const int w = grid->cellCountX, h = grid->cellCountZ;
  if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) != grid->cells.size()) return;
  const float o = offset;
  // One array for the whole graph, which the cells share: the walk reads it in place.
  graph_ = std::make_shared<std::vector<HexVertex>>(grid->cells.size() * 6, HexVertex(0, 0, 0, -1, 0));
  for (int z = 0; z < h; ++z)
    for (int x = 0; x < w; ++x) {
      HexCell* cell = grid->GetCell(x, z);
      if (!cell || cell->index < 0 || static_cast<std::size_t>(cell->index) >= grid->cells.size()) continue;
      const Engine::Vec3 p = cell->Position();
      const int i = cell->index;
      auto place = [&](int k, float vx, float vy, float vz) {
        HexVertex& v = (*graph_)[static_cast<std::size_t>(VertexKey(i, k))];
        v = HexVertex(vx, vy, vz, i, k);
        return std::shared_ptr<HexVertex>(graph_, &v);
      };
      const Engine::Vec3 c1 = p + HexMetrics::corners[1], c2 = p + HexMetrics::corners[2];
      const Engine::Vec3 c4 = p + HexMetrics::corners[4], c5 = p + HexMetrics::corners[5];
      const Engine::Vec3 c0 = p + HexMetrics::corners[0], c3 = p + HexMetrics::corners[3];
      auto& v = cell->territoryVertices;
      v[0] = place(0, c0.x, c0.y, c0.z - o);
      v[1] = place(1, c1.x - o, c1.y, c1.z);
      v[2] = place(2, v[1]->position.x, c2.y, c2.z);
      v[3] = place(3, c3.x, c3.y, c3.z + o);
      v[4] = place(4, c4.x + o, c4.y, c4.z);
      v[5] = place(5, v[4]->position.x, c5.y, c5.z);
    }
  // A cell beyond the border or across the east-west seam counts as absent.
  auto at = [&](int x, int z) -> HexCell* {
    if (x < 0 || x >= w || z < 0 || z >= h) return nullptr;
    return grid->GetCell(x, z);
  };
  auto link = [](HexCell* from, int fromCorner, HexCell* to, int toCorner) {
    if (!from || !to) return;
    HexVertex& v = *from->territoryVertices[static_cast<std::size_t>(fromCorner)];
    v.outsideCell = to->index;
    v.outsideCorner = toCorner;
  };
  // Every hex corner is an end of one vertical edge, between L and its east neighbour R.
  for (int z = 0; z < h; ++z)
    for (int x = -1; x < w; ++x) {
      HexCell* l = at(x, z);
      HexCell* r = at(x + 1, z);
      const int shift = z % 2 == 1 ? 1 : 0;
      HexCell* u = at(x + shift, z + 1);
      HexCell* d = at(x + shift, z - 1);
      // Fork up: L.V1 -> R.V5 -> U.V3 -> L.V1.
      link(l, 1, r, 5);
      link(r, 5, u, 3);
      link(u, 3, l, 1);
      // Fork down: R.V4 -> L.V2 -> D.V0 -> R.V4.
      link(r, 4, l, 2);
      link(l, 2, d, 0);
      link(d, 0, r, 4);
    }
  graphBuilt_ = true;
}

// ---------------------------------------------------------------- tracing

std::vector<const HexVertex*> UITerritories::GetTerritory(const std::vector<HexCell*>& cells) const {
  std::vector<const HexVertex*> loop;
  HexGrid* grid = Grid();
  if (!graphBuilt_ || cells.empty() || !grid) return loop;
  const std::size_t count = grid->cells.size();
  // Every inset vertex of the set once: with a positive offset below half a cell, the
  // vertices of two cells never share a place, so a cell listed twice is what repeats.
  traceCells_.Next(count);
  traceVertices_.Next(count * 6);
  std::vector<const HexVertex*> collected;
  collected.reserve(cells.size() * 6);
  for (HexCell* cell : cells) {
    if (!cell || CellAt(cell->index) != cell || !traceCells_.Set(static_cast<std::size_t>(cell->index))) continue;
    for (const auto& v : cell->territoryVertices) {
      if (!v) continue;
      traceVertices_.Set(static_cast<std::size_t>(VertexKey(v->parent, v->corner)));
      collected.push_back(v.get());
    }
  }
  auto key = [](const HexVertex* v) { return static_cast<std::size_t>(VertexKey(v->parent, v->corner)); };
  auto outside = [&](const HexVertex& v) -> const HexVertex* {
    return v.outsideCell < 0 ? nullptr : Vertex(v.outsideCell, v.outsideCorner);
  };
  auto inSet = [&](const HexVertex* v) { return v && traceVertices_.Has(key(v)); };
  // A corner whose three cells all belong to the set lies inside the region.
  std::size_t remaining = collected.size();
  for (const HexVertex* v : collected) {
    if (!inSet(v)) continue;
    const HexVertex* a = outside(*v);
    if (!inSet(a)) continue;
    const HexVertex* b = outside(*a);
    if (!inSet(b) || b == v || a == v) continue;
    traceVertices_.Unset(key(v));
    traceVertices_.Unset(key(a));
    traceVertices_.Unset(key(b));
    remaining -= 3;
  }
  // The start: the north vertex of the topmost, then easternmost cell still holding a
  // vertex. That cell has no cell of the set above it, so its north vertex is there;
  // cells are numbered row by row from the south-west, so it has the highest number.
  int start = -1;
  for (const HexVertex* v : collected)
    if (v->corner == 0 && inSet(v)) start = std::max(start, v->parent);
  const HexVertex* first = start < 0 ? nullptr : Vertex(start, 0);
  if (!first) return loop;
  loop.reserve(remaining);
  loop.push_back(first);
  loop.push_back(Vertex(start, 1));
  // Every border vertex is passed at most once, so a walk longer than the set is lost
  // (a graph the set does not fit) and gives no outline rather than running on.
  const std::size_t bound = remaining + 2;
  while (loop.back() != first) {
    if (loop.size() > bound) {
      GetEngine().GetLog().Warning("territory outline walk did not close; outline left out");
      return {};
    }
    const HexVertex* cur = loop.back();
    if (!cur) return {};
    const HexVertex* next = outside(*cur);
    if (!inSet(next)) next = Vertex(cur->parent, (cur->corner + 1) % 6);
    if (!next) return {};
    loop.push_back(next);
  }
  loop.pop_back();
  return loop;
}

std::vector<Engine::Vec3> UITerritories::GetTerritoryPoints(const std::vector<HexCell*>& cells) const {
  std::vector<Engine::Vec3> points;
  for (const HexVertex* v : GetTerritory(cells)) points.push_back({v->position.x, v->position.z, 0});
  return points;
}

void UITerritories::SetOutlinePoints(Engine::SplineOutline& outline, const std::vector<Engine::Vec3>& points) {
  outline.ClearPoints();
  GetTransform().SetEulerAngles({0, 0, 0});
  // Drawn in the object's x-y plane from where the object stands now; the quarter turn
  // below lays that plane on the map.
  Engine::Transform& o = outline.GetTransform();
  o.SetPosition({0, 0, 0});
  o.SetEulerAngles({0, 0, 0});
  const std::size_t n = points.size();
  if (n >= 3)
    for (std::size_t i = 0; i < n; ++i) {
      const Engine::Vec3 p = points[i], next = points[(i + 1) % n], prev = points[(i + n - 1) % n];
      outline.InsertPoint(i, p, Vector3Lerp(p, next, -0.1f), Vector3Lerp(p, prev, -0.1f), 1, false);
    }
  outline.SetDensity(5);
  outline.Rebuild();
  o.SetEulerAngles({90, 0, 0});
  o.SetPosition({0, lift, 0});
}

Engine::Handle<Engine::SplineOutline> UITerritories::MakeOutline(Engine::Color color) {
  Engine::Object& o = GetEngine().CreateObject("Outline", &GetObject());
  Engine::SplineOutline& ribbon = o.AddComponent<Engine::SplineOutline>();
  ribbon.SetOutlineWidth(outlineWidth);
  // Borders are read over hills and under pieces alike: drawn after the map, whatever
  // lies in front of them.
  if (Engine::Material* m = ribbon.OwnMaterial()) {
    Engine::RenderState state = Engine::RenderState::Transparent();
    state.depthTest = false;
    m->SetState(state);
  }
  ribbon.SetColor(color);
  return Engine::Handle<Engine::SplineOutline>(&ribbon);
}

// ---------------------------------------------------------------- upkeep

std::vector<int> UITerritories::TouchingOutlines(Game::City& city) const {
  std::vector<int> found;
  HexGrid* grid = Grid();
  if (!grid) return found;
  std::vector<HexCell*> area;
  for (const auto& h : city.territory)
    if (HexCell* c = h.Get()) area.push_back(c);
  for (HexCell* c : grid->GetSurroundingCells(area)) {
    Game::City* owner = c->territory.Get();
    if (!owner || owner->player != city.player) continue;
    auto it = cellOutlines_.find(c->index);
    if (it == cellOutlines_.end() || !Present(it->second)) continue;
    if (std::find(found.begin(), found.end(), it->second) == found.end()) found.push_back(it->second);
  }
  return found;
}

void UITerritories::RemoveOutline(int outline) {
  auto it = outlines_.find(outline);
  if (it == outlines_.end()) return;
  if (Engine::SplineOutline* r = it->second.ribbon.Get()) GetEngine().Destroy(&r->GetObject());
  outlines_.erase(it);
  outlineCities_.erase(outline);
}

void UITerritories::DrawGroup(const Game::Player& player, const std::vector<HexCell*>& kept) {
  auto cities = std::make_shared<std::vector<int>>();
  std::vector<Game::City*> cityObjects;
  for (HexCell* c : kept)
    if (Game::City* owner = c->territory.Get())
      if (std::find(cities->begin(), cities->end(), owner->id) == cities->end()) {
        cities->push_back(owner->id);
        cityObjects.push_back(owner);
      }
  auto list = std::make_shared<std::vector<int>>();
  const Engine::Color color = TerritoryColor({player.color.r, player.color.g, player.color.b, player.color.a});
  // Regions: connected without crossing the east-west seam, in the order of the cells.
  // A cell is left to place while it is marked.
  HexGrid* grid = Grid();
  regionCells_.Next(grid ? grid->cells.size() : 0);
  for (HexCell* c : kept) regionCells_.Set(static_cast<std::size_t>(c->index));
  auto take = [&](const HexCell* c) {
    const auto i = static_cast<std::size_t>(c->index);
    if (!regionCells_.Has(i)) return false;
    regionCells_.Unset(i);
    return true;
  };
  for (HexCell* seed : kept) {
    if (!take(seed)) continue;
    std::vector<HexCell*> region{seed};
    for (std::size_t k = 0; k < region.size(); ++k) {
      const HexCell* here = region[k];
      for (HexCell* n : here->neighbors)
        // Only a link across the seam joins columns more than one apart.
        if (n && std::abs(n->xPos - here->xPos) <= 1 && take(n)) region.push_back(n);
    }
    const int id = nextId_++;
    Outline outline;
    outline.ribbon = MakeOutline(color);
    if (Engine::SplineOutline* r = outline.ribbon.Get()) SetOutlinePoints(*r, GetTerritoryPoints(region));
    for (HexCell* c : region) {
      outline.cells.push_back(c->index);
      cellOutlines_[c->index] = id;
    }
    outlines_[id] = std::move(outline);
    list->push_back(id);
    outlineCities_[id] = cities;
  }
  for (int city : *cities) cityOutlines_[city] = list;
}

void UITerritories::NewTerritory(Game::City& city) {
  if (city.isFloating || !city.player) return;
  const std::vector<int> touching = TouchingOutlines(city);
  unitedCells_.Next(CellCount());
  std::vector<HexCell*> united;
  auto unite = [&](HexCell* c) {
    if (c && unitedCells_.Set(static_cast<std::size_t>(c->index))) united.push_back(c);
  };
  for (int o : touching)
    for (int cell : outlines_[o].cells) unite(CellAt(cell));
  for (const auto& h : city.territory) unite(h.Get());
  for (int o : touching) RemoveOutline(o);
  std::vector<HexCell*> kept;
  for (HexCell* c : united) {
    Game::City* owner = c->territory.Get();
    if (!owner) cellOutlines_[c->index] = 0;
    else if (owner->player == city.player) kept.push_back(c);
  }
  DrawGroup(*city.player, kept);
}

void UITerritories::UpdateTerritory(Game::City& city) {
  if (city.isFloating || !city.player) return;
  auto entry = cityOutlines_.find(city.id);
  if (entry == cityOutlines_.end()) return;
  std::vector<int> taken = TouchingOutlines(city);
  for (int o : *entry->second)
    if (Present(o) && std::find(taken.begin(), taken.end(), o) == taken.end()) taken.push_back(o);
  unitedCells_.Next(CellCount());
  std::vector<HexCell*> united;
  auto unite = [&](HexCell* c) {
    if (c && unitedCells_.Set(static_cast<std::size_t>(c->index))) united.push_back(c);
  };
  for (int o : taken)
    for (int cell : outlines_[o].cells) unite(CellAt(cell));
  for (const auto& h : city.territory) unite(h.Get());
  for (int o : taken) RemoveOutline(o);
  std::vector<HexCell*> kept;
  std::vector<Engine::Handle<Game::City>> others;
  for (HexCell* c : united) {
    Game::City* owner = c->territory.Get();
    if (!owner) {
      cellOutlines_[c->index] = 0;
    } else if (owner->player == city.player) {
      if (!owner->isFloating) kept.push_back(c);
    } else if (std::none_of(others.begin(), others.end(), [&](const auto& h) { return h.Get() == owner; })) {
      others.emplace_back(owner);
    }
  }
  DrawGroup(*city.player, kept);
  // Cities of other players that stood in the taken outlines lose their group and are
  // drawn again one by one, merging as they touch.
  for (const auto& h : others)
    if (Game::City* other = h.Get())
      if (auto it = cityOutlines_.find(other->id); it != cityOutlines_.end() && it->second) it->second->clear();
  std::vector<Game::City*> again;
  for (const auto& h : others)
    if (Game::City* other = h.Get()) again.push_back(other);
  DrawCitiesAgain(again);
}

void UITerritories::DrawCitiesAgain(const std::vector<Game::City*>& cities) {
  HexGrid* grid = Grid();
  if (!grid) return;
  // Drawn one by one, each city would merge with the outlines of its owner's it touches,
  // those of the cities drawn before it included. The same groups are found first and
  // each is traced once: a capture in a crowded region redraws dozens of cities.
  std::unordered_map<int, std::size_t> holder;
  for (std::size_t i = 0; i < cities.size(); ++i)
    for (const auto& h : cities[i]->territory)
      if (const HexCell* c = h.Get()) holder[c->index] = i;
  std::vector<char> placed(cities.size(), 0);
  for (std::size_t first = 0; first < cities.size(); ++first) {
    Game::City& seed = *cities[first];
    if (placed[first] || seed.isFloating || !seed.player) continue;
    const Game::Player* owner = seed.player;
    placed[first] = 1;
    std::vector<std::size_t> group{first};
    std::vector<int> absorbed;
    // A city of the list next to `cell` joins the group.
    auto joinNeighbours = [&](const HexCell& cell) {
      for (HexCell* n : cell.neighbors) {
        if (!n) continue;
        auto h = holder.find(n->index);
        if (h == holder.end() || placed[h->second]) continue;
        Game::City& other = *cities[h->second];
        if (other.player != owner || other.isFloating) continue;
        placed[h->second] = 1;
        group.push_back(h->second);
      }
    };
    for (std::size_t k = 0; k < group.size(); ++k) {
      Game::City& city = *cities[group[k]];
      for (const auto& h : city.territory)
        if (const HexCell* c = h.Get()) joinNeighbours(*c);
      for (int o : TouchingOutlines(city)) {
        if (std::find(absorbed.begin(), absorbed.end(), o) != absorbed.end()) continue;
        absorbed.push_back(o);
        // Whoever else touches that outline merges through it.
        for (int cell : outlines_[o].cells)
          if (const HexCell* c = CellAt(cell)) joinNeighbours(*c);
      }
    }
    unitedCells_.Next(CellCount());
    std::vector<HexCell*> united;
    auto unite = [&](HexCell* c) {
      if (c && unitedCells_.Set(static_cast<std::size_t>(c->index))) united.push_back(c);
    };
    for (int o : absorbed)
      for (int cell : outlines_[o].cells) unite(CellAt(cell));
    for (std::size_t i : group)
      for (const auto& h : cities[i]->territory) unite(h.Get());
    for (int o : absorbed) RemoveOutline(o);
    std::vector<HexCell*> kept;
    for (HexCell* c : united) {
      Game::City* holderCity = c->territory.Get();
      if (!holderCity) cellOutlines_[c->index] = 0;
      else if (holderCity->player == owner) kept.push_back(c);
    }
    DrawGroup(*owner, kept);
  }
}

void UITerritories::RemoveTerritory(Game::City& city) {
  if (city.isFloating || !city.player) return;
  auto entry = cityOutlines_.find(city.id);
  if (entry == cityOutlines_.end() || !entry->second) return;
  const OutlineList list = entry->second;
  auto firstPresent = std::find_if(list->begin(), list->end(), [&](int o) { return Present(o); });
  if (firstPresent == list->end()) return;
  const CityList group = outlineCities_[*firstPresent];
  if (group && group->size() == 1 && group->front() == city.id) {
    for (int o : std::vector<int>(*list)) RemoveOutline(o);
    cityOutlines_.erase(city.id);
    for (const auto& h : city.territory)
      if (HexCell* c = h.Get()) cellOutlines_[c->index] = 0;
    return;
  }
  std::vector<int> taken = TouchingOutlines(city);
  for (int o : *list)
    if (Present(o) && std::find(taken.begin(), taken.end(), o) == taken.end()) taken.push_back(o);
  std::vector<HexCell*> united;
  unitedCells_.Next(CellCount());
  auto unite = [&](HexCell* c) {
    if (c && unitedCells_.Set(static_cast<std::size_t>(c->index))) united.push_back(c);
  };
  for (int o : taken)
    for (int cell : outlines_[o].cells) unite(CellAt(cell));
  for (HexCell* c : united) cellOutlines_[c->index] = 0;
  for (int o : taken) RemoveOutline(o);
  for (const auto& h : city.territory) unite(h.Get());
  std::vector<HexCell*> kept;
  for (HexCell* c : united)
    if (Game::City* owner = c->territory.Get(); owner && owner->player == city.player) kept.push_back(c);
  DrawGroup(*city.player, kept);
  cityOutlines_.erase(city.id);
}

void UITerritories::ShowZone(const Game::CellList& cells, Engine::Color color) {
  HideZone();
  std::vector<HexCell*> list;
  for (const auto& h : cells)
    if (HexCell* c = h.Get()) list.push_back(c);
  if (list.empty()) return;
  const std::vector<Engine::Vec3> points = GetTerritoryPoints(list);
  zone_ = MakeOutline(color);
  Engine::SplineOutline* ribbon = zone_.Get();
  if (!ribbon) return;
  ribbon->GetObject().SetActive(true);
  SetOutlinePoints(*ribbon, points);
  Engine::Transform& o = ribbon->GetTransform();
  o.SetPosition(o.Position() + Engine::Vec3{0, 0.5f, 0});
}

void UITerritories::HideZone() {
  if (Engine::SplineOutline* r = zone_.Get()) GetEngine().Destroy(&r->GetObject());
  zone_ = {};
}

void UITerritories::Clear() {
  for (auto& [id, outline] : outlines_) outline.cells.clear();
}

// ---------------------------------------------------------------- views

std::vector<UITerritories::OutlineView> UITerritories::Outlines() const {
  std::vector<OutlineView> out;
  for (const auto& [id, outline] : outlines_) {
    OutlineView v{id, outline.cells, {}, outline.ribbon};
    if (const Engine::SplineOutline* r = outline.ribbon.Get()) v.color = r->GetColor();
    out.push_back(std::move(v));
  }
  return out;
}

int UITerritories::CellOutline(int cellIndex) const {
  auto it = cellOutlines_.find(cellIndex);
  return it != cellOutlines_.end() && Present(it->second) ? it->second : 0;
}

std::optional<std::vector<int>> UITerritories::CityOutlines(int cityId) const {
  auto it = cityOutlines_.find(cityId);
  if (it == cityOutlines_.end() || !it->second) return std::nullopt;
  std::vector<int> present;
  for (int o : *it->second)
    if (Present(o)) present.push_back(o);
  return present;
}

}  // namespace Kelvarin::Hex
