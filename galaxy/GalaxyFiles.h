#pragma once
// The galaxy's two text files: "places.txt" (id;column;row per line) and "routes.txt"
// (id;first place id;second place id;a number kept for the file's form). Every field is
// a decimal int; columns and rows must lie on the lattice, ids must be unique, and a
// route must name places the place file gave. The first fault stops the load with its
// file and line; what was read before it stays.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvarin::Game::Space {

class SpaceGrid;

struct GalaxyFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kPlacesFile = "places.txt";
inline constexpr const char* kRoutesFile = "routes.txt";

// The lines of a text, without their line ends; a last line end opens no empty line.
std::vector<std::string_view> SplitLines(std::string_view text);
// The first `count` fields of a line as ints (extra fields are ignored); `where` names
// the line in the error.
std::vector<int> ReadFields(std::string_view line, std::size_t count, const std::string& where);

// After how many lines the loader gives the frame back: about a hundred times a file,
// and after the first line only when the file has fewer than a hundred.
bool YieldsAfterLine(std::size_t lineIndex, std::size_t lineCount);

// The grid's places and routes as the two files' texts, places and routes in the order
// they were made.
std::string PlacesText(const SpaceGrid& grid);
std::string RoutesText(const SpaceGrid& grid);
// Writes both files into `folder` (each replaced atomically); false on a failed write.
bool SaveGalaxy(const SpaceGrid& grid, const std::filesystem::path& folder);

// A random galaxy for tests, benches and the shipped sample: `count` places spread over
// columns 0..width-1 and rows 0..height-1, each joined to up to `links` of its nearest
// places, every place a star system and shown. The same seed gives the same galaxy.
struct GalaxyShape {
  int count = 1000;
  int width = 400, height = 400;
  int links = 3;
  std::uint32_t seed = 1;
};
void MakeGalaxy(SpaceGrid& grid, const GalaxyShape& shape);

}  // namespace Kelvarin::Game::Space
