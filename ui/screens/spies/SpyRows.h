#pragma once
// What the spies panel shows, apart from its widgets: a spy's row, the players a spy can
// be sent to and their cities with the travel time.
#include <string>
#include <vector>

namespace Kelvarin::Game {
class City;
class Party;
class Player;
class Spy;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

struct SpyRowText {
  std::string level, name, action, turns, city;
  float xp = 0;          // towards the next level, 0 to 1
  bool canOrder = false;  // no mission running
};
SpyRowText SpyRowOf(const Game::Spy& spy);

// The user first, then every other player of the party he has met, the barbarians left out.
std::vector<Game::Player*> DestinationPlayers(const Game::Party& party, const Game::Player& user);

struct DestinationCity {
  Game::City* city = nullptr;
  std::string size, name, time;
};
// The player's cities the user sees now, without the one the spy stands in.
std::vector<DestinationCity> DestinationCities(const Game::Spy& spy, const Game::Player& owner,
                                               const Game::Player& user);

}  // namespace Kelvarin::UI
