/*
 * Turns the store's current state into rows and strings for display. It keeps nothing between
 * calls: the manager is asked afresh each time and the wording comes from the translations.
 */
#include "ui/hud/StoreFigures.h"

#include <string_view>

#include "model/services/TranslationManager.h"

namespace Kelvarin::UI {

using Utils::TranslationManager;

namespace {

// The amount a product id ends with ("...donate15" gives "15").
std::string AmountOf(std::string_view id) {
  // Walks back over the trailing digits only, so an id that ends in a letter gives an empty
  // string.
  std::size_t i = id.size();
  while (i > 0 && id[i - 1] >= '0' && id[i - 1] <= '9') --i;
  return std::string(id.substr(i));
}

}  // namespace

std::vector<DonationRow> DonationRows(const Game::IAPManager& manager) {
  std::vector<DonationRow> rows;
  for (const Game::DonationPanel& panel : manager.RefreshStoreUI()) {
    DonationRow row{panel.productId, panel.title, panel.description, panel.price, panel.purchasable};
    if (!manager.IsInitialized()) row.buyable = true;
    // Only a product without a title of its own gets the translated one, with the amount from its
    // id filled in.
    if (row.title.empty()) row.title = TranslationManager::Format("StoreDonation", {AmountOf(panel.productId)});
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string VideoGoldText() { return TranslationManager::Format("StoreVideoGold", {std::to_string(kVideoGold)}); }

std::string VideoResearchText() {
  return TranslationManager::Format("StoreVideoResearch", {std::to_string(kVideoResearch)});
}

std::string StoreStatusText(const Game::IAPManager& manager) {
  return manager.IsInitialized() ? std::string() : TranslationManager::GetTranslationOrKey("StoreUnavailable");
}

}  // namespace Kelvarin::UI
