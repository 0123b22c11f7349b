/*
 * Turns a world event into what the user meets on the screen: an icon, a sentence and the answer
 * to a tap. SelectNotification takes the record out of the world's list, then works from its own
 * copy: it moves the camera, asks NotificationMessage for the text and shows a box when that text
 * is not empty. The wording depends on who is looking, so the user's player is handed down and
 * compared with the event's first player and with the owner of the city on the event's cell.
 */
#include "world/Notifications.h"

#include "model/cities/City.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "model/hex/HexCell.h"
#include "model/party/Diplomacy.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

namespace {

using Kelvarin::Utils::TranslationManager;
using N = NotificationTypeEnum;

// The English sentence is itself the translation key, and {0} and {1} are positions in args, so a
// sentence and the order of its arguments have to change together.
std::string Fill(const char* key, const std::vector<std::string>& args) { return TranslationManager::Format(key, args); }

// A player the user has never met stays unnamed.
std::string NameOf(const Player* player, const Player* user) {
  if (!player) return "";
  // The user's own name is never hidden, and without a user no name is. A missing diplomacy record
  // also leaves the real name; only the Unknown relation replaces it.
  if (user && player != user) {
    const std::shared_ptr<Diplomacy> d = user->GetDiplomacy(*player);
    if (d && d->diplomacy && d->diplomacy->type == DiplomacyTypeEnum::Unknown)
      return TranslationManager::GetTranslationOrKey("An unknown civilization");
  }
  return player->name;
}

}  // namespace

// The meaning of value depends on the kind: for SpyCorruption it is an amount of gold, so 40 reads
// "stole 40 gold", and for SpyStealTech it is the number of a TechnologyTypeEnum. The other kinds
// ignore it.
std::string NotificationMessage(const WorldNotification& n, int value, const Player* user) {
  const Hex::HexCell* cell = n.cell.Get();
  const City* city = cell ? cell->city.Get() : nullptr;
  const std::string cityName = city ? city->cityName : "";
  const GameData* rules = GameData::instance.get();
  // The test on user keeps an event without a first player from counting as the user's own when
  // there is no user either.
  const bool byUser = user && n.player1 == user;
  switch (n.type) {
    case N::WonderBuilt: {
      const BuildingType* b = rules ? rules->GetBuildingType(n.building) : nullptr;
      const std::string wonder = b ? b->name : "";
      if (byUser) return Fill("{0} has been built at {1}", {wonder, cityName});
      return Fill("{0} has been built by {1}", {wonder, NameOf(n.player1, user)});
    }
    case N::Ally:
      return Fill("{0} is now allied with {1}", {NameOf(n.player1, user), NameOf(n.player2, user)});
    case N::War:
      return Fill("{0} declares war on {1}", {NameOf(n.player1, user), NameOf(n.player2, user)});
    case N::SpyArrested:
      if (!city) return "";
      // The spy's owner and the city's owner each get their own sentence; for anybody else the
      // text is empty and no box appears.
      if (byUser) return Fill("Your spy at {0} has been arrested", {cityName});
      if (user && city->player == user)
        return Fill("We arrested a spy from {0} at {1}", {n.player1 ? n.player1->name : "", cityName});
      return "";
    case N::SpySabotage:
      if (!city) return "";
      return byUser ? Fill("Your spy at {0} successfully made a sabotage", {cityName})
                    : Fill("We discovered that a spy did a sabotage at {0}", {cityName});
    case N::SpyStealTech: {
      if (!city) return "";
      // The victim's sentence does not name the technology, so it is chosen before the lookup that
      // can fail. The thief's sentence needs the record, and a value of 0 counts as no technology.
      if (!byUser) return Fill("We discovered that a spy stole us a technology at {0}", {cityName});
      const TechnologyType* t = value && rules ? rules->GetTechnology(static_cast<TechnologyTypeEnum>(value)) : nullptr;
      if (!t) return "";
      return Fill("Your spy at {0} successfully stole the technology {1}", {cityName, t->name});
    }
    case N::SpyCivilDisorder:
      if (!city) return "";
      return byUser ? Fill("Your spy at {0} successfully made a civil disorder", {cityName})
                    : Fill("We discovered that a spy made a civil disorder at {0}", {cityName});
    case N::SpyCorruption:
      if (!city) return "";
      return byUser ? Fill("Your spy at {0} stole {1} gold", {cityName, std::to_string(value)})
                    : Fill("We discovered that a spy stole us {0} gold at {1}", {std::to_string(value), cityName});
    case N::SpyMovedToCity:
      return city ? Fill("Your spy is arrived at {0}", {cityName}) : "";
    case N::SpySurveillance: {
      if (!city || !rules) return "";
      std::string what;
      // A building wins over a unit when both are set. None is tested first, so the rules are
      // asked only about a real type.
      if (const BuildingType* b = n.building != BuildingTypeEnum::None ? rules->GetBuildingType(n.building) : nullptr)
        what = b->name;
      else if (const UnitType* u = n.unitType != UnitTypeEnum::None ? rules->GetUnitType(n.unitType) : nullptr)
        what = u->name;
      return what.empty() ? "" : Fill("{0} started to construct {1}", {cityName, what});
    }
    case N::SpyFailedAction:
      return byUser && city ? Fill("Your spy at {0} failed his action", {cityName}) : "";
    case N::CityNoFood:
      return city && user && city->player == user ? Fill("{0} is losing food.", {cityName}) : "";
    default:
      return "";
  }
}

IconTypeEnum NotificationIcon(NotificationTypeEnum type) {
  switch (type) {
    case N::WonderBuilt: return IconTypeEnum::NotificationWonder;
    case N::UnitAttacked:
    case N::CityAttacked: return IconTypeEnum::NotificationAttacked;
    case N::Ally: return IconTypeEnum::NotificationAlly;
    case N::War: return IconTypeEnum::NotificationWar;
    case N::UnitKilled: return IconTypeEnum::NotificationUnitKilled;
    case N::EnemyUnitApproaching: return IconTypeEnum::NotificationUnitWarning;
    case N::CityLost: return IconTypeEnum::NotificationCityLost;
    case N::SpyArrested: return IconTypeEnum::NotificationSpyArrested;
    case N::SpySabotage: return IconTypeEnum::NotificationSpySabotage;
    case N::SpyStealTech: return IconTypeEnum::NotificationSpyTech;
    case N::SpyCivilDisorder:
    case N::SpyCorruption:
    case N::SpyMovedToCity:
    case N::SpySurveillance:
    case N::SpyFailedAction: return IconTypeEnum::Spy;
    case N::UnitPromotion: return IconTypeEnum::Promotion;
    case N::CityNoFood: return IconTypeEnum::CityNoFood;
    default: return IconTypeEnum::None;
  }
}

bool SelectNotification(HexWorld& world, std::size_t index) {
  if (Busy() || index >= world.notifications.size()) return false;
  // A copy, because the erase that follows would leave a reference into the vector pointing at
  // another record or past the end.
  const WorldNotification n = world.notifications[index];
  world.notifications.erase(world.notifications.begin() + static_cast<std::ptrdiff_t>(index));
  const Party* party = Global::party.get();
  const Player* user = party ? party->userPlayer.get() : nullptr;
  const Hex::HexCell* cell = n.cell.Get();
  // Visibility is a table indexed by the cell's number. A cell outside the table, or a missing
  // user, counts as not seen.
  const auto seen = [&](const Hex::HexCell& c) {
    return user && c.index >= 0 && static_cast<std::size_t>(c.index) < user->visibility.size() &&
           user->visibility[static_cast<std::size_t>(c.index)];
  };
  if (cell && seen(*cell)) world.MoveToHexCell(*cell);
  // A spy's arrival or watch shows the city itself, seen or not.
  const City* city = cell ? cell->city.Get() : nullptr;
  if ((n.type == N::SpyMovedToCity || n.type == N::SpySurveillance) && city) world.MoveToHexCell(*cell);
  const std::string message = NotificationMessage(n, n.value, user);
  if (!message.empty()) world.Boxes().ShowMessage("", message, 5);
  if (n.type == N::UnitPromotion && cell && user)
    for (const auto& h : cell->units) {
      auto* unit = dynamic_cast<Unit*>(h.Get());
      // The first of the user's units on the cell that can be promoted is taken, and the search
      // ends there even when no selection panel exists.
      if (unit && unit->player == user && unit->CanPromote()) {
        if (UnitSelectionSlot* selection = UnitSelectionSlot::Instance()) selection->SelectUnit(*unit);
        break;
      }
    }
  return true;
}

}  // namespace Kelvarin::Game
