// The notification row over the small game: one icon per event the user is told of; a
// tap moves the camera to the event's cell when the user sees it, shows the message
// and removes the icon; nothing happens during an end of turn.
#include <gtest/gtest.h>

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/cities/SpySlots.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/common/Sprites.h"
#include "world/Notifications.h"
#include "tests/ui/hud/HudFixture.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using N = Game::NotificationTypeEnum;

struct Notifications : Testing::HudFixture {
  std::size_t Icons() { return hud.notifications->IconCount(); }
  // A cell the user has never seen.
  Hex::HexCell* Unseen() {
    // The user's visibility list may be shorter than the grid. An index past its end counts as
    // unseen, and the size is tested first so that the list is never read out of range.
    const Game::Player& user = Game().User();
    for (Hex::HexCell* c : Hex::HexGrid::Instance()->cells)
      if (static_cast<std::size_t>(c->index) >= user.visibility.size() || !user.visibility[c->index]) return c;
    // Null when the user has seen the whole grid, so callers must check the result.
    return nullptr;
  }
};

TEST_F(Notifications, ATapMovesTheCameraShowsTheMessageAndRemovesTheIcon) {
  OpenHud();
  Game::Player& user = Game().User();
  Game::Player& rival = Game().Rival();
  Game::City* city = FoundUserCity();
  ASSERT_TRUE(city);
  Hex::HexCell* cell = city->location.Get();
  Hex::HexCell* unseen = Unseen();
  ASSERT_TRUE(cell && unseen);
  // Drops whatever starting the game and founding the city have told, so that the icons' numbers
  // match the three events added here.
  world->notifications.clear();
  world->AddNotification({N::CityNoFood, cell, &user, nullptr});
  world->AddNotification({N::War, nullptr, &rival, &user});
  world->AddNotification({N::UnitAttacked, unseen, &rival, &user});
  // The row is compared with the world's list only after a frame has run, which lets it make its
  // icons.
  engine->Frame();
  EXPECT_EQ(Icons(), 3u);
  // Each icon is the rules' icon of its kind as shipped, with no glyph over it.
  const N kinds[] = {N::CityNoFood, N::War, N::UnitAttacked};
  // Icon i belongs to the i-th event added, so kinds must keep the order of the AddNotification
  // calls above.
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const Game::IconType* named = Game::GameData::instance->GetIcon(Game::NotificationIcon(kinds[i]));
    ASSERT_TRUE(named) << i;
    const std::optional<Engine::Ui::Sprite> shipped = IconSprite(named->icon);
    ASSERT_TRUE(shipped) << named->icon;
    const std::string icon = "Notifications/Row/Icon" + std::to_string(i);
    EXPECT_EQ(Find(icon).GetComponent<Engine::Ui::Image>()->GetSprite().texture, shipped->texture) << named->icon;
    EXPECT_EQ(Find(icon + "/Glyph").GetComponent<Engine::Ui::Text>()->GetText(), "") << named->icon;
  }
  PictureAs("NotificationRow");

  // Forgets where the camera was last sent, so that a null LastCell after the refused tap proves
  // the tap did not move it.
  world->Camera().ForgetLastCell();
  // Messages are counted from here, as the game may have shown some already.
  const std::size_t messages = world->Boxes().messages.size();
  world->isEndOfTurn = true;
  Click("Notifications/Row/Icon0");
  EXPECT_EQ(Icons(), 3u) << "a tap during an end of turn keeps the icon";
  EXPECT_EQ(world->Camera().LastCell(), nullptr);
  world->isEndOfTurn = false;

  // Icon0 is clicked each time because the remaining icons move up: first the hungry city, then
  // the war, then the attack.
  Click("Notifications/Row/Icon0");
  EXPECT_EQ(Icons(), 2u);
  EXPECT_EQ(world->Camera().LastCell(), cell) << "the camera goes to the city";
  ASSERT_EQ(world->Boxes().messages.size(), messages + 1);
  EXPECT_EQ(world->Boxes().messages.back().text, city->cityName + " is losing food.");

  Click("Notifications/Row/Icon0");
  EXPECT_EQ(Icons(), 1u);
  ASSERT_EQ(world->Boxes().messages.size(), messages + 2);
  // Only part of the line is checked here, which leaves the players' names out of it.
  EXPECT_NE(world->Boxes().messages.back().text.find("declares war on"), std::string::npos) << world->Boxes().messages.back().text;

  Click("Notifications/Row/Icon0");
  EXPECT_EQ(Icons(), 0u);
  // The war had no cell and the attack's cell is unseen, so after three taps the last cell is
  // still the city's.
  EXPECT_EQ(world->Camera().LastCell(), cell) << "a cell the user does not see keeps the camera where it was";
  EXPECT_EQ(world->Boxes().messages.size(), messages + 2) << "an attack shows no message";
}

TEST_F(Notifications, ASpysNewsReachesTheRowWithItsAmount) {
  OpenHud();
  Game::City* city = FoundUserCity();
  ASSERT_TRUE(city);
  world->notifications.clear();
  Game::SpyWorldSlot* spies = Game::SpyWorldSlot::Instance();
  // The spies' slot must be this very world, or the news would go to another list than the one the
  // row draws. The cast gives both pointers the same type to compare.
  ASSERT_EQ(spies, static_cast<Game::SpyWorldSlot*>(world));
  // The amount goes in as the last argument and must come out in the message as "35 gold".
  spies->AddNotification(N::SpyCorruption, city->location.Get(), &Game().User(), &Game().Rival(), 35);
  engine->Frame();
  ASSERT_EQ(Icons(), 1u);
  Click("Notifications/Row/Icon0");
  ASSERT_FALSE(world->Boxes().messages.empty());
  EXPECT_EQ(world->Boxes().messages.back().text, "Your spy at " + city->cityName + " stole 35 gold");
}

TEST_F(Notifications, TheRowHoldsWhatTheUserIsToldOfAndEmptiesAtTheEndOfTurn) {
  OpenHud();
  Game::Player& user = Game().User();
  Game::Player& rival = Game().Rival();
  world->notifications.clear();
  // In a game of this device only the user hears of attacks on him.
  world->SendNotification(N::UnitAttacked, nullptr, &rival, &rival, Game::BuildingTypeEnum::None,
                          Game::TechnologyTypeEnum::None, Game::UnitTypeEnum::None);
  // The rival is both players of this event, so nothing concerns the user and the row must stay
  // empty after the frame.
  engine->Frame();
  EXPECT_EQ(Icons(), 0u);
  // Twenty equal events, to show that the row neither merges repeats nor stops at a smaller
  // number.
  for (int i = 0; i < 20; ++i)
    world->SendNotification(N::UnitAttacked, nullptr, &rival, &user, Game::BuildingTypeEnum::None,
                            Game::TechnologyTypeEnum::None, Game::UnitTypeEnum::None);
  engine->Frame();
  EXPECT_EQ(Icons(), 20u) << "twenty events, twenty icons";
  PictureAs("NotificationRowOfTwenty");
  // Replaces the world's save hook with one that does no work, so ending the turn does not depend
  // on a real save.
  world->saveParty = [](const std::string&) { return std::string(); };
  // Fatal, because an empty row would say nothing about the end of turn if the order had been
  // refused.
  ASSERT_EQ(Game::Orders::EndTurn(), Game::OrderOutcome::Done);
  engine->Frame();
  EXPECT_EQ(Icons(), 0u) << "the row empties when the turn ends";
}

}  // namespace
}  // namespace Kelvarin::UI
