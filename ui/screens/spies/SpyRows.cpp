/*
 * Turns the model's spies, players and cities into the texts, icon paths and pointer lists that
 * the spies panel draws, without touching a widget. A spy's row comes from SpyRowOf; the
 * destination window takes its player icons from DestinationPlayers and then asks
 * DestinationCities for the cities of the player picked. Nothing is kept between calls, and the
 * lists hold raw pointers, so they serve only while those players and cities live.
 */
#include "ui/screens/spies/SpyRows.h"

#include <algorithm>

#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"

namespace Kelvarin::UI {

std::string CityStageIcon(const Game::City& city) {
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!rules || !city.player) return {};
  const Game::Era* era = rules->GetEra(city.player->era);
  const Game::CitySize* stage = era ? era->GetCitySize(city.size) : nullptr;
  return stage ? stage->icon : std::string();
}

std::string CivilizationIcon(const Game::Player& player) {
  return player.civilization ? player.civilization->iconFile : std::string();
}

SpyRowText SpyRowOf(const Game::Spy& spy) {
  SpyRowText r;
  r.level = std::to_string(spy.level);
  r.name = spy.name;
  r.action = std::string(Kelvarin::EnumName(spy.currentAction));
  r.turns = std::to_string(spy.nbTurnsLeft);
  if (const Game::City* c = spy.city.Get()) {
    r.city = c->cityName;
    r.cityIcon = CityStageIcon(*c);
    if (c->player) r.ownerIcon = CivilizationIcon(*c->player);
  }
  // Dividing as floats keeps the fraction: half of kXpPerLevel gives 0.5, and anything past a full
  // level stays at 1.
  r.xp = std::clamp(static_cast<float>(spy.xp) / static_cast<float>(Game::Spy::kXpPerLevel), 0.0f, 1.0f);
  r.canOrder = spy.nbTurnsLeft <= 0;
  return r;
}

std::vector<Game::Player*> DestinationPlayers(const Game::Party& party, const Game::Player& user) {
  std::vector<Game::Player*> out;
  // The user gets a pass of his own so that he comes first wherever he sits in the party; the
  // destination window opens on the front entry.
  for (const auto& p : party.players)
    if (p.get() == &user) out.push_back(p.get());
  for (const auto& p : party.players) {
    if (!p || p.get() == &user || p->control == Game::PlayerControlEnum::Barbarian) continue;
    // A missing relation counts as not met, just like Unknown.
    const std::shared_ptr<Game::Diplomacy> relation = user.GetDiplomacy(*p);
    if (relation && relation->Type() != Game::DiplomacyTypeEnum::Unknown) out.push_back(p.get());
  }
  return out;
}

std::vector<DestinationCity> DestinationCities(const Game::Spy& spy, const Game::Player& owner,
                                               const Game::Player& user) {
  std::vector<DestinationCity> out;
  for (const Engine::Handle<Game::City>& h : owner.cities) {
    Game::City* c = h.Get();
    if (!c || c == spy.city.Get()) continue;
    const Hex::HexCell* cell = c->location.Get();
    if (!cell || cell->index < 0) continue;
    // The cell's index is also its place in the user's visibility table; an index past the table's
    // end counts as unseen.
    const auto i = static_cast<std::size_t>(cell->index);
    if (i >= user.visibility.size() || !user.visibility[i]) continue;
    out.push_back(
        {c, std::to_string(c->size), c->cityName, std::to_string(spy.TimeToArriveAtCity(*c)), CityStageIcon(*c)});
  }
  return out;
}

}  // namespace Kelvarin::UI
