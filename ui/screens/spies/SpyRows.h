#pragma once
// What the spies panel shows, apart from its widgets: a spy's row, the players a spy can
// be sent to and their cities with the travel time. Icons are the shipped pictures'
// resource paths, empty where there is none to show.
#include <string>
#include <vector>

namespace Kelvarin::Game {
class City;
class Party;
class Player;
class Spy;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

// A city's picture: its size's stage in its owner's era.
std::string CityStageIcon(const Game::City& city);
// A player's civilization picture.
std::string CivilizationIcon(const Game::Player& player);

struct SpyRowText {
  std::string level, name, action, turns, city;
  std::string cityIcon, ownerIcon;  // of the city the spy stands in
  float xp = 0;          // towards the next level, 0 to 1
  bool canOrder = false;  // no mission running
};
SpyRowText SpyRowOf(const Game::Spy& spy);

// The user first, then every other player of the party he has met, the barbarians left out.
std::vector<Game::Player*> DestinationPlayers(const Game::Party& party, const Game::Player& user);

struct DestinationCity {
  Game::City* city = nullptr;
  std::string size, name, time;
  std::string icon;  // CityStageIcon
};
// The player's cities the user sees now, without the one the spy stands in.
std::vector<DestinationCity> DestinationCities(const Game::Spy& spy, const Game::Player& owner,
                                               const Game::Player& user);

}  // namespace Kelvarin::UI
