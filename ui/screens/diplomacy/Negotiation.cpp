/*
 * Keeps the two lists of a deal and converts them to and from a proposition. Open sets the players
 * and calls InitMenu, which works out what may be offered; the adding methods then push entries,
 * some also switching off their menu flag until Remove switches it back on. Changes end in
 * CheckOffer, so menu.send follows whether the lists hold anything. Proposition reads the lists
 * into one object, and EntriesOf does the reverse from the user's point of view.
 */
#include "ui/screens/diplomacy/Negotiation.h"

#include <algorithm>
#include <cmath>

#include "model/party/Diplomacy.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/units/UnitLinks.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::UI {

using Game::DiplomacyTypeEnum;
using Utils::TranslationManager;

namespace {

// A relation may name the player on either end, so both are tried; null when he is on neither. The
// raw result does not keep the player alive, which is why InitMenu passes it through SharedIn
// before storing it.
Game::Player* OtherOf(const Game::Diplomacy& d, const Game::Player& p) {
  const std::shared_ptr<Game::Player> a = d.player1.lock(), b = d.player2.lock();
  if (a.get() == &p) return b.get();
  if (b.get() == &p) return a.get();
  return nullptr;
}

// Finds the party's own shared pointer by address, so the caller shares ownership instead of
// starting a second count on the same player.
std::shared_ptr<Game::Player> SharedIn(const Game::Player* p) {
  if (!p) return nullptr;
  if (const Game::Party* party = Game::CurrentParty())
    for (const auto& q : party->players)
      if (q.get() == p) return q;
  return nullptr;
}

void EraseFirst(std::vector<OfferEntry>& list, OfferKind kind) {
  auto it = std::ranges::find_if(list, [kind](const OfferEntry& e) { return e.kind == kind; });
  if (it != list.end()) list.erase(it);
}

}  // namespace

// A missing record or technology gives an empty text. Gold shows as the bare number and a war
// request as the target's name, untranslated.
std::string OfferText(const OfferEntry& e) {
  switch (e.kind) {
    case OfferKind::Treaty: {
      const Game::GameData* rules = Game::GameData::instance.get();
      const Game::DiplomacyType* t = rules ? rules->GetDiplomacyType(e.treaty) : nullptr;
      return t ? TranslationManager::GetTranslationOrKey(t->name) : std::string();
    }
    case OfferKind::Gold:
      return std::to_string(e.gold);
    case OfferKind::OpenBorders:
      return TranslationManager::GetTranslationOrKey("Open borders");
    case OfferKind::Technology:
      return e.technology ? TranslationManager::GetTranslationOrKey(e.technology->name) : std::string();
    case OfferKind::DeclareWarOnPlayer:
      return e.target ? e.target->name : std::string();
    case OfferKind::ExchangeMaps:
      return TranslationManager::GetTranslationOrKey("Share Maps");
  }
  return {};
}

// Clamping comes first, so 60 counts as 49. With 250 gold and r = 15 the product is 37.5, cut down
// to 37; a negative stock gives 0.
int PartnerGoldMaximum(int partnerGold, int r) {
  r = std::clamp(r, 15, 49);
  const float most = static_cast<float>(partnerGold) / 100.0f * static_cast<float>(r);
  return std::max(0, static_cast<int>(most));
}

// Unknown stands both for a player not set and for two players without a relation.
DiplomacyTypeEnum Negotiation::CurrentRelation() const {
  if (!user || !partner) return DiplomacyTypeEnum::Unknown;
  const std::shared_ptr<Game::Diplomacy> d = user->GetDiplomacy(*partner);
  return d ? d->Type() : DiplomacyTypeEnum::Unknown;
}

void Negotiation::Open(std::shared_ptr<Game::Player> u, std::shared_ptr<Game::Player> p, bool fogOfWar) {
  user = std::move(u);
  partner = std::move(p);
  fogOfWar_ = fogOfWar;
  yours.clear();
  theirs.clear();
  // Needs user, partner and fogOfWar_ already set, as it reads all three.
  InitMenu();
  menu.send = false;
}

// Starts from an empty menu, so a return without both players leaves every button off. The entry
// lists are not touched, which lets Remove call this in the middle of a negotiation.
void Negotiation::InitMenu() {
  menu = OfferMenu{};
  yourTechnologies.clear();
  theirTechnologies.clear();
  playersForWar.clear();
  if (!user || !partner) return;
  const std::shared_ptr<Game::Diplomacy> relation = user->GetDiplomacy(*partner);
  menu.openBorders = !relation || !relation->openBorders;
  // What the user can research now and the partner already knows is what the partner could give;
  // the second loop is the mirror image.
  for (const Game::TechnologyType* t : user->GetTechnologiesToResearch())
    if (t && partner->KnowsTechnology(t->type)) theirTechnologies.push_back(t);
  for (const Game::TechnologyType* t : partner->GetTechnologiesToResearch())
    if (t && user->KnowsTechnology(t->type)) yourTechnologies.push_back(t);
  menu.technology = !yourTechnologies.empty() || !theirTechnologies.empty();
  menu.gold = user->gold > 0 || partner->gold > 0;
  for (const auto& d : user->diplomacies) {
    if (!d) continue;
    const std::shared_ptr<Game::Player> a = d->player1.lock(), b = d->player2.lock();
    // The partner cannot be asked to fight himself.
    if (a == partner || b == partner) continue;
    Game::Player* third = OtherOf(*d, *user);
    if (!third) continue;
    const std::shared_ptr<Game::Diplomacy> theirs3 = partner->GetDiplomacy(*third);
    // The partner must have a known relation with the third player and not be at war with him
    // already.
    if (!theirs3 || theirs3->Type() == DiplomacyTypeEnum::Unknown || theirs3->Type() == DiplomacyTypeEnum::War) continue;
    if (std::shared_ptr<Game::Player> shared = SharedIn(third)) playersForWar.push_back(std::move(shared));
  }
  menu.declareWar = !playersForWar.empty();
  menu.shareMaps = fogOfWar_;
  menu.treaty = true;
  CheckOffer();
}

// Only one side gets an entry: (30, 0) puts 30 on the user's side, (0, 20) puts 20 on the
// partner's, and (0, 0) adds nothing and leaves the button usable.
void Negotiation::AddGold(float y, float t) {
  if (y > 0 || t > 0) {
    OfferEntry e;
    e.kind = OfferKind::Gold;
    e.gold = static_cast<int>(std::nearbyint(y > 0 ? y : t));
    (y > 0 ? yours : theirs).push_back(e);
    menu.gold = false;
  }
  CheckOffer();
}

void Negotiation::AddTreaty(DiplomacyTypeEnum chosen) {
  if (chosen == CurrentRelation() || chosen == DiplomacyTypeEnum::Unknown) return;
  // War stands alone in an offer: earlier entries go and the other buttons are switched off.
  // Remove brings them back through InitMenu.
  if (chosen == DiplomacyTypeEnum::War) {
    yours.clear();
    theirs.clear();
    menu.gold = menu.technology = menu.shareMaps = menu.openBorders = menu.declareWar = false;
  }
  OfferEntry e;
  e.kind = OfferKind::Treaty;
  e.treaty = chosen;
  // A treaty binds both sides but is stored once, on the user's side; Proposition would read it
  // from either list.
  yours.push_back(e);
  menu.treaty = false;
  CheckOffer();
}

// A proposition has one technology field per side, hence the replacement. The entry keeps a
// pointer, so the technology must outlive it.
void Negotiation::SetTechnology(bool yourSide, const Game::TechnologyType& technology) {
  std::vector<OfferEntry>& list = yourSide ? yours : theirs;
  EraseFirst(list, OfferKind::Technology);
  OfferEntry e;
  e.kind = OfferKind::Technology;
  e.technology = &technology;
  list.push_back(e);
  CheckOffer();
}

// The entry goes on both sides because the opening is mutual; Remove relies on this pair.
void Negotiation::AddOpenBorders(bool canRemove) {
  OfferEntry e;
  e.kind = OfferKind::OpenBorders;
  e.canRemove = canRemove;
  yours.push_back(e);
  theirs.push_back(e);
  menu.openBorders = false;
  CheckOffer();
}

void Negotiation::AddShareMaps(bool canRemove) {
  OfferEntry e;
  e.kind = OfferKind::ExchangeMaps;
  e.canRemove = canRemove;
  yours.push_back(e);
  theirs.push_back(e);
  menu.shareMaps = false;
  CheckOffer();
}

void Negotiation::AddAskForWar(std::size_t index) {
  if (index >= playersForWar.size()) return;
  OfferEntry e;
  e.kind = OfferKind::DeclareWarOnPlayer;
  e.target = playersForWar[index];
  // Only the partner's list takes such a request.
  theirs.push_back(e);
  CheckOffer();
}

void Negotiation::Remove(bool yourSide, std::size_t index) {
  std::vector<OfferEntry>& list = yourSide ? yours : theirs;
  if (index >= list.size() || !list[index].canRemove) return;
  // Copied before the erase, since the switch below still needs its kind and treaty.
  const OfferEntry entry = list[index];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  switch (entry.kind) {
    case OfferKind::Treaty:
      if (entry.treaty == DiplomacyTypeEnum::War) {
        // War had switched off the whole menu, so it is worked out again from the players; another
        // treaty only has to free its own button.
        InitMenu();
      } else {
        menu.treaty = true;
      }
      break;
    case OfferKind::Gold:
      menu.gold = true;
      break;
    case OfferKind::OpenBorders:
      // The tapped half is already erased; this takes its twin from the opposite list.
      EraseFirst(yourSide ? theirs : yours, OfferKind::OpenBorders);
      menu.openBorders = true;
      break;
    case OfferKind::ExchangeMaps:
      EraseFirst(yourSide ? theirs : yours, OfferKind::ExchangeMaps);
      menu.shareMaps = true;
      break;
    case OfferKind::Technology:
      break;
    case OfferKind::DeclareWarOnPlayer:
      menu.declareWar = true;
      break;
  }
  CheckOffer();
}

// "From" is the user here, so his list fills the fromPlayer fields and the partner's list the
// toPlayer fields. Treaty, borders and maps have a single field for both.
std::shared_ptr<Game::DiplomacyProposition> Negotiation::Proposition() const {
  auto p = std::make_shared<Game::DiplomacyProposition>();
  p->fromPlayer = user;
  p->toPlayer = partner;
  for (const OfferEntry& e : yours) switch (e.kind) {
      case OfferKind::Treaty: p->diplomacy = e.treaty; break;
      case OfferKind::Gold: p->fromPlayerGold = e.gold; break;
      case OfferKind::OpenBorders: p->openBorders = true; break;
      case OfferKind::Technology: p->fromPlayerTech = e.technology; break;
      case OfferKind::ExchangeMaps: p->exchangeMaps = true; break;
      case OfferKind::DeclareWarOnPlayer: break;
    }
  for (const OfferEntry& e : theirs) switch (e.kind) {
      case OfferKind::Treaty: p->diplomacy = e.treaty; break;
      case OfferKind::Gold: p->toPlayerGold = e.gold; break;
      case OfferKind::OpenBorders: p->openBorders = true; break;
      case OfferKind::Technology: p->toPlayerTech = e.technology; break;
      case OfferKind::DeclareWarOnPlayer: p->toPlayerDeclareWar = e.target; break;
      case OfferKind::ExchangeMaps: p->exchangeMaps = true; break;
    }
  // AddTreaty refuses Unknown, so no treaty entry can have put that value here.
  if (p->diplomacy == DiplomacyTypeEnum::Unknown) p->diplomacy = CurrentRelation();
  return p;
}

// Both lists are emptied first and stay empty when either player is missing.
void EntriesOf(const Game::DiplomacyProposition& prop, const Game::Player& user, std::vector<OfferEntry>& yours,
               std::vector<OfferEntry>& theirs) {
  yours.clear();
  theirs.clear();
  if (!prop.fromPlayer || !prop.toPlayer) return;
  const std::shared_ptr<Game::Diplomacy> d = prop.fromPlayer->GetDiplomacy(*prop.toPlayer);
  const DiplomacyTypeEnum current = d ? d->Type() : DiplomacyTypeEnum::Unknown;
  const auto entry = [](OfferKind kind) {
    OfferEntry e;
    e.kind = kind;
    e.canRemove = false;
    return e;
  };
  // Proposition fills in the current relation when no treaty was chosen, and that must not show as
  // a change: two friends trading gold get no treaty entry.
  if (prop.diplomacy != current && prop.diplomacy != DiplomacyTypeEnum::Unknown) {
    OfferEntry e = entry(OfferKind::Treaty);
    e.treaty = prop.diplomacy;
    theirs.push_back(e);
  }
  if (prop.openBorders) {
    yours.push_back(entry(OfferKind::OpenBorders));
    theirs.push_back(entry(OfferKind::OpenBorders));
  }
  if (prop.exchangeMaps) {
    yours.push_back(entry(OfferKind::ExchangeMaps));
    theirs.push_back(entry(OfferKind::ExchangeMaps));
  }
  // Says which end of the proposition the user is on. If the partner sends 50 gold, fromPlayerGold
  // is 50 and toUser is true, so the 50 lands in theirs.
  const bool toUser = prop.toPlayer.get() == &user;
  // The user's side holds what the user gives.
  const auto side = [&](int gold, const Game::TechnologyType* tech, std::vector<OfferEntry>& list) {
    if (gold > 0) {
      OfferEntry e = entry(OfferKind::Gold);
      e.gold = gold;
      list.push_back(e);
    }
    if (tech) {
      OfferEntry e = entry(OfferKind::Technology);
      e.technology = tech;
      list.push_back(e);
    }
  };
  side(toUser ? prop.toPlayerGold : prop.fromPlayerGold, toUser ? prop.toPlayerTech : prop.fromPlayerTech, yours);
  side(toUser ? prop.fromPlayerGold : prop.toPlayerGold, toUser ? prop.fromPlayerTech : prop.toPlayerTech, theirs);
  // The receiver is the one asked to fight, so the entry is on the user's side when the
  // proposition came to him.
  if (prop.toPlayerDeclareWar) {
    OfferEntry e = entry(OfferKind::DeclareWarOnPlayer);
    e.target = prop.toPlayerDeclareWar;
    (toUser ? yours : theirs).push_back(e);
  }
}

}  // namespace Kelvarin::UI
