#pragma once

// `vdn generate`: makes a world headless and writes it as a map file.
//
//   vdn generate --seed N --size NAME --type NAME --climate NAME --out FILE.vdnm
//
// Sizes are the rules catalogue's world sizes (VerySmall, Small, Medium, Big, Custom);
// types and climates are the world type and climate names. The engine's own generator
// is seeded from the world seed as well, so one command line always writes the same file.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::App {

struct GenerateOptions {
  std::uint32_t seed = 1;
  Hex::HexWorldSizeEnum size = Hex::HexWorldSizeEnum::Small;
  Hex::HexWorldTypeEnum type = Hex::HexWorldTypeEnum::Random;
  Hex::HexWorldClimatEnum climate = Hex::HexWorldClimatEnum::Normal;
  std::optional<std::string> out;  // nothing: generate and report only
};

// Parses the command's arguments; an error text on failure.
std::optional<std::string> ParseGenerateOptions(const std::vector<std::string>& args, GenerateOptions& options);

// Generates the world of `options` with the rules of the data folder, prints the time it
// took and a summary, and writes the map file when one is named. 0 on success.
// With `leaveWorldToProcessEnd` the generated world is not torn down: the process is
// about to end and frees it at once, instead of destroying its cells one by one (for the
// command of the program itself, never for a caller that goes on running).
int RunGeneration(const GenerateOptions& options, std::ostream& out, std::ostream& err,
                  bool leaveWorldToProcessEnd = false);

int GenerateCommand(Context& ctx);

}  // namespace Kelvarin::App
