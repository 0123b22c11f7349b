#pragma once
// The rules catalogue in the loaded language: names keyed by their enumeration value's
// name (so translating again gives the same names), descriptions and civilization
// ability names keyed by their current text (so they keep their first translation). A
// key without a text leaves its name as it was, except the random civilization's name
// and leader, which take the text of "Random" as it comes.
namespace Kelvarin::Game {
class GameData;
}

namespace Kelvarin::UI {

void TranslateCatalogue(Game::GameData& rules);

}  // namespace Kelvarin::UI
