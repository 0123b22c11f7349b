/*
 * Turns the two galaxy texts into places, routes and star systems in a SpaceGrid, writes a grid
 * back as the same texts, and can make a random galaxy instead. A load cuts a text into lines,
 * reads each line's fields as ints and hands them to the place or route reader, with a LoadState
 * carrying the ids from one to the other. Places must therefore be read before routes.
 * LoadGalaxyNow does this in one go and throws on a fault, while LoadGalaxy spreads it over frames
 * and records the fault in loadError. Both end by running Test on the first place and then setting
 * loaded.
 */
#include "galaxy/GalaxyFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <set>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Random.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceRecords.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {

namespace {

// The result is a view into the caller's text, not a copy. A carriage return is dropped at the
// back only, so a field "12\r" from a file with two-character line ends still reads as 12.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Where(const char* file, std::size_t lineIndex) {
  return std::string(file) + " line " + std::to_string(lineIndex + 1);
}

std::string ReadWhole(const std::filesystem::path& folder, const char* file) {
  std::optional<std::string> text = Engine::ReadFile(folder / file);
  if (!text) throw GalaxyFileError(std::string(file) + ": cannot be read from " + folder.string());
  return std::move(*text);
}

// Every place holds a red star system under the place's id.
void AddStar(SpaceGrid& grid, Place& place) {
  // The grid's map and the place share ownership of the system, and the system points back to its
  // place.
  auto ss = std::make_shared<SolarSystem>();
  ss->id = place.id;
  ss->objectType = SpaceObjectTypeEnum::SolarSystem;
  ss->starType = SpaceData::StarTypeOf(StarTypeEnum::RedStar);
  grid.solarSystems.emplace(place.id, ss);  // an id already there keeps its earlier system
  ss->place = &place;
  place.spaceObject = ss;
}

// What one load keeps between its lines.
struct LoadState {
  // Holds only the places read by this load, so a route cannot name a place that was in the grid
  // before it.
  std::unordered_map<int, Place*> byId;
  Place* first = nullptr;
};

// The fields, the lattice and the id are checked before AddPlace, so a line refused by one of them
// leaves the grid unchanged.
void ReadPlaceLine(SpaceGrid& grid, std::string_view line, std::size_t n, LoadState& state) {
  const std::string where = Where(kPlacesFile, n);
  const std::vector<int> f = ReadFields(line, 3, where);
  const int id = f[0], x = f[1], z = f[2];
  if (!OnLattice(x, z))
    throw GalaxyFileError(where + ": column " + std::to_string(x) + ", row " + std::to_string(z) +
                          " lie off the lattice (0.." + std::to_string(maxCellX) + ")");
  if (state.byId.contains(id)) throw GalaxyFileError(where + ": place id " + std::to_string(id) + " is taken");
  Place* place = grid.AddPlace(id, x, z);
  if (!place)
    throw GalaxyFileError(where + ": column " + std::to_string(x) + ", row " + std::to_string(z) + " hold a place already");
  // Places start hidden; Test later opens up the first one and its neighbours.
  place->visibility = PlaceVisibilityEnum::Hidden;
  if (!state.first) state.first = place;
  state.byId.emplace(id, place);
  AddStar(grid, *place);
}

// Four fields are required and must be ints, though the last is not used afterwards.
void ReadRouteLine(SpaceGrid& grid, std::string_view line, std::size_t n, LoadState& state) {
  const std::string where = Where(kRoutesFile, n);
  const std::vector<int> f = ReadFields(line, 4, where);
  auto place = [&](int id) {
    auto it = state.byId.find(id);
    if (it == state.byId.end()) throw GalaxyFileError(where + ": no place has id " + std::to_string(id));
    return it->second;
  };
  // Both ends are looked up before the route is made, so an unknown second id adds nothing.
  Place* a = place(f[1]);
  Place* b = place(f[2]);
  grid.AddRoute(f[0], *a, *b);
}

}  // namespace

// The views point into `text`, which must outlive them. An empty line in the middle is kept:
// "a\n\nb" gives three lines, and the loaders then refuse the empty one for having too few fields.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Cutting stops once `count` parts are found, so for a count of 3 the line "7;3;4;x" gives 7, 3, 4
// and the "x" is never parsed. "7;3" yields two parts and throws.
std::vector<int> ReadFields(std::string_view line, std::size_t count, const std::string& where) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = line.find(';');
    parts.push_back(line.substr(0, end));
    if (end == std::string_view::npos || parts.size() == count) break;
    line.remove_prefix(end + 1);
  }
  if (parts.size() < count)
    throw GalaxyFileError(where + ": " + std::to_string(count) + " fields needed, " + std::to_string(parts.size()) +
                          " found");
  std::vector<int> fields;
  fields.reserve(count);
  for (std::string_view part : parts) {
    const std::string_view field = Trim(part);
    const char* first = field.data();
    const char* last = field.data() + field.size();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over
    // first.
    if (!field.empty() && *first == '+') ++first;
    int v = 0;
    auto r = std::from_chars(first, last, v);
    // Comparing the end pointer refuses trailing characters such as "12x"; the error code covers
    // text without digits and values too large for an int.
    if (field.empty() || r.ec != std::errc() || r.ptr != last)
      throw GalaxyFileError(where + ": field " + std::to_string(fields.size() + 1) + " '" + std::string(field) +
                            "' is no int");
    fields.push_back(v);
  }
  return fields;
}

// With 1000 lines the step is 10, so the indices 0, 10, ... 990 yield, a hundred in all.
bool YieldsAfterLine(std::size_t lineIndex, std::size_t lineCount) {
  const std::size_t step = lineCount / 100;
  // Fewer than a hundred lines: once, after the first; never a remainder by zero.
  if (step == 0) return lineIndex == 0;
  return lineIndex % step == 0;
}

// The line order matters on reading back, since the first line becomes the place that Test shows.
// Visibility is not written, so a reload starts from hidden places again.
std::string PlacesText(const SpaceGrid& grid) {
  std::string out;
  for (const Place* p : grid.PlacesInOrder())
    out += std::to_string(p->id) + ";" + std::to_string(p->xPos) + ";" + std::to_string(p->zPos) + "\n";
  return out;
}

// The fourth field is written as 0 because ReadRouteLine refuses a line with only three.
std::string RoutesText(const SpaceGrid& grid) {
  std::string out;
  for (const auto& r : grid.RoutesInOrder())
    out += std::to_string(r->id) + ";" + std::to_string(r->place1->id) + ";" + std::to_string(r->place2->id) + ";0\n";
  return out;
}

// If the places file cannot be written, the routes file is not attempted.
bool SaveGalaxy(const SpaceGrid& grid, const std::filesystem::path& folder) {
  return Engine::WriteFileAtomic(folder / kPlacesFile, PlacesText(grid)) &&
         Engine::WriteFileAtomic(folder / kRoutesFile, RoutesText(grid));
}

// Expects an empty grid: the count is capped at the number of cells in the area, and that cap is
// what lets the search for free cells end.
void MakeGalaxy(SpaceGrid& grid, const GalaxyShape& shape) {
  // The standard fixes this generator's stream, so a seed gives one galaxy everywhere.
  std::mt19937_64 random(shape.seed);
  auto next = [&random](std::uint64_t bound) { return bound == 0 ? 0 : random() % bound; };
  const int width = std::clamp(shape.width, 1, cellCountX), height = std::clamp(shape.height, 1, cellCountZ);
  const long long capacity = static_cast<long long>(width) * height;
  const int count = static_cast<int>(std::min<long long>(shape.count, capacity));
  // Buckets of about four places each, so that a place finds its nearest ones nearby.
  const double cell = std::max(1.0, std::sqrt(static_cast<double>(capacity) / std::max(1, count) * 4));
  // The extra bucket takes the columns and rows left over after the last whole one.
  const int bx = static_cast<int>(width / cell) + 1, bz = static_cast<int>(height / cell) + 1;
  std::vector<std::vector<Place*>> buckets(static_cast<std::size_t>(bx) * bz);
  auto bucketOf = [&](const Place& p) {
    return static_cast<std::size_t>(static_cast<int>(p.zPos / cell)) * bx + static_cast<int>(p.xPos / cell);
  };
  std::vector<Place*> made;
  // A null from AddPlace means a taken cell, so new coordinates are drawn for the same id and the
  // ids run from 1 without gaps.
  for (int id = 1; static_cast<int>(made.size()) < count; ++id) {
    Place* p = nullptr;
    while (!p)
      p = grid.AddPlace(id, static_cast<int>(next(static_cast<std::uint64_t>(width))),
                        static_cast<int>(next(static_cast<std::uint64_t>(height))));
    p->visibility = PlaceVisibilityEnum::Visible;
    AddStar(grid, *p);
    made.push_back(p);
    buckets[bucketOf(*p)].push_back(p);
  }
  // Each pair is stored with the lower pointer first, so meeting it from either end finds the same
  // entry. The set is only asked whether a pair is new and is never walked.
  std::set<std::pair<Place*, Place*>> joined;
  int routeId = 1;
  for (Place* p : made) {
    // Candidates come from the place's own bucket and the eight around it, so a place with nobody
    // there starts no route.
    std::vector<std::pair<double, Place*>> near;
    const int cx = static_cast<int>(p->xPos / cell), cz = static_cast<int>(p->zPos / cell);
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = cx + dx, z = cz + dz;
        if (x < 0 || z < 0 || x >= bx || z >= bz) continue;
        for (Place* q : buckets[static_cast<std::size_t>(z) * bx + x]) {
          if (q == p) continue;
          const Engine::Vec3 d = q->worldPosition - p->worldPosition;
          // Squared distance sorts the same as distance, without a square root.
          near.push_back({static_cast<double>(d.x) * d.x + static_cast<double>(d.z) * d.z, q});
        }
      }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A neighbour already joined still uses up one of the `links` tries. A place may also end with
    // more routes than `links`, as others can pick it.
    for (std::size_t i = 0; i < near.size() && static_cast<int>(i) < shape.links; ++i) {
      Place* q = near[i].second;
      if (!joined.insert({std::min(p, q), std::max(p, q)}).second) continue;
      grid.AddRoute(routeId++, *p, *q);
    }
  }
}

// ---- the grid's loader ----

SpaceRoute& SpaceGrid::AddRoute(int id, Place& p1, Place& p2) {
  routeOrder_.push_back(SpaceRoute::Make(id, p1, p2));
  return *routeOrder_.back();
}

// A fault leaves by exception, with `loaded` and `loadError` untouched and the lines read so far
// in the grid. An empty places text still counts as loaded if the routes text is empty too.
void SpaceGrid::LoadGalaxyNow(const std::filesystem::path& folder) {
  LoadState state;
  const std::string places = ReadWhole(folder, kPlacesFile);
  const std::vector<std::string_view> placeLines = SplitLines(places);
  for (std::size_t n = 0; n < placeLines.size(); ++n) ReadPlaceLine(*this, placeLines[n], n, state);
  const std::string routes = ReadWhole(folder, kRoutesFile);
  const std::vector<std::string_view> routeLines = SplitLines(routes);
  for (std::size_t n = 0; n < routeLines.size(); ++n) ReadRouteLine(*this, routeLines[n], n, state);
  Test(state.first);
  loaded = true;
}

// Folder and callback are taken by value because the routine outlives the call that starts it.
Engine::Routine SpaceGrid::LoadGalaxy(std::filesystem::path folder, Progress progress) {
  LoadState state;
  loaded = false;
  loadError.clear();
  auto show = [&progress](int percent, const char* message) {
    if (!progress) return;
    const std::string text = message;
    // The pointer is good only during the callback; a receiver that keeps the message must copy
    // it.
    progress(percent, &text);
  };
  // A fault ends the routine here, logged, with what was read so far left in the grid.
  auto fail = [this](const std::exception& e) {
    // After a fault `loaded` stays false and `loadError` holds the reason, which tells a failed
    // load from one still running.
    loadError = e.what();
    GetObject().GetEngine().GetLog().Error(std::string("galaxy: ") + e.what());
  };
  struct File {
    const char* name;
    const char* message;
    void (*read)(SpaceGrid&, std::string_view, std::size_t, LoadState&);
  };
  // The order is required: routes look up ids that the places file put into the state.
  const File files[] = {{kPlacesFile, "Loading Places ...", &ReadPlaceLine},
                        {kRoutesFile, "Loading Routes ...", &ReadRouteLine}};
  for (const File& file : files) {
    std::string text;
    std::vector<std::string_view> lines;
    try {
      text = ReadWhole(folder, file.name);
      lines = SplitLines(text);
    } catch (const std::exception& e) {
      fail(e);
      co_return;
    }
    // The count starts anew for each file and rises by one per yield.
    int percent = 0;
    if (file.read == &ReadRouteLine) show(0, file.message);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      try {
        file.read(*this, lines[n], n, state);
      } catch (const std::exception& e) {
        fail(e);
        co_return;
      }
      if (YieldsAfterLine(n, lines.size())) {
        ++percent;
        show(percent, file.message);
        // The text and its line views live in the routine's frame, so they stay valid across the
        // wait.
        co_await Engine::NextFrame();
      }
    }
  }
  Test(state.first);
  loaded = true;
}

// Needs the routes in place. In a chain 1-2-3 starting at 1, place 1 becomes visible, 2 can be
// explored and 3 stays hidden.
void SpaceGrid::Test(Place* firstPlace) {
  if (!firstPlace) return;
  firstPlace->visibility = PlaceVisibilityEnum::Visible;
  for (const auto& route : firstPlace->routes)
    for (Place* end : {route->place1, route->place2})
      if (end->visibility == PlaceVisibilityEnum::Hidden) end->visibility = PlaceVisibilityEnum::CanExplore;
  for (int i = 0; i < 10; ++i) AddSpaceShip(*firstPlace);
}

// The place's map owns the ship under its random id, so the id must be set before the insertion.
void SpaceGrid::AddSpaceShip(Place& place) {
  auto ship = std::make_shared<SpaceShip>();
  ship->hull = SpaceData::HullOf(SpaceShipHullEnum::Scout);
  ship->place = &place;
  ship->id = GetObject().GetEngine().Random().RangeInt(1000000, 2000000);
  ship->objectType = SpaceObjectTypeEnum::SpaceShip;
  place.spaceShips[ship->id] = ship;
}

}  // namespace Kelvarin::Game::Space
