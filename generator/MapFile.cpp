/*
 * Turns the whole text of a map file into a MapFileData, or throws at the first thing it can't
 * accept. ParseMapFile reads the version and island count, then hands over to ParseV1 or ParseV2,
 * which take the remaining lines in order from one shared LineReader. Helpers below them cut a
 * line at its semicolons, turn the pieces into numbers, biomes and cells, and check each against
 * its range. The map size must be read and checked before any cell, because cell bounds depend on
 * it. MapNeighbor serves both this parsing, where it follows rivers, and the building of the grid.
 */
#include "generator/MapFile.h"

#include <charconv>

#include "codec/Invariant.h"
#include "codec/Text.h"
#include "model/services/Utils.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {

namespace {

// The file's lines, each without its line feed and an optional carriage return before it.
class LineReader {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader and every line or entry cut from
  // it.
  explicit LineReader(std::string_view text) : text_(text) {}

  // A final line feed doesn't start another line: "a\nb\n" gives two lines, while "a\n\n" gives
  // "a" and then an empty one.
  bool AtEnd() const { return pos_ >= text_.size(); }
  int LineNumber() const { return line_; }

  std::optional<std::string_view> Next() {
    if (AtEnd()) return std::nullopt;
    std::size_t end = text_.find('\n', pos_);
    std::string_view line = text_.substr(pos_, end == std::string_view::npos ? end : end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counted as the line is handed out, so LineNumber is the 1-based number of the line last
    // read, and 0 before the first.
    ++line_;
    return line;
  }

  // The next line, which must exist: `what` names it in the error.
  std::string_view Expect(const char* what) {
    auto line = Next();
    // Thrown without a line number, since there is no line to point at.
    if (!line) throw MapFileError(std::string("the file ends before ") + what);
    return *line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 0;
};

// Being noreturn, it lets callers go on after a failed check as if the value were good, as Biome
// does when it dereferences its optional. The number reported is that of the last line read, so
// call it before reading further.
[[noreturn]] void Fail(const LineReader& reader, const std::string& message) {
  throw MapFileError("line " + std::to_string(reader.LineNumber()) + ": " + message);
}

// Gives one part more than there are semicolons: "3;4;" becomes "3", "4" and "", and an empty line
// becomes a single empty part. The result therefore has at least one element, which Entries relies
// on when it looks at back().
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t sep = line.find(';', start);
    if (sep == std::string_view::npos) {
      parts.push_back(line.substr(start));
      return parts;
    }
    parts.push_back(line.substr(start, sep - start));
    start = sep + 1;
  }
}

// The values of a line whose entries are each followed by ";" (or joined by it): the
// empty text after a final ";" is not an entry, and an empty line has none.
std::vector<std::string_view> Entries(std::string_view line) {
  if (line.empty()) return {};
  std::vector<std::string_view> parts = Split(line);
  // Drops a single empty part at the end. Empty parts elsewhere stay, so "3;;4" still has three
  // entries and the middle one fails when read as a number.
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

// True only if the whole text is one decimal integer that fits: "12a", "+5", " 7" and an
// overflowing number are all refused. On failure `out` may still have been written, as with "12a",
// so don't use it then.
bool ToInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

int Int(const LineReader& reader, std::string_view text, const char* what) {
  long long v = 0;
  // Parsed as long long first, so a value just past the int range is still read and then refused
  // here instead of being cut down by the cast.
  if (!ToInt(text, v) || v < INT32_MIN || v > INT32_MAX)
    Fail(reader, std::string(what) + " '" + Codec::ShortQuote(text) + "' is not a number");
  return static_cast<int>(v);
}

MapCellPos Cell(const LineReader& reader, std::string_view x, std::string_view z, int width,
                int height) {
  MapCellPos p{Int(reader, x, "column"), Int(reader, z, "row")};
  // Columns and rows count from 0, so on a 64 x 64 map 63;63 is the last cell and 64;0 is refused.
  // The builder dereferences cells on the strength of this check.
  if (p.x < 0 || p.x >= width || p.z < 0 || p.z >= height)
    Fail(reader, "cell " + std::to_string(p.x) + ";" + std::to_string(p.z) +
                     " lies outside the " + std::to_string(width) + " x " +
                     std::to_string(height) + " map");
  return p;
}

// A number is tried first, and one that matches no biome is an error even where names are allowed.
// Version 1 islands allow names, version 2 islands take numbers only.
HexBiomeEnum Biome(const LineReader& reader, std::string_view text, bool namesAllowed) {
  long long n = 0;
  std::optional<HexBiomeEnum> biome;
  if (ToInt(text, n))
    biome = EnumFromInt<HexBiomeEnum>(n);
  else if (namesAllowed)
    biome = ParseEnum<HexBiomeEnum>(text);
  if (!biome) Fail(reader, "unknown biome '" + Codec::ShortQuote(text) + "'");
  return *biome;
}

std::vector<MapCellPos> CellPairs(const LineReader& reader, std::string_view line, int width,
                                  int height) {
  std::vector<std::string_view> e = Entries(line);
  // Checked before the loop, which reads e[i + 1] without a bounds test. "3;4;10;2;" gives the
  // cells (3, 4) and (10, 2), and an empty line gives none.
  if (e.size() % 2 != 0) Fail(reader, "a column without its row");
  std::vector<MapCellPos> cells;
  cells.reserve(e.size() / 2);
  for (std::size_t i = 0; i < e.size(); i += 2) cells.push_back(Cell(reader, e[i], e[i + 1], width, height));
  return cells;
}

void CheckSize(const LineReader& reader, int x, int z) {
  // Zero and negative sides fail as well: 64 and 512 pass, 60 and 520 do not. The upper limit also
  // keeps the cell count small, at most 512 * 512 = 262144.
  auto ok = [](int v) { return v > 0 && v % 8 == 0 && v <= kMaxMapSide; };
  if (!ok(x) || !ok(z))
    Fail(reader, "unsupported map size " + std::to_string(x) + " x " + std::to_string(z) +
                     " (sides must be multiples of 8 up to " + std::to_string(kMaxMapSide) + ")");
}

// `e` must not be empty, or e.size() - 1 would wrap around; both callers refuse an empty line
// first. Seven entries make two cells, and a first entry alone makes an island without cells. The
// first entry itself isn't read here.
std::vector<MapFileCell> IslandCells(const LineReader& reader, const std::vector<std::string_view>& e,
                                     bool namesAllowed, int width, int height) {
  // e[0] is the island's count (version 2) or seed (version 1); triples follow.
  if ((e.size() - 1) % 3 != 0) Fail(reader, "an island cell without its biome, column or row");
  std::vector<MapFileCell> cells;
  cells.reserve((e.size() - 1) / 3);
  for (std::size_t i = 1; i < e.size(); i += 3) {
    HexBiomeEnum biome = Biome(reader, e[i], namesAllowed);
    MapCellPos p = Cell(reader, e[i + 1], e[i + 2], width, height);
    cells.push_back({biome, p.x, p.z});
  }
  return cells;
}

void ParseV1(LineReader& reader, MapFileData& data, int fallbackX, int fallbackZ) {
  std::string_view size = reader.Expect("the map size");
  // A named size gives a square map. Any other text leaves 0, which selects the fallback sizes,
  // and with the default fallbacks of 0 CheckSize then refuses the file.
  int side = size == "Small" ? 64 : size == "Medium" ? 96 : size == "Large" ? 128 : 0;
  data.xSize = side ? side : fallbackX;
  data.zSize = side ? side : fallbackZ;
  CheckSize(reader, data.xSize, data.zSize);
  for (int i = 0; i < data.numIslands; ++i) {
    std::vector<std::string_view> e = Entries(reader.Expect("the last island"));
    if (e.empty()) Fail(reader, "an island line without its seed");
    // Seeds use the full unsigned 32-bit range, up to 4294967295, which Int would refuse, so they
    // are read as long long.
    long long seed = 0;
    if (!ToInt(e[0], seed) || seed < 0 || seed > UINT32_MAX)
      Fail(reader, "island seed '" + Codec::ShortQuote(e[0]) + "' is not a number");
    // Pushed together with the island below, so that islandSeeds[i] belongs to islands[i]; the
    // builder indexes both with the same i.
    data.islandSeeds.push_back(static_cast<std::uint32_t>(seed));
    data.islands.push_back(IslandCells(reader, e, true, data.xSize, data.zSize));
  }
}

// Reads one river per line, a source cell and then its directions, until "EndRivers" or the end of
// the text. Until then every line is taken as a river, even one that holds another section's
// keyword.
void ParseRivers(LineReader& reader, MapFileSection& section, int width, int height) {
  while (auto line = reader.Next()) {
    if (*line == "EndRivers") return;
    std::vector<std::string_view> e = Split(*line);
    // Skipped before the source cell is checked. Empty lines have one part and are passed over
    // here too.
    if (e.size() < 3) continue;  // a source without a single step draws nothing
    MapFileRiver river;
    MapCellPos at = Cell(reader, e[0], e[1], width, height);
    river.x = at.x;
    river.z = at.z;
    for (std::size_t i = 2; i < e.size(); ++i) {
      int d = Int(reader, e[i], "river direction");
      if (d < 0 || d > 5) Fail(reader, "river direction " + std::to_string(d) + " is not 0 to 5");
      // Follows the river from cell to cell, so each direction is checked from where the previous
      // step ended. East and west wrap around: on a map 64 wide, E from (63, 4) leads to (0, 4).
      // Only a step past the first or last row fails.
      auto next = MapNeighbor(at, static_cast<HexDirection>(d), width, height);
      if (!next) Fail(reader, "a river leaves the map");
      at = *next;
      river.directions.push_back(static_cast<HexDirection>(d));
    }
    section.rivers.push_back(std::move(river));
  }
}

void ParseV2(LineReader& reader, MapFileData& data) {
  std::vector<std::string_view> size = Split(reader.Expect("the map size"));
  // Split, unlike Entries, keeps the empty part after a final semicolon, so "64;96" is accepted
  // and "64;96;" is not.
  if (size.size() != 2) Fail(reader, "the map size is not columns;rows");
  data.xSize = Int(reader, size[0], "column count");
  data.zSize = Int(reader, size[1], "row count");
  CheckSize(reader, data.xSize, data.zSize);
  for (int i = 0; i < data.numIslands; ++i) {
    std::vector<std::string_view> e = Entries(reader.Expect("the last island"));
    if (e.empty()) Fail(reader, "an empty island line");
    data.islands.push_back(IslandCells(reader, e, false, data.xSize, data.zSize));
  }
  const std::size_t cellCount = static_cast<std::size_t>(data.xSize) * static_cast<std::size_t>(data.zSize);
  // Each keyword line starts a fresh section and takes the lines after it that hold its values:
  // one line for most kinds, a run of lines for rivers. Sections may come in any order and may
  // repeat.
  while (auto line = reader.Next()) {
    MapFileSection section;
    if (*line == "Ice") {
      section.kind = MapFileSection::Kind::Ice;
      section.cells = CellPairs(reader, reader.Expect("the ice cells"), data.xSize, data.zSize);
    } else if (*line == "Resources") {
      section.kind = MapFileSection::Kind::Resources;
      std::vector<std::string_view> e = Entries(reader.Expect("the resources"));
      // Too few entries are refused because the loop below reads exactly cellCount of them;
      // entries beyond that are ignored. A 64 x 96 map needs 6144.
      if (e.size() < cellCount)
        Fail(reader, "the resources hold " + std::to_string(e.size()) + " entries for " +
                         std::to_string(cellCount) + " cells");
      section.resources.reserve(cellCount);
      for (std::size_t j = 0; j < cellCount; ++j) {
        long long n = 0;
        std::optional<Game::ResourceTypeEnum> r;
        if (ToInt(e[j], n)) r = EnumFromInt<Game::ResourceTypeEnum>(n);
        if (!r) Fail(reader, "unknown resource '" + Codec::ShortQuote(e[j]) + "'");
        section.resources.push_back(*r);
      }
    } else if (*line == "Rivers") {
      section.kind = MapFileSection::Kind::Rivers;
      ParseRivers(reader, section, data.xSize, data.zSize);
    } else if (*line == "StartingPoints") {
      section.kind = MapFileSection::Kind::StartingPoints;
      section.cells = CellPairs(reader, reader.Expect("the starting points"), data.xSize, data.zSize);
    } else if (*line == "Heights") {
      section.kind = MapFileSection::Kind::Heights;
      std::vector<std::string_view> e = Entries(reader.Expect("the heights"));
      if (e.size() % 4 != 0) Fail(reader, "a height without its cell, elevation or water level");
      for (std::size_t i = 0; i < e.size(); i += 4) {
        const int elevation = Int(reader, e[i + 2], "elevation");
        const int water = Int(reader, e[i + 3], "water level");
        // Both limits are inclusive, so 0 and 6 pass while -1 and 7 are refused.
        if (elevation < 0 || elevation > kMaxMapHeight || water < 0 || water > kMaxMapHeight)
          Fail(reader, "heights " + std::to_string(elevation) + ";" + std::to_string(water) + " are not 0 to " +
                           std::to_string(kMaxMapHeight));
        section.heights.push_back({Cell(reader, e[i], e[i + 1], data.xSize, data.zSize), elevation, water});
      }
    } else if (*line == "Roads") {
      section.kind = MapFileSection::Kind::Roads;
      std::vector<std::string_view> e = Entries(reader.Expect("the roads"));
      if (e.size() % 3 != 0) Fail(reader, "a road without its cell or kind");
      for (std::size_t i = 0; i < e.size(); i += 3) {
        std::optional<Game::UrbanImprovementTypeEnum> kind =
            EnumFromInt<Game::UrbanImprovementTypeEnum>(Int(reader, e[i + 2], "road kind"));
        // None is a valid enum value but not a road, so it is refused along with numbers that
        // match no kind.
        if (!kind || *kind == Game::UrbanImprovementTypeEnum::None)
          Fail(reader, "unknown road kind '" + Codec::ShortQuote(e[i + 2]) + "'");
        section.roads.push_back({Cell(reader, e[i], e[i + 1], data.xSize, data.zSize), *kind});
      }
    } else {
      // Skips the push below, so no empty section is stored. The values of an unknown section are
      // passed over the same way, line by line, unless such a line equals a keyword.
      continue;  // empty and unknown lines are skipped
    }
    data.sections.push_back(std::move(section));
  }
}

}  // namespace

MapFileData ParseMapFile(std::string_view text, int fallbackX, int fallbackZ) {
  // Text editors on some systems start UTF-8 files with a byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would become part of the version line, which would then not read as a
  // number.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  LineReader reader(text);
  MapFileData data;
  std::string_view version = reader.Expect("the version");
  try {
    data.version = Codec::ParseFloat(version);
  } catch (const std::exception&) {
    // Turns the number parser's exception into a MapFileError, the one type that LoadCustomMap
    // catches around this call.
    Fail(reader, "version '" + Codec::ShortQuote(version) + "' is not a number");
  }
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(data.version >= 0 && data.version < 1000)) Fail(reader, "unsupported version");
  data.numIslands = Int(reader, reader.Expect("the island count"), "island count");
  if (data.numIslands < 0) Fail(reader, "negative island count");
  // Anything below 2 takes the version 1 path, so 1.5 is read as version 1 and 2.5 as version 2.
  data.isV1 = data.version < 2;
  if (data.isV1)
    ParseV1(reader, data, fallbackX, fallbackZ);
  else
    ParseV2(reader, data);
  return data;
}

std::optional<MapCellPos> MapNeighbor(MapCellPos c, HexDirection d, int width, int height) {
  // Odd rows sit half a cell further east, so a diagonal step changes the column in one kind of
  // row only: NE from (3, 4) is (3, 5), but NE from (3, 5) is (4, 6). Rows count upwards to the
  // north.
  const bool odd = (c.z & 1) != 0;
  int x = c.x;
  int z = c.z;
  switch (d) {
    case HexDirection::NE: z += 1; x += odd ? 1 : 0; break;
    case HexDirection::E: x += 1; break;
    case HexDirection::SE: z -= 1; x += odd ? 1 : 0; break;
    case HexDirection::SW: z -= 1; x -= odd ? 0 : 1; break;
    case HexDirection::W: x -= 1; break;
    case HexDirection::NW: z += 1; x -= odd ? 0 : 1; break;
  }
  // The width test also protects the remainder below from dividing by zero.
  if (z < 0 || z >= height || width <= 0) return std::nullopt;
  // The width is added because the remainder of a negative number is negative in C++: with width
  // 64, -1 becomes 63, and 64 becomes 0.
  x = (x % width + width) % width;
  return MapCellPos{x, z};
}

std::string ForceMapExtension(std::string_view fileName, char separator) {
  std::string name(fileName);
  std::string ext = Kelvarin::Utils::Utils::GetExtension(fileName, separator);
  if (ext == ".vdnm") return name;
  if (ext.empty()) return name + ".vdnm";
  // The extension includes its dot, so "map.txt" is cut to "map" before the new ending is added.
  name.resize(name.size() - ext.size());
  return name + ".vdnm";
}

}  // namespace Kelvarin::Hex
