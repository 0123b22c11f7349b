#pragma once
// A computer player's empire-wide choices at its end of turn: what to research, whether
// a city starts a settler, what idle cities build, and where its spies go. The world
// scene's per-player end of turn runs CheckTactics (ai/WarPlanning.h), then DoEndOfTurn,
// for a player whose control is AI; the barbarians run neither.
#include <optional>

#include "model/enums/DiplomacyEnums.h"
#include "model/cities/SpySlots.h"

namespace Kelvarin::Game {
class City;
class Player;
class Spy;
class Unit;

// A spy's next order and the city it is carried out in.
struct SpyOrder {
  SpyActionEnum action = SpyActionEnum::Nothing;
  City* city = nullptr;
};
}  // namespace Kelvarin::Game

namespace Kelvarin::AI {

// With no research under way, one of the cheaper half of the candidates.
void ChooseResearch(Game::Player& player);
// When the cities are large on average and no settler exists or is being built, the
// idle city with the most production starts one.
void ChooseSettler(Game::Player& player);
// Every idle city picks a construction (in danger when it was attacked).
void ChooseIdleConstructions(Game::Player& player);
// The three above, in that order; nothing for anyone but a computer player.
void DoEndOfTurn(Game::Player& player);

// A new order for a spy of the player, or nothing when it keeps its order.
std::optional<Game::SpyOrder> ChooseNextActionForSpy(const Game::Player& player, const Game::Spy& spy);

// The transport an air unit could board; as the rules have it, the farthest one with
// room. Nothing for other units. Nothing in the game calls it.
Game::Unit* GetNearestBoatToEmbark(const Game::Player& player, const Game::Unit& forUnit);

// Registers the computer players' answers with the model (spy orders) for the life of
// the returned object.
class ComputerPlayerRegistration : public Game::ComputerPlayerSlot {
 public:
  ComputerPlayerRegistration() : registration_(Register(*this)) {}
  ComputerPlayerRegistration(const ComputerPlayerRegistration&) = delete;
  ComputerPlayerRegistration& operator=(const ComputerPlayerRegistration&) = delete;
  // The spy carries the order out itself.
  void ChooseNextActionForSpy(Game::Player& player, Game::Spy& spy) override;

 private:
  Engine::Registration registration_;
};

}  // namespace Kelvarin::AI
