// The saved game's lines, read and written in one place so the two stay in step.

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include "codec/Base64.h"
#include "codec/Deflate.h"
#include "codec/Invariant.h"
#include "codec/Text.h"
#include "generator/SavedGame.h"
#include "model/RecordRead.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/services/Utils.h"

namespace Kelvarin::Hex {

namespace {

namespace limits = Game::detail;

// Larger than any world the game offers and small enough that a grid of it can be made.
constexpr int kMaxGridSide = 1024;

// Lines of a text, each without its line end; counts are held against what is left, so a
// count in a damaged file cannot make a reader reserve more than the file could hold.
class Lines {
 public:
  // The reader keeps only a view, and the lines and items it hands out point into that same text,
  // so the text must outlive them. Text that ends up in a saved struct is copied into a string
  // first.
  explicit Lines(std::string_view text) : text_(text) {}

  std::string_view Next() {
    // A position equal to size() still yields one line, the empty one after a final line break;
    // only size() + 1 means the end. The throw comes before the line number rises, so the message
    // names the last line that was read.
    if (pos_ > text_.size()) throw Fail("the file ends early");
    ++line_;
    const std::size_t end = text_.find('\n', pos_);
    std::string_view l = end == std::string_view::npos ? text_.substr(pos_) : text_.substr(pos_, end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() + 1 : end + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  // An upper bound on the lines still to come, as a line other than the last costs at least its
  // line break. Three remaining bytes that are all line breaks give 4: Next can return four empty
  // lines.
  std::size_t Left() const { return pos_ > text_.size() ? 0 : text_.size() - pos_ + 1; }

  // Returns the error so that callers throw it themselves. The number is that of the line Next
  // gave last, so a value must be checked before the following line is taken, or the message
  // points at the wrong place.
  SavedGameError Fail(const std::string& what) const {
    return SavedGameError("line " + std::to_string(line_) + ": " + what);
  }

  int Int(int lo, int hi, std::string_view what) { return IntOf(Next(), lo, hi, what); }
  bool Bool() {
    std::string_view l = Next();
    try {
      return Codec::ParseBool(l);
    } catch (const Codec::CodecError&) {
      throw Fail("'" + Shown(l) + "' is no True or False");
    }
  }
  float Float(std::string_view l) {
    try {
      const float f = Codec::ParseFloat(l);
      // The first test catches NaN, the other two catch infinities along with large numbers. The
      // empty CodecError only jumps to the catch below, so a refused value and unreadable text
      // give the same message.
      if (f != f || f > 1e9f || f < -1e9f) throw Codec::CodecError("");
      return f;
    } catch (const Codec::CodecError&) {
      throw Fail("'" + Shown(l) + "' is no number");
    }
  }
  int IntOf(std::string_view item, int lo, int hi, std::string_view what) {
    int n = 0;
    try {
      n = Codec::ParseInt(item);
    } catch (const Codec::CodecError&) {
      throw Fail("the " + std::string(what) + " '" + Shown(item) + "' is no integer");
    }
    if (n < lo || n > hi)
      throw Fail("the " + std::string(what) + " " + std::to_string(n) + " is outside [" + std::to_string(lo) + ", " +
                 std::to_string(hi) + "]");
    return n;
  }
  // A count of lines to follow.
  int Count(std::string_view what) {
    const int n = Int(0, std::numeric_limits<int>::max(), what);
    if (static_cast<std::size_t>(n) > Left()) throw Fail("the " + std::string(what) + " " + std::to_string(n) + " promises more lines than the file holds");
    return n;
  }
  // The first n items of a list line; fewer is an error. No more than n are split off,
  // so a line of millions of separators costs nothing beyond the count asked for.
  std::vector<std::string_view> Items(std::size_t n, std::string_view what) {
    // The line is taken even for n = 0, which fits the writers: an empty list is a count of 0
    // followed by a blank line. With n = 2 the line "7;9;" gives 7 and 9, and the empty piece
    // behind the last separator is not split off.
    const std::string_view l = Next();
    std::vector<std::string_view> items = SplitAtMost(l, ';', n);
    if (items.size() < n)
      throw Fail("the " + std::string(what) + " holds " + std::to_string(items.size()) + " items, not " + std::to_string(n));
    items.resize(n);
    return items;
  }

  // All the items of a line, which must hold at most `most` of them.
  std::vector<std::string_view> SplitChecked(std::string_view l, char sep, std::size_t most, std::string_view what) const {
    std::vector<std::string_view> items = SplitAtMost(l, sep, most + 1);
    if (items.size() > most) throw Fail("the " + std::string(what) + " holds more than " + std::to_string(most) + " items");
    return items;
  }

  static std::vector<std::string_view> Split(std::string_view l, char sep) {
    return SplitAtMost(l, sep, std::numeric_limits<std::size_t>::max());
  }
  // The first `most` items; what lies beyond the last separator taken is left unsplit.
  static std::vector<std::string_view> SplitAtMost(std::string_view l, char sep, std::size_t most) {
    std::vector<std::string_view> out;
    // An item takes at least its separator: the line's length bounds the count.
    out.reserve(std::min(most, l.size() / 2 + 1));
    std::size_t start = 0;
    // An empty line gives one empty item, and a trailing separator gives an empty last item if the
    // limit leaves room for it: "4;5;" splits into three pieces for a limit of 3 but into two for
    // a limit of 2. Callers that demand an exact number therefore ask for one more and compare the
    // size.
    while (out.size() < most) {
      const std::size_t end = l.find(sep, start);
      if (end == std::string_view::npos) {
        out.push_back(l.substr(start));
        return out;
      }
      out.push_back(l.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  // A short, printable quote of a bad item: control bytes are escaped, so an error line
  // stays one line of the terminal whatever the file held.
  static std::string Shown(std::string_view s) { return Codec::ShortQuote(s); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
};

template <GameEnum E>
int EnumNumber(Lines& in, std::string_view item, std::string_view what) {
  // The full int range passes IntOf, so the enum alone decides whether the number is accepted. The
  // saved structs keep the plain int, and the static_casts to the enum in later steps rely on this
  // check.
  const int n = in.IntOf(item, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), what);
  if (!EnumFromInt<E>(n)) throw in.Fail("the " + std::string(what) + " " + std::to_string(n) + " names nothing");
  return n;
}
template <GameEnum E>
int EnumLine(Lines& in, std::string_view what) {
  return EnumNumber<E>(in, in.Next(), what);
}

// Carries the file's own grid size to the readers of cells, so that an accepted cell lies on the
// grid. On a grid of 80 by 48 the cell 79;47 is the last one, and column 80 is refused.
struct GridBounds {
  int width = 0;
  int height = 0;
  SavedCellRef Cell(Lines& in, std::string_view x, std::string_view z, std::string_view what) const {
    return {in.IntOf(x, 0, width - 1, std::string(what) + " column"), in.IntOf(z, 0, height - 1, std::string(what) + " row")};
  }
};

std::array<float, 3> Floats3(Lines& in, std::string_view what) {
  // Four pieces are asked for so that a fourth number or a trailing separator is refused instead
  // of overlooked.
  std::vector<std::string_view> items = Lines::SplitAtMost(in.Next(), ';', 4);
  if (items.size() != 3) throw in.Fail("the " + std::string(what) + " is not three numbers");
  return {in.Float(items[0]), in.Float(items[1]), in.Float(items[2])};
}

std::vector<SavedCellRef> CellList(Lines& in, const GridBounds& grid, std::string_view what) {
  // The count is of cells, not numbers: 3 cells take 6 items, column before row. With sides of at
  // most 1024 the product stays well inside int.
  const int n = in.Int(0, grid.width * grid.height, std::string(what) + " count");
  std::vector<std::string_view> items = in.Items(2 * static_cast<std::size_t>(n), what);
  std::vector<SavedCellRef> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(grid.Cell(in, items[2 * i], items[2 * i + 1], what));
  return out;
}

template <GameEnum E>
std::vector<int> EnumList(Lines& in, std::string_view what) {
  const int n = in.Int(0, 100000, std::string(what) + " count");
  std::vector<std::string_view> items = in.Items(static_cast<std::size_t>(n), what);
  std::vector<int> out;
  out.reserve(items.size());
  for (std::string_view item : items) out.push_back(EnumNumber<E>(in, item, what));
  return out;
}

std::vector<std::string> TextLines(Lines& in, std::string_view what) {
  // Unlike the item lists, a count of 0 has no blank line after it, because each entry is a line
  // of its own; TextBlock writes it the same way. The entries are stored as text, without looking
  // at the JSON or Base64 in them.
  const int n = in.Count(std::string(what) + " count");
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.emplace_back(in.Next());
  return out;
}

// The order of the reads is the file format, as nothing in the text names a field. A read added,
// dropped or moved here must be mirrored in the city block of SavedGameText, or the lines behind
// it land in the wrong fields.
SavedCity ReadCity(Lines& in, const GridBounds& grid) {
  SavedCity c;
  c.id = in.Int(-limits::kMaxId, limits::kMaxId, "city id");
  {
    std::vector<std::string_view> at = Lines::SplitAtMost(in.Next(), ';', 3);
    if (at.size() != 2) throw in.Fail("the city cell is not a column and a row");
    c.location = grid.Cell(in, at[0], at[1], "city cell");
  }
  c.name = std::string(in.Next());
  c.size = in.Int(0, 1000, "city size");
  c.isFloating = in.Bool();
  c.currentHP = in.Int(0, limits::kMaxStrength, "city hit points");
  c.constructionType = EnumLine<Game::ConstructTypeEnum>(in, "construction kind");
  c.building = EnumLine<Game::BuildingTypeEnum>(in, "building in construction");
  c.unit = EnumLine<Game::UnitTypeEnum>(in, "unit in construction");
  c.totalProduction = in.Int(-limits::kMaxAmount, limits::kMaxAmount, "stored production");
  c.totalFood = in.Int(-limits::kMaxAmount, limits::kMaxAmount, "stored food");
  c.totalCulture = in.Int(-limits::kMaxAmount, limits::kMaxAmount, "stored culture");
  c.isCapital = in.Bool();
  c.manage = EnumLine<Game::CityManageEnum>(in, "management mode");
  c.nbCityExpansions = in.Int(0, limits::kMaxTurns, "border expansions");
  c.hasBought = in.Bool();
  c.movePoints = in.Int(-limits::kMaxMove, limits::kMaxMove, "city move points");
  c.isAttacked = in.Bool();
  c.territory = CellList(in, grid, "territory");
  c.workingTerritory = CellList(in, grid, "worked cells");
  c.buildings = EnumList<Game::BuildingTypeEnum>(in, "buildings");
  c.tradeRoutes = TextLines(in, "trade route");
  return c;
}

// The version decides which lines exist, not merely which are kept: a 2.0 unit has no army size
// line, and reading one would swallow the ability count. Fields behind a closed gate keep the
// defaults of SavedUnit, such as an army size of 1.
SavedUnit ReadUnit(Lines& in, const GridBounds& grid, float version) {
  SavedUnit u;
  u.id = in.Int(-limits::kMaxId, limits::kMaxId, "unit id");
  {
    std::vector<std::string_view> at = Lines::SplitAtMost(in.Next(), ';', 3);
    if (at.size() != 2) throw in.Fail("the unit cell is not a column and a row");
    u.location = grid.Cell(in, at[0], at[1], "unit cell");
  }
  u.type = EnumLine<Game::UnitTypeEnum>(in, "unit type");
  u.order = EnumLine<Game::UnitActionEnum>(in, "unit order");
  u.improvement = EnumLine<Game::TerrainImprovementTypeEnum>(in, "improvement under way");
  {
    // The target line is present in either case, and a blank one means no target. It has to be
    // tested before the split, which would turn it into one empty item and fail the demand for
    // two.
    std::string_view t = in.Next();
    if (!t.empty()) {
      std::vector<std::string_view> at = Lines::SplitAtMost(t, ';', 3);
      if (at.size() != 2) throw in.Fail("the target cell is not a column and a row");
      u.target = grid.Cell(in, at[0], at[1], "target cell");
    }
  }
  u.xp = in.Int(0, limits::kMaxAmount, "experience");
  u.improvementTime = in.Int(0, limits::kMaxTurns, "improvement time");
  u.power = in.Int(0, limits::kMaxStrength, "power");
  u.defense = in.Int(0, limits::kMaxStrength, "defence");
  u.visibilityRange = in.Int(0, limits::kMaxRange, "sight range");
  u.attackRange = in.Int(0, limits::kMaxRange, "attack range");
  u.currentHitPoints = in.Int(0, limits::kMaxStrength, "hit points");
  u.hitPoints = in.Int(0, limits::kMaxStrength, "maximum hit points");
  u.currentMovePoints = in.Int(-limits::kMaxMove, limits::kMaxMove, "move points left");
  u.movePoints = in.Int(0, limits::kMaxMove, "move points per turn");
  u.numInterceptions = in.Int(-limits::kMaxTurns, limits::kMaxTurns, "interceptions");
  u.nbTurnDefending = in.Int(0, limits::kMaxTurns, "turns defending");
  u.rank = in.Int(0, 1000, "rank");
  u.isAttacked = in.Bool();
  // The f suffix matters in these gates: the float nearest 2.1 is about 2.09999990, below the
  // double 2.1, so a comparison with the double would shut a 2.1 file out of its own gate.
  if (version >= 2.1f) u.armySize = in.Int(1, 1000, "army size");
  if (version >= 2.2f) u.cityHome = in.Int(-limits::kMaxId, limits::kMaxId, "home city");
  if (version >= 2.3f) u.terraforming = EnumLine<HexBiomeEnum>(in, "terraforming");
  if (version >= 2.5f) {
    u.transportCapacity = in.Int(0, 1000, "transport capacity");
    u.carrier = in.Int(-limits::kMaxId, limits::kMaxId, "carrier");
  }
  u.abilities = TextLines(in, "unit ability");
  u.promotions = EnumList<Game::UnitPromotionEnum>(in, "promotions");
  return u;
}

SavedPlayer ReadPlayer(Lines& in, const GridBounds& grid, float version) {
  SavedPlayer p;
  p.id = in.Int(-limits::kMaxId, limits::kMaxId, "player id");
  p.deviceId = std::string(in.Next());
  p.name = std::string(in.Next());
  p.control = EnumLine<Game::PlayerControlEnum>(in, "control");
  p.civilization = EnumLine<Game::CivilizationEnum>(in, "civilization");
  p.color = Floats3(in, "colour");
  p.currentResearch = EnumLine<Game::TechnologyTypeEnum>(in, "research");
  p.unitId = in.Int(-limits::kMaxId, limits::kMaxId, "unit id counter");
  p.cityId = in.Int(-limits::kMaxId, limits::kMaxId, "city id counter");
  if (version >= 2.7f) p.tacticId = in.Int(-limits::kMaxId, limits::kMaxId, "tactic id counter");
  p.gold = in.Int(-limits::kMaxAmount, limits::kMaxAmount, "gold");
  p.searchPoints = in.Int(-limits::kMaxAmount, limits::kMaxAmount, "research points");
  p.lastCityName = std::string(in.Next());
  {
    const std::size_t cells = static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
    // The line has no count before it; its length follows from the grid, 4096 items for 64 by 64
    // cells. An item other than "0" counts as seen.
    std::vector<std::string_view> items = in.Items(cells, "visibility");
    p.visibility.reserve(cells);
    for (std::string_view item : items) p.visibility.push_back(item != "0");
  }
  p.technologies = EnumList<Game::TechnologyTypeEnum>(in, "technologies");
  {
    const int n = in.Int(0, 100000, "research-in-progress count");
    std::vector<std::string_view> items = in.Items(2 * static_cast<std::size_t>(n), "research in progress");
    for (int i = 0; i < n; ++i)
      p.techInProgress.emplace_back(EnumNumber<Game::TechnologyTypeEnum>(in, items[2 * i], "technology in progress"),
                                    in.IntOf(items[2 * i + 1], -limits::kMaxAmount, limits::kMaxAmount, "research points"));
  }
  p.abilities = TextLines(in, "civilization ability");
  {
    const int n = in.Count("city count");
    for (int i = 0; i < n; ++i) p.cities.push_back(ReadCity(in, grid));
  }
  {
    const int n = in.Count("unit count");
    for (int i = 0; i < n; ++i) p.units.push_back(ReadUnit(in, grid, version));
  }
  // Both lists stand behind the units. Before 2.7 a player ends with the unit block, and the next
  // line belongs to the next player or, after the last one, is the diplomacy count.
  if (version >= 2.7f) {
    const int n = in.Int(0, 1000, "moon slot count");
    for (std::string_view item : in.Items(static_cast<std::size_t>(n), "moon buildings"))
      p.moonBuildings.push_back(EnumNumber<Game::BuildingTypeEnum>(in, item, "moon building"));
    const int e = in.Int(0, 1000, "extractor slot count");
    for (std::string_view item : in.Items(static_cast<std::size_t>(e), "extractors")) {
      std::vector<std::string_view> pair = Lines::SplitAtMost(item, ',', 3);
      if (pair.size() != 2) throw in.Fail("an extractor is not a column and a row");
      // An empty slot is recognised by its first number alone, and the second is not looked at.
      // The slot is still added, so the list keeps its announced length and later slots keep their
      // positions.
      if (pair[0] == "-1") {
        p.extractors.emplace_back();
        continue;
      }
      // A cell outside the grid is an empty slot: the slot is dropped, not the game.
      const int x = in.IntOf(pair[0], -1, kMaxGridSide, "extractor column");
      const int z = in.IntOf(pair[1], -1, kMaxGridSide, "extractor row");
      // On a grid 80 wide, column 100 becomes an empty slot, while column 2000 has already failed
      // the range of IntOf.
      if (x < 0 || z < 0 || x >= grid.width || z >= grid.height)
        p.extractors.emplace_back();
      else
        p.extractors.emplace_back(SavedCellRef{x, z});
    }
  }
  return p;
}

void Line(std::string& out, std::string_view s) {
  out.append(s);
  out.push_back('\n');
}
void Line(std::string& out, int n) { Line(out, Codec::FormatInt(n)); }
// Has a name of its own because a bool passed to Line would be promoted to int and go through
// FormatInt instead of FormatBool.
void LineBool(std::string& out, bool b) { Line(out, Codec::FormatBool(b)); }
// The separator follows the last item as well, so n items have n separators. The reader stops
// after n and does not meet the empty piece behind them.
void Item(std::string& out, int n) {
  out.append(Codec::FormatInt(n));
  out.push_back(';');
}
// No separator follows the row: the readers of a single cell demand exactly two pieces, and "3;4;"
// would split into three.
void CellLine(std::string& out, SavedCellRef c) {
  Line(out, Codec::FormatInt(c.x) + ";" + Codec::FormatInt(c.z));
}
// The reader takes numbers within a billion of zero, and no NaN.
float Readable(float f) { return f != f ? 0.0f : std::clamp(f, -1e9f, 1e9f); }
void Floats3Line(std::string& out, const std::array<float, 3>& f) {
  Line(out, Codec::FormatFloat(Readable(f[0])) + ";" + Codec::FormatFloat(Readable(f[1])) + ";" +
                Codec::FormatFloat(Readable(f[2])));
}
// A text value holds no line break: one would shift every later line.
std::string OneLine(std::string_view s) {
  std::string out(s);
  std::erase_if(out, [](char c) { return c == '\n' || c == '\r'; });
  return out;
}
void TextLine(std::string& out, std::string_view s) { Line(out, OneLine(s)); }
void CellItems(std::string& out, const std::vector<SavedCellRef>& cells) {
  Line(out, static_cast<int>(cells.size()));
  for (SavedCellRef c : cells) {
    Item(out, c.x);
    Item(out, c.z);
  }
  out.push_back('\n');
}
void IntItems(std::string& out, const std::vector<int>& values) {
  Line(out, static_cast<int>(values.size()));
  for (int v : values) Item(out, v);
  out.push_back('\n');
}
// TextLine strips line breaks, so an entry takes exactly one line and the count stays true. An
// empty entry still gets its blank line, which carries a meaning of its own for trade routes and
// unit abilities.
void TextBlock(std::string& out, const std::vector<std::string>& lines) {
  Line(out, static_cast<int>(lines.size()));
  for (const std::string& l : lines) TextLine(out, l);
}

}  // namespace

namespace {

// What inflation may produce for a grid of that many cells: every line of a saved game
// but the cell line, the players' sight lines and their cities' cell lists is short, and
// the cities, units and records of a game grow with its land.
constexpr std::size_t kInflatedBytesBase = 16u * 1024u * 1024u;
// For 64 by 64 cells the limit is 16 MiB + 4096 * 2048 bytes = 24 MiB. A grid of 1024 by 1024
// would come to 2064 MiB, unless the general limit, Utils::kMaxInflatedBytes, is lower.
constexpr std::size_t kInflatedBytesPerCell = 2048;
// The header, to the grid's height, lies well inside this.
constexpr std::size_t kHeaderBytes = 64 * 1024;

// The cells of the grid the header names, or nullopt for a version this program does not
// read (its layout is unknown; the caller refuses it by its version). Throws
// SavedGameError for a damaged header.
std::optional<std::size_t> HeaderGridCells(std::string_view head) {
  // Repeats the line positions of both parsers, because only the start of the text is at hand when
  // the size is needed. A change to the header lines of either layout has to be made here too.
  const float v = SavedGameVersionNumber(head);
  Lines in(head);
  const std::string_view version = in.Next();
  if (!IsSavedGameVersionSupported(version, Game::Global::saveGameVersion)) return std::nullopt;
  int width = 0;
  int height = 0;
  if (v < 2.0f) {
    in.Next();
    std::vector<std::string_view> items = Lines::SplitAtMost(in.Next(), ';', 3);
    if (items.size() != 2) throw in.Fail("the grid size is not a width and a height");
    width = in.IntOf(items[0], 1, kMaxGridSide, "grid width");
    height = in.IntOf(items[1], 1, kMaxGridSide, "grid height");
  } else {
    for (int line = 2; line <= (v >= 2.8f ? 19 : 18); ++line) in.Next();
    width = in.Int(1, kMaxGridSide, "grid width");
    height = in.Int(1, kMaxGridSide, "grid height");
  }
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

// Tries the plain form first and the compressed one after it. A compressed file is inflated twice,
// first only up to 64 KiB to learn its grid and then up to the limit that grid allows, so the
// limit is known before the bulk of the memory is spent.
std::string SavedGameFileText(std::string_view bytes) {
  std::string_view body = bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  std::string_view first = body.substr(0, body.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  try {
    (void)Codec::ParseFloat(first);
    return std::string(body);
  } catch (const Codec::CodecError&) {
  }
  // Takes the untouched bytes, not body: in a compressed file, three leading bytes that look like
  // the mark belong to the stream.
  const Codec::ByteSpan packed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto notSaved = [](const Codec::CodecError& e) {
    return SavedGameError(std::string("the file is neither a saved game nor a compressed one (") + e.what() + ")");
  };
  // A few hundred kilobytes can inflate to gigabytes: the header's grid says how much a
  // saved game of it may hold, and inflation stops there.
  std::size_t most = Utils::Utils::kMaxInflatedBytes;
  std::string text;
  try {
    std::string head = Codec::InflateRawTextPrefix(packed, kHeaderBytes);
    if (std::string_view(head).starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
    if (std::optional<std::size_t> cells = HeaderGridCells(head))
      most = std::min(most, kInflatedBytesBase + *cells * kInflatedBytesPerCell);
    // One byte past the limit tells a text too large from one that fits; one that fits
    // was inflated to the stream's proper end.
    text = Codec::InflateRawTextPrefix(packed, most + 1);
  } catch (const Codec::CodecError& e) {
    throw notSaved(e);
  }
  // Only the one extra byte can lift the size above the limit, so a text of exactly that many
  // bytes is accepted. Shifting by 20 turns bytes into whole MiB for the message.
  if (text.size() > most)
    throw SavedGameError("the file inflates to more than the " + std::to_string(most >> 20) +
                         " MB a saved game of its grid can hold");
  if (std::string_view(text).starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

float SavedGameVersionNumber(std::string_view text) {
  Lines in(text);
  std::string_view first = in.Next();
  try {
    const float v = Codec::ParseFloat(first);
    // Written as a negated range so that NaN, which fails both comparisons, is refused together
    // with negative numbers and those of a million or more.
    if (!(v >= 0 && v < 1e6f)) throw Codec::CodecError("");
    return v;
  } catch (const Codec::CodecError&) {
    throw SavedGameError("line 1: the version '" + Lines::Shown(first) + "' is no number");
  }
}

// Reads from top to bottom, and later steps rely on earlier ones: the version opens the gates, and
// the grid size sets the length of the cell and sight lines and bounds the cells. Numbers are held
// to ranges and enums here; whether the rules have a record for them is the question of
// CheckSavedGameRecords.
SavedGame ParseSavedGame(std::string_view text) {
  SavedGame g;
  g.versionNumber = SavedGameVersionNumber(text);
  Lines in(text);
  g.version = std::string(in.Next());
  if (g.versionNumber < 2.0f) throw SavedGameError("line 1: version " + g.version + " has the older layout");
  const float v = g.versionNumber;
  g.partyId = std::string(in.Next());
  g.turnNumber = in.Int(0, limits::kMaxTurns, "turn number");
  g.turnPlayerId = in.Int(-limits::kMaxId, limits::kMaxId, "turn player id");
  g.turnPlayerDeviceId = std::string(in.Next());
  g.mode = EnumLine<Game::PartyModeEnum>(in, "game mode");
  g.productionSpeed = in.Int(0, 1000, "production speed");
  g.hackTechnologies = in.Bool();
  g.alwaysAtWar = in.Bool();
  g.noSpy = in.Bool();
  g.noBarbarians = in.Bool();
  g.aiLevel = EnumLine<Game::AILevelEnum>(in, "computer level");
  g.numAI = in.Int(0, limits::kMaxPlayers, "number of computer players");
  g.numHumans = in.Int(0, limits::kMaxPlayers, "number of human players");
  g.useFogOfWar = in.Bool();
  g.worldType = EnumLine<HexWorldTypeEnum>(in, "world type");
  g.climat = EnumLine<HexWorldClimatEnum>(in, "climate");
  g.tutorial = in.Bool();
  // Before 2.8 the line does not exist and the optional stays empty, so PartyInfoFromText can
  // leave the party's own value alone.
  if (v >= 2.8f) g.timePerTurn = in.Int(0, limits::kMaxTurns, "time per turn");
  g.width = in.Int(1, kMaxGridSide, "grid width");
  g.height = in.Int(1, kMaxGridSide, "grid height");
  if (g.width % 8 != 0 || g.height % 8 != 0) throw in.Fail("Unsupported map size.");
  g.camera = Floats3(in, "camera position");
  const GridBounds grid{g.width, g.height};
  const std::size_t cells = static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
  {
    // Cell i starts at item 4 * i, with biome, resource, improvement and urban level in that
    // order. The improvement of cell 10 is item 42.
    std::vector<std::string_view> items = in.Items(4 * cells, "cell line");
    g.cells.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
      SavedCell& c = g.cells[i];
      c.biome = EnumNumber<HexBiomeEnum>(in, items[4 * i], "biome");
      c.resource = EnumNumber<Game::ResourceTypeEnum>(in, items[4 * i + 1], "resource");
      c.improvement = EnumNumber<Game::TerrainImprovementTypeEnum>(in, items[4 * i + 2], "improvement");
      c.urban = EnumNumber<Game::UrbanImprovementTypeEnum>(in, items[4 * i + 3], "urban level");
    }
  }
  {
    const int n = in.Count("river count");
    for (int i = 0; i < n; ++i) {
      // A river runs through a cell at most once.
      std::vector<std::string_view> items = in.SplitChecked(in.Next(), ';', 2 + cells, "river line");
      // A river line has no count, so its pieces decide: "12;7;0;1" starts at column 12, row 7 and
      // goes on in directions 0 and 1. A source without directions is accepted.
      if (items.size() < 2) throw in.Fail("a river line lacks its source");
      SavedRiver r;
      r.source = grid.Cell(in, items[0], items[1], "river source");
      for (std::size_t k = 2; k < items.size(); ++k) r.directions.push_back(in.IntOf(items[k], 0, 5, "river direction"));
      g.rivers.push_back(std::move(r));
    }
  }
  {
    const int n = in.Int(0, limits::kMaxPlayers, "player count");
    for (int i = 0; i < n; ++i) g.players.push_back(ReadPlayer(in, grid, v));
  }
  g.diplomacies = TextLines(in, "diplomacy");
  g.tactics = TextLines(in, "tactic");
  {
    const int n = in.Int(0, 100000, "tutorial event count");
    // With no events the writer leaves the list line out, unlike the other item lists. Calling
    // Items for 0 would take the line behind it, which is the spy count from 2.4 on.
    if (n > 0)
      for (std::string_view name : in.Items(static_cast<std::size_t>(n), "tutorial events")) g.tutorialEvents.emplace_back(name);
  }
  if (v >= 2.4f) g.spies = TextLines(in, "spy");
  // The world finds players, cities and units by id: two of one id would make every
  // lookup of it, and the links of tactics, carriers and trade routes, pick either.
  std::set<int> players, cities, units;
  // The sets are shared by the players, so cities of two different players may not have the same
  // id either. Cities and units have separate sets, so a city and a unit may share a number.
  for (const SavedPlayer& p : g.players) {
    if (!players.insert(p.id).second) throw SavedGameError("two players have the id " + std::to_string(p.id));
    for (const SavedCity& c : p.cities)
      if (!cities.insert(c.id).second) throw SavedGameError("two cities have the id " + std::to_string(c.id));
    for (const SavedUnit& u : p.units)
      if (!units.insert(u.id).second) throw SavedGameError("two units have the id " + std::to_string(u.id));
  }
  return g;
}

namespace {

// A value written by its name in older files, by its number in later ones.
template <GameEnum E>
E NameOrNumber(Lines& in, std::string_view item, std::string_view what) {
  if (std::optional<E> byName = ParseEnum<E>(item)) return *byName;
  return static_cast<E>(EnumNumber<E>(in, item, what));
}

std::uint32_t Seed(Lines& in, std::string_view item) {
  // Seeds may reach 4294967295, which IntOf cannot return. For an unsigned type from_chars accepts
  // neither a sign nor a leading space and reports overflow through ec; the comparison of ptr with
  // the end refuses trailing characters, as in "12a".
  std::uint32_t n = 0;
  auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
  if (item.empty() || ec != std::errc() || ptr != item.data() + item.size())
    throw in.Fail("the island seed '" + Lines::Shown(item) + "' is no unsigned number");
  return n;
}

}  // namespace

// The version gates follow the order of the lines in the file, not of the versions: the 0.38 lines
// stand between those of 0.29 and 0.35. Sorting them by version would misread the file.
SavedGameV1 ParseSavedGameV1(std::string_view text) {
  SavedGameV1 g;
  g.versionNumber = SavedGameVersionNumber(text);
  Lines in(text);
  g.version = std::string(in.Next());
  if (g.versionNumber >= 2.0f) throw SavedGameError("line 1: version " + g.version + " has the current layout");
  const float v = g.versionNumber;
  {
    std::vector<std::string_view> items = Lines::SplitAtMost(in.Next(), ';', 4);
    if (items.size() != 3) throw in.Fail("the camera position is not three integers");
    for (int i = 0; i < 3; ++i) g.camera[i] = in.IntOf(items[i], -1000000, 1000000, "camera position");
  }
  {
    std::vector<std::string_view> items = Lines::SplitAtMost(in.Next(), ';', 3);
    if (items.size() != 2) throw in.Fail("the grid size is not a width and a height");
    g.width = in.IntOf(items[0], 1, kMaxGridSide, "grid width");
    g.height = in.IntOf(items[1], 1, kMaxGridSide, "grid height");
    if (g.width % 8 != 0 || g.height % 8 != 0) throw in.Fail("Unsupported map size.");
  }
  g.useFogOfWar = in.Bool();
  g.resourceAmount = in.Int(0, 100, "resource amount");
  for (int& percent : g.biomePercents) percent = in.Int(0, 100, "biome percentage");
  g.turnNumber = in.Int(0, limits::kMaxTurns, "turn number");
  // The three values are dropped, but their lines have to be taken to keep the later reads in
  // step, and they must still be integers.
  for (int i = 0; i < 3; ++i) in.Int(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "ignored number");
  if (v >= 0.29f) g.climat = NameOrNumber<HexWorldClimatEnum>(in, in.Next(), "climate");
  if (v >= 0.38f) {
    // Speed gets a variable of its own because the order in which constructor arguments are
    // evaluated is not fixed: with both reads inside the parentheses, the flag's line could be
    // taken first.
    const int speed = in.Int(0, 1000, "production speed");
    g.speedAndWar = std::pair<int, bool>(speed, in.Bool());
  }
  if (v >= 0.35f) {
    g.victoryTurns = in.Int(0, std::numeric_limits<int>::max(), "victory turns");
    const int n = in.Int(0, 100, "victory condition count");
    if (n > 0)
      for (std::string_view item : in.Items(static_cast<std::size_t>(n), "victory conditions"))
        g.victories.push_back(ToInt(NameOrNumber<VictoryConditionEnum>(in, item, "victory condition")));
  }
  if (v >= 0.28f) {
    // The limit is 1000 pairs and the empty piece behind a final separator. "3;10;5;20;" splits
    // into five pieces: the pairs (3, 10) and (5, 20), then the empty one.
    std::vector<std::string_view> items = in.SplitChecked(in.Next(), ';', 2 * 1000 + 1, "rarity line");
    std::vector<std::pair<int, int>> rarities;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2)
      rarities.emplace_back(ToInt(NameOrNumber<Game::ResourceTypeEnum>(in, items[i], "resource")),
                            in.IntOf(items[i + 1], 0, 100000, "rarity"));
    // An odd number of pieces is right only if the last is that empty piece; "3;10;5" stops inside
    // a pair and is refused.
    if (items.size() % 2 != 0 && !items.back().empty())
      throw in.Fail("the rarity line ends inside a pair");
    g.rarities = std::move(rarities);
  }
  if (v >= 0.31f) g.islandsAsCells = in.Bool();
  const int islands = in.Count("island count");
  for (int i = 0; i < islands; ++i) {
    if (g.islandsAsCells) {
      std::vector<std::string_view> head = Lines::SplitAtMost(in.Next(), ';', 4);
      if (head.size() < 3) throw in.Fail("an island lacks its seeds");
      // The two seeds are checked but not kept, since the cells themselves stand on the next line.
      Seed(in, head[1]);
      Seed(in, head[2]);
      std::vector<std::string_view> items = in.SplitChecked(in.Next(), ';', 2 + 3 * static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), "island cell line");
      std::vector<SavedIslandCell> cells;
      // Item 0 is not read; triples of biome, column and row start at item 1. One cell with a
      // final separator makes 5 pieces, and the loop ends at k = 4 without touching the empty one.
      // Those two extra pieces are the 2 in the limit above.
      for (std::size_t k = 1; k + 1 < items.size(); k += 3) {
        if (k + 2 >= items.size()) throw in.Fail("an island cell lacks its row");
        SavedIslandCell c;
        c.biome = ToInt(NameOrNumber<HexBiomeEnum>(in, items[k], "biome"));
        c.x = in.IntOf(items[k + 1], 0, g.width - 1, "island cell column");
        c.z = in.IntOf(items[k + 2], 0, g.height - 1, "island cell row");
        cells.push_back(c);
      }
      g.cellIslands.push_back(std::move(cells));
    } else {
      std::vector<std::string_view> items = Lines::SplitAtMost(in.Next(), ';', 11);
      // Index 9, the random-biome flag, is the last one used, so ten items are enough and what
      // follows is ignored. Items 0, 1, 2 and 7 are not looked at.
      if (items.size() < 10) throw in.Fail("an island line holds fewer than ten items");
      SavedIslandSeed s;
      std::vector<std::string_view> at = Lines::SplitAtMost(items[3], '/', 3);
      if (at.size() != 2) throw in.Fail("an island position is not a column and a row");
      s.x = in.IntOf(at[0], 0, g.width - 1, "island column");
      s.z = in.IntOf(at[1], 0, g.height - 1, "island row");
      s.seed = Seed(in, items[4]);
      s.islandSeed = Seed(in, items[5]);
      s.shape = NameOrNumber<HexIslandShapeEnum>(in, items[6], "island shape");
      const std::string_view size = items[8];
      // The same words choose the side length here and the type number below, so the two chains
      // must be changed together: "Large" gives 32 and 3. A word that is not listed gives 8 and 1
      // instead of an error.
      s.size = size == "Medium" ? 16 : size == "Large" ? 32 : size == "ExtraLarge" ? 64 : 8;
      s.islandType = size == "Medium" ? 2 : size == "Large" ? 3 : size == "ExtraLarge" ? 4 : 1;
      try {
        s.randomBiome = Codec::ParseBool(items[9]);
      } catch (const Codec::CodecError&) {
        throw in.Fail("the random-biome flag is no True or False");
      }
      g.seedIslands.push_back(s);
    }
  }
  return g;
}

void CheckSavedGameRecords(const SavedGame& g, const Game::GameData& rules) {
  using namespace Game;
  auto need = [](bool found, const std::string& what) {
    if (!found) throw SavedGameError("the rules hold no " + what);
  };
  // Has no exception for 0, unlike the three checks that follow, where 0 means none: a unit must
  // have a type. For a city that builds no unit, the caller therefore tests for 0 first.
  auto unitType = [&](int n) { need(rules.GetUnitType(static_cast<UnitTypeEnum>(n)), "unit type " + std::to_string(n)); };
  auto building = [&](int n) {
    need(n == 0 || rules.GetBuildingType(static_cast<BuildingTypeEnum>(n)), "building " + std::to_string(n));
  };
  auto tech = [&](int n) {
    need(n == 0 || rules.GetTechnology(static_cast<TechnologyTypeEnum>(n)), "technology " + std::to_string(n));
  };
  auto improvement = [&](int n) {
    need(n == 0 || rules.GetTerrainImprovementType(static_cast<TerrainImprovementTypeEnum>(n)),
         "improvement " + std::to_string(n));
  };
  for (const SavedCell& c : g.cells) {
    need(c.resource == 0 || rules.GetResourceType(static_cast<ResourceTypeEnum>(c.resource)), "resource " + std::to_string(c.resource));
    improvement(c.improvement);
    need(c.urban == 0 || rules.GetUrbanImprovementType(static_cast<UrbanImprovementTypeEnum>(c.urban)), "urban level " + std::to_string(c.urban));
  }
  // Lives outside the player loop so that cities of different players are compared as well.
  std::set<std::pair<int, int>> centres;
  for (const SavedPlayer& p : g.players) {
    need(p.civilization == 0 || rules.GetCivilization(static_cast<CivilizationEnum>(p.civilization)),
         "civilization " + std::to_string(p.civilization));
    tech(p.currentResearch);
    for (int t : p.technologies) tech(t);
    for (int b : p.moonBuildings) building(b);
    for (const SavedCity& c : p.cities) {
      if (!centres.insert({c.location.x, c.location.z}).second)
        throw SavedGameError("two cities stand on cell " + std::to_string(c.location.x) + ";" + std::to_string(c.location.z));
      building(c.building);
      if (c.unit != 0) unitType(c.unit);
      for (int b : c.buildings) building(b);
    }
    for (const SavedUnit& u : p.units) {
      unitType(u.type);
      improvement(u.improvement);
      for (int pr : u.promotions)
        need(rules.GetUnitPromotion(static_cast<UnitPromotionEnum>(pr)), "promotion " + std::to_string(pr));
    }
  }
}

// Every number is written inside the range its reader accepts: a store or a counter a
// long game pushed beyond would otherwise make the game's own saves refuse to load.
std::string SavedGameText(const SavedGame& g) {
  std::string out;
  out.reserve(g.cells.size() * 40 + 4096);
  const float v = g.versionNumber;
  TextLine(out, g.version);
  TextLine(out, g.partyId);
  Line(out, std::clamp(g.turnNumber, 0, limits::kMaxTurns));
  Line(out, std::clamp(g.turnPlayerId, -limits::kMaxId, limits::kMaxId));
  TextLine(out, g.turnPlayerDeviceId);
  // Enum numbers go out unclamped, since a clamp could turn one value into another. They must
  // already name a member, or the reader refuses the text.
  Line(out, g.mode);
  Line(out, std::clamp(g.productionSpeed, 0, 1000));
  LineBool(out, g.hackTechnologies);
  LineBool(out, g.alwaysAtWar);
  LineBool(out, g.noSpy);
  LineBool(out, g.noBarbarians);
  Line(out, g.aiLevel);
  Line(out, std::clamp(g.numAI, 0, limits::kMaxPlayers));
  Line(out, std::clamp(g.numHumans, 0, limits::kMaxPlayers));
  LineBool(out, g.useFogOfWar);
  Line(out, g.worldType);
  Line(out, g.climat);
  LineBool(out, g.tutorial);
  // A 2.8 reader needs this line in any case, so 120 is written if no time was set.
  if (v >= 2.8f) Line(out, std::clamp(g.timePerTurn.value_or(120), 0, limits::kMaxTurns));
  // The reader derives the length of the cell line and the sight lines from these two numbers, so
  // cells and each player's visibility must hold width * height entries.
  Line(out, g.width);
  Line(out, g.height);
  Floats3Line(out, g.camera);
  for (const SavedCell& c : g.cells) {
    Item(out, c.biome);
    Item(out, c.resource);
    Item(out, c.improvement);
    Item(out, c.urban);
  }
  out.push_back('\n');
  Line(out, static_cast<int>(g.rivers.size()));
  for (const SavedRiver& r : g.rivers) {
    // No separator ends this line, because the reader takes the pieces behind the source as
    // directions, and an empty piece would be read as one more.
    std::string l = Codec::FormatInt(r.source.x) + ";" + Codec::FormatInt(r.source.z);
    for (int d : r.directions) {
      l += ';';
      l += Codec::FormatInt(d);
    }
    Line(out, l);
  }
  Line(out, static_cast<int>(g.players.size()));
  for (const SavedPlayer& p : g.players) {
    Line(out, std::clamp(p.id, -limits::kMaxId, limits::kMaxId));
    TextLine(out, p.deviceId);
    TextLine(out, p.name);
    Line(out, p.control);
    Line(out, p.civilization);
    Floats3Line(out, p.color);
    Line(out, p.currentResearch);
    Line(out, std::clamp(p.unitId, -limits::kMaxId, limits::kMaxId));
    Line(out, std::clamp(p.cityId, -limits::kMaxId, limits::kMaxId));
    if (v >= 2.7f) Line(out, std::clamp(p.tacticId, -limits::kMaxId, limits::kMaxId));
    Line(out, std::clamp(p.gold, -limits::kMaxAmount, limits::kMaxAmount));
    Line(out, std::clamp(p.searchPoints, -limits::kMaxAmount, limits::kMaxAmount));
    TextLine(out, p.lastCityName);
    for (bool seen : p.visibility) out.append(seen ? "1;" : "0;");
    out.push_back('\n');
    IntItems(out, p.technologies);
    Line(out, static_cast<int>(p.techInProgress.size()));
    for (auto [t, points] : p.techInProgress) {
      Item(out, t);
      Item(out, std::clamp(points, -limits::kMaxAmount, limits::kMaxAmount));
    }
    out.push_back('\n');
    TextBlock(out, p.abilities);
    Line(out, static_cast<int>(p.cities.size()));
    for (const SavedCity& c : p.cities) {
      Line(out, std::clamp(c.id, -limits::kMaxId, limits::kMaxId));
      CellLine(out, c.location);
      TextLine(out, c.name);
      Line(out, std::clamp(c.size, 0, 1000));
      LineBool(out, c.isFloating);
      Line(out, std::clamp(c.currentHP, 0, limits::kMaxStrength));
      Line(out, c.constructionType);
      Line(out, c.building);
      Line(out, c.unit);
      Line(out, std::clamp(c.totalProduction, -limits::kMaxAmount, limits::kMaxAmount));
      Line(out, std::clamp(c.totalFood, -limits::kMaxAmount, limits::kMaxAmount));
      Line(out, std::clamp(c.totalCulture, -limits::kMaxAmount, limits::kMaxAmount));
      LineBool(out, c.isCapital);
      Line(out, c.manage);
      Line(out, std::clamp(c.nbCityExpansions, 0, limits::kMaxTurns));
      LineBool(out, c.hasBought);
      Line(out, std::clamp(c.movePoints, -limits::kMaxMove, limits::kMaxMove));
      LineBool(out, c.isAttacked);
      CellItems(out, c.territory);
      CellItems(out, c.workingTerritory);
      IntItems(out, c.buildings);
      TextBlock(out, c.tradeRoutes);
    }
    Line(out, static_cast<int>(p.units.size()));
    for (const SavedUnit& u : p.units) {
      Line(out, std::clamp(u.id, -limits::kMaxId, limits::kMaxId));
      CellLine(out, u.location);
      Line(out, u.type);
      Line(out, u.order);
      Line(out, u.improvement);
      if (u.target)
        CellLine(out, *u.target);
      else
        out.push_back('\n');
      Line(out, std::clamp(u.xp, 0, limits::kMaxAmount));
      Line(out, std::clamp(u.improvementTime, 0, limits::kMaxTurns));
      Line(out, std::clamp(u.power, 0, limits::kMaxStrength));
      Line(out, std::clamp(u.defense, 0, limits::kMaxStrength));
      Line(out, std::clamp(u.visibilityRange, 0, limits::kMaxRange));
      Line(out, std::clamp(u.attackRange, 0, limits::kMaxRange));
      Line(out, std::clamp(u.currentHitPoints, 0, limits::kMaxStrength));
      Line(out, std::clamp(u.hitPoints, 0, limits::kMaxStrength));
      Line(out, std::clamp(u.currentMovePoints, -limits::kMaxMove, limits::kMaxMove));
      Line(out, std::clamp(u.movePoints, 0, limits::kMaxMove));
      Line(out, std::clamp(u.numInterceptions, -limits::kMaxTurns, limits::kMaxTurns));
      Line(out, std::clamp(u.nbTurnDefending, 0, limits::kMaxTurns));
      Line(out, std::clamp(u.rank, 0, 1000));
      LineBool(out, u.isAttacked);
      // These clamps repeat the bounds of the matching reads in ReadUnit, so a range has to be
      // changed in both places. An army size of 0 goes out as 1, the lowest the reader takes.
      if (v >= 2.1f) Line(out, std::clamp(u.armySize, 1, 1000));
      if (v >= 2.2f) Line(out, std::clamp(u.cityHome, -limits::kMaxId, limits::kMaxId));
      if (v >= 2.3f) Line(out, u.terraforming);
      if (v >= 2.5f) {
        Line(out, std::clamp(u.transportCapacity, 0, 1000));
        Line(out, std::clamp(u.carrier, -limits::kMaxId, limits::kMaxId));
      }
      TextBlock(out, u.abilities);
      IntItems(out, u.promotions);
    }
    if (v >= 2.7f) {
      IntItems(out, p.moonBuildings);
      Line(out, static_cast<int>(p.extractors.size()));
      for (const std::optional<SavedCellRef>& e : p.extractors)
        out.append(e ? Codec::FormatInt(e->x) + "," + Codec::FormatInt(e->z) + ";" : std::string("-1,-1;"));
      out.push_back('\n');
    }
  }
  TextBlock(out, g.diplomacies);
  TextBlock(out, g.tactics);
  // Events are written for a tutorial party only. A name must not contain ';', since the reader
  // splits there. The 0 of the other branch stands alone, without a list line behind it.
  if (g.tutorial && !g.tutorialEvents.empty()) {
    Line(out, static_cast<int>(g.tutorialEvents.size()));
    std::string l;
    for (const std::string& name : g.tutorialEvents) l += OneLine(name) + ";";
    Line(out, l);
  } else {
    Line(out, 0);
  }
  if (v >= 2.4f) TextBlock(out, g.spies);
  return out;
}

Codec::Bytes SavedGameFileBytes(const std::string& text, bool compress) {
  // The compressed form gets no byte-order mark; SavedGameFileText recognises it by a first line
  // that does not read as a number.
  if (compress) return Utils::Utils::Compress(text);
  Codec::Bytes out;
  out.reserve(text.size() + 3);
  for (unsigned char c : std::string_view("\xEF\xBB\xBF")) out.push_back(c);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

bool IsSavedGameVersionSupported(std::string_view fileVersion, std::string_view programVersion) {
  auto parts = [](std::string_view s) -> std::optional<std::vector<long long>> {
    std::vector<long long> out;
    // Stopping at 17 parts bounds the work for a long run of dots. A part must be a number to its
    // very end: from_chars accepts a minus for a signed type, hence the test for n < 0, and an
    // empty part, as in "2..8", makes the version unreadable.
    for (std::string_view p : Lines::SplitAtMost(s, '.', 17)) {
      long long n = 0;
      auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
      if (p.empty() || ec != std::errc() || ptr != p.data() + p.size() || n < 0) return std::nullopt;
      out.push_back(n);
    }
    return out;
  };
  std::optional<std::vector<long long>> file = parts(fileVersion), program = parts(programVersion);
  if (!file || !program) return false;
  const std::size_t n = std::max(file->size(), program->size());
  // Padding with zeros makes "2" equal to "2.0". The vectors then compare from the left: "2.8.1"
  // against "2.8" is 2, 8, 1 against 2, 8, 0, which is newer and so not supported.
  file->resize(n, 0);
  program->resize(n, 0);
  return *file <= *program;
}

}  // namespace Kelvarin::Hex

#include "engine/Files.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CityEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Hex {

// Parses the whole text, so a file damaged far below its header throws here too, as does one of
// the older layout. Only the settings and the players' own values are copied; the map, cities and
// units are dropped with g.
std::shared_ptr<Game::Party> PartyInfoFromText(std::string_view text) {
  const SavedGame g = ParseSavedGame(text);
  auto party = std::make_shared<Game::Party>();
  party->version = g.version;
  party->id = g.partyId;
  party->turnNumber = g.turnNumber;
  party->mode = static_cast<Game::PartyModeEnum>(g.mode);
  party->productionSpeed = g.productionSpeed;
  party->hackTechnologies = g.hackTechnologies;
  party->alwaysAtWar = g.alwaysAtWar;
  party->noSpy = g.noSpy;
  party->noBarbarians = g.noBarbarians;
  party->aiLevel = static_cast<Game::AILevelEnum>(g.aiLevel);
  party->numAI = g.numAI;
  party->numHumans = g.numHumans;
  party->worldParam.useFogOfWar = g.useFogOfWar;
  party->worldParam.worldType = static_cast<HexWorldTypeEnum>(g.worldType);
  party->worldParam.climat = static_cast<HexWorldClimatEnum>(g.climat);
  party->tutorial = g.tutorial;
  if (g.timePerTurn) party->timePerTurn = *g.timePerTurn;
  party->worldParam.xSize = g.width;
  party->worldParam.zSize = g.height;
  // The rules may be absent at this point; the players then get a null civilization and the rest
  // of the party is still filled in.
  const Game::GameData* rules = Game::GameData::instance.get();
  for (const SavedPlayer& sp : g.players) {
    auto p = std::make_shared<Game::Player>();
    p->id = sp.id;
    p->deviceId = sp.deviceId;
    p->name = sp.name;
    p->control = static_cast<Game::PlayerControlEnum>(sp.control);
    p->civilization = rules ? rules->GetCivilization(static_cast<Game::CivilizationEnum>(sp.civilization)) : nullptr;
    p->unitId = sp.unitId;
    p->cityId = sp.cityId;
    p->tacticId = sp.tacticId;
    p->gold = sp.gold;
    p->searchPoints = sp.searchPoints;
    p->lastCityName = sp.lastCityName;
    party->players.push_back(p);
  }
  // In a LAN game the player to move is found by device id, in the other modes by player id. The
  // first match wins, and without one playerTurn stays as the new party had it.
  for (const auto& p : party->players)
    if (party->mode == Game::PartyModeEnum::Lan ? p->deviceId == g.turnPlayerDeviceId : p->id == g.turnPlayerId) {
      party->playerTurn = p;
      break;
    }
  return party;
}

std::shared_ptr<Game::Party> GetPartyInfoFromFile(const std::string& fileName) {
  std::optional<std::string> bytes = Engine::ReadFile(fileName);
  if (!bytes) throw SavedGameError("cannot open the saved game " + fileName);
  return PartyInfoFromText(SavedGameFileText(*bytes));
}

std::string GameTooOldText() {
  return Utils::TranslationManager::GetTranslation(kGameTooOldKey)
      .value_or("A newer version of the game is needed. Please update the game.");
}

bool CheckIfPartyVersionIsSupported(const Game::Party& party) {
  return IsSavedGameVersionSupported(party.version, Game::Global::saveGameVersion);
}

}  // namespace Kelvarin::Hex
