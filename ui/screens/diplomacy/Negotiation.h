#pragma once
// The negotiation window's offer, without widgets: the entries on the user's side (what he
// gives) and on the partner's side (what the partner gives), which menu buttons may add
// more, the proposition the entries make, and the entries a received proposition shows.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::Game {
class Diplomacy;
class DiplomacyProposition;
class Player;
struct TechnologyType;
}  // namespace Kelvarin::Game

namespace Kelvarin::UI {

enum class OfferKind { Treaty = 0, Gold = 1, OpenBorders = 2, Technology = 3, DeclareWarOnPlayer = 4, ExchangeMaps = 5 };

struct OfferEntry {
  OfferKind kind = OfferKind::Treaty;
  Game::DiplomacyTypeEnum treaty = Game::DiplomacyTypeEnum::Unknown;
  int gold = 0;
  const Game::TechnologyType* technology = nullptr;
  std::shared_ptr<Game::Player> target;  // the third player of a war asked for
  bool canRemove = true;
};

// The entry's text as the window shows it.
std::string OfferText(const OfferEntry& entry);

// Which menu buttons may add an entry now, and whether there is an offer to send.
struct OfferMenu {
  bool gold = false, treaty = false, technology = false, openBorders = false, shareMaps = false, declareWar = false;
  bool send = false;
};

// The most gold the partner may be asked for: a share r (15 to 49 percent) of his gold.
int PartnerGoldMaximum(int partnerGold, int r);

class Negotiation {
 public:
  std::shared_ptr<Game::Player> user, partner;
  std::vector<OfferEntry> yours, theirs;
  OfferMenu menu;
  // What each could teach the other now: technologies the user gives, those he asks for.
  std::vector<const Game::TechnologyType*> yourTechnologies, theirTechnologies;
  // Third players the partner could be asked to fight, in the user's order of relations.
  std::vector<std::shared_ptr<Game::Player>> playersForWar;

  // A new negotiation between the two; nothing offered yet.
  void Open(std::shared_ptr<Game::Player> user, std::shared_ptr<Game::Player> partner, bool fogOfWar);
  // The menu buttons from the relation and what each side has.
  void InitMenu();

  // The two gold sliders' values: the user's when above 0, else the partner's.
  void AddGold(float yours, float theirs);
  // A change of relation; choosing the current one adds nothing. War clears the offer.
  void AddTreaty(Game::DiplomacyTypeEnum chosen);
  // Replaces the side's technology entry.
  void SetTechnology(bool yourSide, const Game::TechnologyType& technology);
  void AddOpenBorders(bool canRemove);
  void AddShareMaps(bool canRemove);
  // playersForWar[index] on the partner's side.
  void AddAskForWar(std::size_t index);
  // Takes a removable entry out (an open-borders or share-maps entry with its pair).
  void Remove(bool yourSide, std::size_t index);

  Game::DiplomacyTypeEnum CurrentRelation() const;
  // The proposition from the user to the partner; without a treaty entry it keeps the
  // current relation.
  std::shared_ptr<Game::DiplomacyProposition> Proposition() const;

 private:
  void CheckOffer() { menu.send = !yours.empty() || !theirs.empty(); }
  bool fogOfWar_ = false;
};

// The entries a received proposition (or the user's own, answered) shows, none removable:
// `yours` is the user's side.
void EntriesOf(const Game::DiplomacyProposition& proposition, const Game::Player& user,
               std::vector<OfferEntry>& yours, std::vector<OfferEntry>& theirs);

}  // namespace Kelvarin::UI
