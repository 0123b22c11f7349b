#pragma once

// Figures of an autoplay game for balance reports: one JSON line per turn (standard JSON)
// with each player's cities, gold, income, research, era and score, and what happened
// during the turn — units that appeared (by the unit type's category and era), wars that
// began, cities that changed hands or went. Found by comparing the party with the turn
// before, so nothing in the rules has to report to it; a unit built and lost within one
// turn is not seen.

#include <map>
#include <set>
#include <vector>
#include <string>
#include <utility>

namespace Kelvarin::Game {
class GameData;
class Party;
struct UnitType;
}  // namespace Kelvarin::Game

namespace Kelvarin::App {

// The report's unit categories: "civilian", "landMelee", "landRanged", "mounted",
// "siege", "naval", "air", "missile".
std::string UnitReportCategory(const Game::UnitType& type);

class AutoplayStats {
 public:
  explicit AutoplayStats(const Game::GameData& rules);
  // Notes the party as it stands at the start, so the start units count as built on no turn.
  void Begin(const Game::Party& party);
  // The line of the turn just ended (no newline).
  std::string Turn(const Game::Party& party, int turn);

 private:
  std::map<int, std::string> unitEra_;  // unit type number -> era of the technology that brings it
  std::set<int> unitsSeen_;
  std::map<int, int> cityOwner_;  // centre cell index -> owner id
  std::set<std::pair<int, int>> atWar_;
  bool begun_ = false;
};

}  // namespace Kelvarin::App
