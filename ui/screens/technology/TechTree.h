#pragma once
// What the technology screens show, apart from their widgets: the tree's placement from
// the catalogue's authored grid positions, each technology's colour by the user's
// progress, the research list with its times and bars, and the things a technology
// unlocks as each screen lists them.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {
struct BuildingType;
class GameData;
class Player;
struct TechnologyType;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

// One tree column and row in the content's units; a node is kNodeSize big, and its links
// leave its right edge and reach the left edge of the next at mid-height.
inline constexpr float kTreeColumn = 250, kTreeRow = 100;
inline constexpr Engine::Vec2 kTreeNodeSize{200, 80};
inline constexpr float kTreeBottomMargin = 140;

struct TechTreeNode {
  const Game::TechnologyType* tech = nullptr;
  Engine::Vec2 position;  // of its top-left corner from the content's top-left, y up
};
struct TechTreeLink {
  const Game::TechnologyType* from = nullptr;  // the prerequisite
  const Game::TechnologyType* to = nullptr;    // what it leads to
  Engine::Vec2 start, end;
};
struct TechTreeLayout {
  std::vector<TechTreeNode> nodes;  // catalogue order, type None left out
  std::vector<TechTreeLink> links;  // catalogue order, then each leadsTo in its order
  Engine::Vec2 contentSize;
  const TechTreeNode* Find(Game::TechnologyTypeEnum type) const;
};

// Column x and row y of a technology sit at (x × 250, −(y × 100)); the content reaches
// the last column's right edge and 140 below the last row. A leadsTo entry naming no
// placed technology draws no link.
TechTreeLayout LayOutTechTree(const std::vector<Game::TechnologyType>& technologies);

enum class TechProgress { Open, Current, Parked, Known };
TechProgress ProgressOf(const Game::Player& player, const Game::TechnologyType& tech);
// Grey known, light yellow parked points, light blue the current research, else white.
Engine::Color TreeColour(TechProgress progress);

// The research list: the current research first, then every technology open to research.
struct ResearchRow {
  const Game::TechnologyType* tech = nullptr;
  float fill = 0;    // points gathered / cost
  std::string time;  // turns, or "~" when research stands still
};
std::vector<ResearchRow> ResearchRows(const Game::Player& player);
std::string ResearchTimeText(int turns);

enum class UnlockKind { Building, Unit, Improvement, Urban };
struct Unlock {
  UnlockKind kind = UnlockKind::Building;
  std::string name;
  std::string icon;
  std::string image;  // a unit's large picture; empty for the others
};
// What a row of the detail window shows: a unit's large picture, the icon of the others.
const std::string& DetailPicture(const Unlock& unlock);
// A research row's five: every building, its units, improvements and urban improvements.
std::vector<Unlock> ResearchRowUnlocks(const Game::GameData& rules, const Game::TechnologyType& tech);
// A tree node's four: buildings of no or the user's civilization first.
std::vector<Unlock> TreeNodeUnlocks(const Game::GameData& rules, const Game::TechnologyType& tech,
                                    Game::CivilizationEnum civilization);
// The buildings a technology brings the civilization: those of no or of that
// civilization, less each one another of them replaces.
std::vector<const Game::BuildingType*> ShownBuildings(const Game::GameData& rules, const Game::TechnologyType& tech,
                                                     Game::CivilizationEnum civilization);
// The announcement's six: a building replaced by another of the same technology is left
// out, as are buildings of other civilizations.
std::vector<Unlock> DiscoveredUnlocks(const Game::GameData& rules, const Game::TechnologyType& tech,
                                      Game::CivilizationEnum civilization, std::size_t most = 6);
// The detail window's rows: the same, all of them, the units first.
std::vector<Unlock> DetailUnlocks(const Game::GameData& rules, const Game::TechnologyType& tech,
                                  Game::CivilizationEnum civilization);

// The user's civilization, None without one.
Game::CivilizationEnum CivilizationOf(const Game::Player& player);

}  // namespace Kelvarin::UI
