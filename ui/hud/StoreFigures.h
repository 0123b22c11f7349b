#pragma once
// What the store panel shows, apart from its widgets: the video buttons' texts and one
// line per donation, from the store as it stands.
#include <string>
#include <vector>

#include "world/Store.h"

namespace Kelvarin::UI {

// The rewards a watched video gives.
inline constexpr int kVideoGold = 50;
inline constexpr int kVideoResearch = 25;

struct DonationRow {
  std::string productId, title, description, price;
  bool buyable = true;
};

// One row per donation product, in the order of registration. While purchasing is not
// there (the shipped build) every row stays buyable so that a tap says why nothing is
// sold; once it is, a product already bought thanks and cannot be bought again.
std::vector<DonationRow> DonationRows(const Game::IAPManager& manager);

// "Watch a video: +50 gold" and its research twin.
std::string VideoGoldText();
std::string VideoResearchText();
// The line over the donations: empty when the store sells, else why it does not.
std::string StoreStatusText(const Game::IAPManager& manager);

}  // namespace Kelvarin::UI
