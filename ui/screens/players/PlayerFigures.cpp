/*
 * Turns players and their relations into plain values for the player list and the relations board,
 * changing nothing in the model. What counts as having met someone rests on the relation: a
 * missing record reads as Unknown, the same as one that says so. The list takes its players from
 * MetPlayers and fills each row from FiguresOf, while the board functions work on the whole party
 * and hide the names of players not yet met.
 */
#include "ui/screens/players/PlayerFigures.h"

#include <algorithm>

#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {

using Game::DiplomacyTypeEnum;
using Game::PlayerControlEnum;

namespace {

DiplomacyTypeEnum Relation(const Game::Player& a, const Game::Player& b) {
  const std::shared_ptr<Game::Diplomacy> d = a.GetDiplomacy(b);
  return d ? d->Type() : DiplomacyTypeEnum::Unknown;
}

}  // namespace

PlayerFigures FiguresOf(const Game::Player& user, const Game::Player& player) {
  PlayerFigures f;
  f.name = player.name;
  f.power = std::to_string(player.powerScore);
  f.research = std::to_string(player.researchScore);
  f.population = std::to_string(player.biggerScore);
  f.extent = std::to_string(player.widerScore);
  f.relation = Relation(user, player);
  if (player.civilization) f.icon = player.civilization->iconFile;
  // The relation can exist without a rules record behind it; the picture's path then stays empty,
  // while f.relation is still filled.
  if (const std::shared_ptr<Game::Diplomacy> d = user.GetDiplomacy(player); d && d->diplomacy)
    f.relationIcon = d->diplomacy->icon;
  return f;
}

std::vector<std::shared_ptr<Game::Player>> MetPlayers(const Game::Player& user) {
  std::vector<std::shared_ptr<Game::Player>> out;
  for (const auto& d : user.diplomacies) {
    if (!d || d->Type() == DiplomacyTypeEnum::Unknown) continue;
    // The relation holds its players weakly, so one whose side has expired is passed over.
    const std::shared_ptr<Game::Player> a = d->player1.lock(), b = d->player2.lock();
    if (!a || !b || a->control == PlayerControlEnum::Barbarian || b->control == PlayerControlEnum::Barbarian) continue;
    // The user may stand on either side: if he is player1 the other is player2, otherwise player1.
    // The test below keeps out the user himself and a player already listed.
    const std::shared_ptr<Game::Player>& other = a.get() == &user ? b : a;
    if (other.get() != &user && std::ranges::find(out, other) == out.end()) out.push_back(other);
  }
  return out;
}

std::string RelationText(DiplomacyTypeEnum relation) {
  const Game::GameData* rules = Game::GameData::instance.get();
  // Without loaded rules or a record for the relation the text is empty.
  const Game::DiplomacyType* t = rules ? rules->GetDiplomacyType(relation) : nullptr;
  return t ? Utils::TranslationManager::GetTranslationOrKey(t->name) : std::string();
}

Engine::Color RelationColor(DiplomacyTypeEnum relation) {
  switch (relation) {
    case DiplomacyTypeEnum::None: return {0.85f, 0.85f, 0.85f, 1};
    case DiplomacyTypeEnum::Friend: return {0.45f, 0.85f, 0.45f, 1};
    case DiplomacyTypeEnum::Ally: return {0.35f, 0.65f, 1.0f, 1};
    case DiplomacyTypeEnum::War: return {1.0f, 0.35f, 0.3f, 1};
    default: return {0.55f, 0.55f, 0.55f, 1};
  }
}

std::vector<std::shared_ptr<Game::Player>> BoardPlayers(const Game::Party& party) {
  std::vector<std::shared_ptr<Game::Player>> out;
  for (const auto& p : party.players)
    if (p && p->control != PlayerControlEnum::Barbarian) out.push_back(p);
  return out;
}

// The header needs one cell more than the players shown. A barbarian in the list already makes up
// for it: four civilizations and a barbarian give 5, and four civilizations alone give 4 + 1 = 5.
int BoardSize(const Game::Party& party) {
  const bool barbarian = std::ranges::any_of(
      party.players, [](const auto& p) { return p && p->control == PlayerControlEnum::Barbarian; });
  return static_cast<int>(party.players.size()) + (barbarian ? 0 : 1);
}

std::string BoardHeader(const Game::Player& user, const Game::Player& player) {
  // The user is recognised by address, before any relation is looked up, so his own name does not
  // depend on a record with himself.
  if (&player == &user) return user.name;
  if (Relation(user, player) != DiplomacyTypeEnum::Unknown) return player.name;
  return Utils::TranslationManager::GetTranslationOrKey("Unknown");
}

}  // namespace Kelvarin::UI
