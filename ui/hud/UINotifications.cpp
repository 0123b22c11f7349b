/*
 * Draws the world's kept notifications as a row of icons and hands taps back to the world. Late
 * updates compare the world's list with shown_, a record of the type and cell of each entry at the
 * last build, and a difference leads to Refresh. Refresh throws the whole row away and builds it
 * again from the list. An icon's button carries its position in that list, so the row has to be
 * rebuilt whenever the list changes.
 */
#include "ui/hud/UINotifications.h"

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "ui/common/Sprites.h"
#include "world/HexWorld.h"
#include "world/Notifications.h"
#include "model/enums/NotificationEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Icon = Game::IconTypeEnum;

// The background for a kind without a usable picture. The four spy kinds share one colour, and a
// kind not listed gets grey.
Engine::Color NotificationColor(Icon icon) {
  switch (icon) {
    case Icon::NotificationWonder: return {0.85f, 0.68f, 0.18f, 1};
    case Icon::NotificationAttacked: return {0.80f, 0.20f, 0.18f, 1};
    case Icon::NotificationAlly: return {0.20f, 0.62f, 0.32f, 1};
    case Icon::NotificationWar: return {0.50f, 0.08f, 0.08f, 1};
    case Icon::NotificationUnitKilled: return {0.30f, 0.30f, 0.30f, 1};
    case Icon::NotificationUnitWarning: return {0.92f, 0.50f, 0.10f, 1};
    case Icon::NotificationCityLost: return {0.45f, 0.22f, 0.55f, 1};
    case Icon::NotificationSpyArrested:
    case Icon::NotificationSpySabotage:
    case Icon::NotificationSpyTech:
    case Icon::Spy: return {0.30f, 0.40f, 0.58f, 1};
    case Icon::Promotion: return {0.95f, 0.85f, 0.30f, 1};
    case Icon::CityNoFood: return {0.55f, 0.36f, 0.18f, 1};
    default: return {0.5f, 0.5f, 0.5f, 1};
  }
}

// Goes with NotificationColor when no picture can be shown. A kind not listed gives an empty
// string, so its icon is a plain grey shape.
std::string NotificationGlyph(Icon icon) {
  switch (icon) {
    case Icon::NotificationWonder: return "W";
    case Icon::NotificationAttacked: return "!";
    case Icon::NotificationAlly: return "A";
    case Icon::NotificationWar: return "X";
    case Icon::NotificationUnitKilled: return "\u2020";
    case Icon::NotificationUnitWarning: return "?";
    case Icon::NotificationCityLost: return "C";
    case Icon::NotificationSpyArrested:
    case Icon::NotificationSpySabotage:
    case Icon::NotificationSpyTech:
    case Icon::Spy: return "S";
    case Icon::Promotion: return "+";
    case Icon::CityNoFood: return "F";
    default: return "";
  }
}

void UINotifications::Bind(Bindings& b) {
  row_ = b.Object("Row");
  icon_ = b.Template("Icon");
}

// Icons waiting for destruction stay in the row for the rest of the frame and are not counted. If
// three are replaced by two, the row briefly holds five children and the answer is 2.
std::size_t UINotifications::IconCount() const {
  const Engine::Object* row = row_.Get();
  std::size_t n = 0;
  if (row)
    for (const Engine::Object* child : row->Children()) n += child->DestroyPending() ? 0 : 1;
  return n;
}

void UINotifications::Select(std::size_t index) {
  // Rebuilds at once when the world accepts the tap, so the remaining buttons get their new
  // positions without waiting for the late update.
  if (Game::HexWorld* world = Game::HexWorld::Instance(); world && Game::SelectNotification(*world, index)) Refresh();
}

void UINotifications::OnLateUpdate() {
  // The world's row changes by its own operations and at each end of turn; the icons
  // are made again only then.
  const Game::HexWorld* world = Game::HexWorld::Instance();
  // No world counts as an empty list, so icons left from an earlier one are cleared.
  const std::size_t count = world ? world->notifications.size() : 0;
  // Comparing sizes first keeps the loop within both lists; it also stops at the first difference.
  // Cells are compared as bare addresses and not followed.
  bool same = count == shown_.size();
  for (std::size_t i = 0; same && i < count; ++i)
    same = shown_[i] == Shown{world->notifications[i].type, world->notifications[i].cell.Get()};
  if (!same) Refresh();
}

void UINotifications::Refresh() {
  Engine::Object* row = row_.Get();
  if (!row) return;
  // Gone from the layout at once; destroyed at the end of the frame.
  for (Engine::Object* child : row->Children()) {
    child->SetActive(false);
    child->Destroy();
  }
  shown_.clear();
  const Game::HexWorld* world = Game::HexWorld::Instance();
  if (!world) return;
  for (std::size_t i = 0; i < world->notifications.size(); ++i) {
    const Game::WorldNotification& n = world->notifications[i];
    // Recorded before the icon is made. If Make fails, the entry still counts as shown and
    // OnLateUpdate does not rebuild the row every frame.
    shown_.push_back({n.type, n.cell.Get()});
    Engine::Object* icon = icon_.Make(*row);
    if (!icon) continue;
    icon->SetName("Icon" + std::to_string(i));
    const Icon kind = Game::NotificationIcon(n.type);
    // The rules' icon for the kind; where it is not shipped, the kind's glyph on its colour.
    const Game::GameData* rules = Game::GameData::instance.get();
    const Game::IconType* named = rules ? rules->GetIcon(kind) : nullptr;
    auto* image = icon->GetComponent<Ui::Image>();
    // True only if the icon has an image, the rules name a record and ShowIcon succeeds; any
    // failure leads to the colour and glyph.
    const bool shipped = image && named && ShowIcon(*image, named->icon);
    if (image && !shipped) image->SetColor(NotificationColor(kind));
    if (Engine::Object* glyph = FindPath(*icon, "Glyph"))
      if (auto* t = glyph->GetComponent<Ui::Text>()) t->SetText(shipped ? std::string() : NotificationGlyph(kind));
    // The index is captured by value: the third icon calls Select(2).
    if (auto* button = icon->GetComponent<Ui::Button>()) button->onClick.AddListener(*this, [this, i] { Select(i); });
  }
}

}  // namespace Kelvarin::UI
