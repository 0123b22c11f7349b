/*
 * Announces a learned technology in a modal box. Bind takes the widgets and the icon's layout
 * colour; Show then fills the box for one technology, starts its tutorial chain and opens the
 * screen. Without rules or a user Show returns early, so tech_ and unlocks_ keep the previous
 * announcement.
 */
#include "ui/screens/technology/UITechnologyDiscovered.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "ui/common/Sprites.h"
#include "world/AdvisorScene.h"
#include "model/enums/TechnologyEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Utils::TranslationManager;

void UITechnologyDiscovered::Bind(Bindings& b) {
  registration0_ = TechnologyDiscoveredSlot::Register(*this);
  name_ = b.Get<Ui::Text>("Box/Name");
  features_ = b.Object("Box/Features");
  icon_ = b.Get<Ui::Image>("Box/Icon");
  // Read at binding, before a Show can have changed the image, so the plain badge can later be
  // drawn in the layout's own colour.
  if (Ui::Image* icon = icon_.Get()) placeholder_ = icon->GetColor();
  if (auto* close = b.Get<Ui::Button>("Box/Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
  SetModal(true);
}

void UITechnologyDiscovered::Show(const Game::TechnologyType& tech) {
  const Game::GameData* rules = Game::GameData::instance.get();
  const Game::Party* party = Game::Global::party.get();
  const Game::Player* user = party ? party->userPlayer.get() : nullptr;
  if (!rules || !user) return;
  tech_ = &tech;
  if (Ui::Text* t = name_.Get()) t->SetText(TranslationManager::GetTranslationOrKey(tech.name));
  // A technology without a shipped icon shows the plain badge of the layout.
  if (Ui::Image* icon = icon_.Get()) ShowIconOrPlain(*icon, tech.icon, placeholder_);
  unlocks_ = DiscoveredUnlocks(*rules, tech, CivilizationOf(*user));
  if (Engine::Object* features = features_.Get())
    for (std::size_t i = 0; i < 6; ++i) {
      // The six slots match the default limit of DiscoveredUnlocks, so raising one means raising
      // the other. Slots count from 1.
      Engine::Object* slot = FindPath(*features, "Feature" + std::to_string(i + 1));
      if (!slot) continue;
      // Set both ways, because the box is reused: after six unlocks, a technology with four has to
      // switch "Feature5" and "Feature6" off again.
      slot->SetActive(i < unlocks_.size());
      if (i < unlocks_.size())
        if (Engine::Object* label = FindPath(*slot, "Label"))
          if (auto* text = label->GetComponent<Ui::Text>())
            text->SetText(TranslationManager::GetTranslationOrKey(unlocks_[i].name));
    }
  // Without spies the guilds' lesson about them has nothing to show.
  if (!(tech.type == Game::TechnologyTypeEnum::Guilds && party->noSpy)) Game::StartTechnologyEarnedChain(tech.type);
  UIScreen::Show(nullptr);
}

}  // namespace Kelvarin::UI
