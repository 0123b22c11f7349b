#pragma once
// What the player list and the relations board show, without widgets: the civilizations
// the user has met, each one's four scores, the name a header reads and the text and
// colour of a relation.
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::Game {
class Party;
class Player;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

// A row of the player list: the figures in decimal.
struct PlayerFigures {
  std::string name, power, research, population, extent;
  Game::DiplomacyTypeEnum relation = Game::DiplomacyTypeEnum::Unknown;  // the user's with him
  // The shipped pictures' paths, empty where there is none: his civilization's and that
  // of the relation in force.
  std::string icon, relationIcon;
};
PlayerFigures FiguresOf(const Game::Player& user, const Game::Player& player);

// The players the user has met, in the order of his relations: neither side a barbarian,
// the relation no longer Unknown.
std::vector<std::shared_ptr<Game::Player>> MetPlayers(const Game::Player& user);

// The relation's name ("Peace", "War" ...) and the colour it is drawn in.
std::string RelationText(Game::DiplomacyTypeEnum relation);
Engine::Color RelationColor(Game::DiplomacyTypeEnum relation);

// The relations board: the party's players who are not barbarians, in list order, and
// the number of cells of each row (those players and the header).
std::vector<std::shared_ptr<Game::Player>> BoardPlayers(const Game::Party& party);
int BoardSize(const Game::Party& party);
// A header: the user's own name, another player's once the user has met him, else
// "Unknown".
std::string BoardHeader(const Game::Player& user, const Game::Player& player);

}  // namespace Kelvarin::UI
