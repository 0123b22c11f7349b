#pragma once

// Figures of an autoplay game for balance reports: one JSON line per turn (standard JSON)
// with each player's cities, gold, income, research, era and score, and what happened
// during the turn — units created (by the unit type's category and era; the world tells
// of each, so a missile built and fired within its turn counts), wars that began, cities
// that changed hands or went (found by comparing the party with the turn before),
// alliances and friendships formed, the trade routes standing, idle work boats.

#include <map>
#include <set>
#include <vector>
#include <string>
#include <utility>

namespace Kelvarin::Game {
class GameData;
class Party;
class Unit;
struct UnitType;
}  // namespace Kelvarin::Game

namespace Kelvarin::App {

// The report's unit categories: "civilian", "landMelee", "landRanged", "mounted",
// "siege", "naval", "air", "missile".
std::string UnitReportCategory(const Game::UnitType& type);

class AutoplayStats {
 public:
  explicit AutoplayStats(const Game::GameData& rules);
  // Notes the party as it stands at the start.
  void Begin(const Game::Party& party);
  // A unit the world just created; it is listed in the line of the turn under way.
  void UnitCreated(const Game::Unit& unit);
  // The line of the turn just ended (no newline).
  std::string Turn(const Game::Party& party, int turn);

 private:
  std::map<int, std::string> unitEra_;  // unit type number -> era of the technology that brings it
  struct Created {
    int player;
    std::string type, category, era;
    std::string builderEra;  // the owner's era when it was built
    bool obsolete = false;   // the owner had a later type of its upgrade line
  };
  std::vector<Created> created_;
  std::map<int, int> cityOwner_;  // centre cell index -> owner id
  std::set<std::pair<int, int>> atWar_, allied_, friends_;
  bool begun_ = false;
};

}  // namespace Kelvarin::App
