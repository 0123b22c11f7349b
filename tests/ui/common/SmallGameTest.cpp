// Screens built over the test kit's small game: a list of the user's units, one row per
// unit from the layout file's row template, refreshed when the game changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ui/Text.h"
#include "model/hex/HexCell.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "tests/engine/TempDir.h"
#include "tests/ui/common/ScreenFixture.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;

// The names here form the paths that Bind and the test look up, so they must change together. Rows
// starts empty, and its fitter takes the height from whatever rows are made in it.
constexpr const char* kUnits = R"({"root": {"name": "Units", "stretch": true, "children": [
  {"name": "Panel", "style": "Panel", "size": [420, 300], "children": [
    {"name": "Heading", "style": "Title", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
     "position": [0, -14], "size": [0, 32], "text": {}},
    {"name": "Rows", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "position": [0, -60], "size": [-32, 0],
     "layout": {"kind": "vertical", "spacing": 2, "expandHeight": false}, "fitter": {"vertical": "preferred"}}]}]},
 "templates": {"Row": {"name": "Row", "style": "ListRow", "children": [
   {"name": "Label", "style": "RowLabel", "stretch": true, "size": [-24, 0], "text": {}}]}}})";

// The user's units, one row each: the unit's kind and the cell it stands on.
class UIUnitListSample : public UIScreen {
 public:
  // Must be set before the list can fill; Refresh does nothing while it is null. The screen does
  // not own the player.
  const Game::Player* player = nullptr;
  void Bind(Bindings& b) override {
    heading_ = b.Get<Ui::Text>("Panel/Heading");
    rows_ = b.Object("Panel/Rows");
    row_ = b.Template("Row");
  }
  // Rebuilds the whole list instead of matching old rows to units, so a unit that has gone needs
  // no special care.
  void Refresh() override {
    if (!player || !rows_) return;
    heading_->SetText(player->name);
    for (Engine::Object* r : rows_->Children()) r->Destroy();
    for (const auto& h : player->units) {
      const Game::Unit* u = h.Get();
      // A handle whose unit no longer exists gets no row.
      if (!u) continue;
      Engine::Object* r = row_.Make(*rows_);
      // A unit on a cell at 3 and 5 reads as its type's name followed by " at 3, 5"; one without a
      // cell shows the name alone.
      std::string where = u->location ? " at " + std::to_string(u->location->xPos) + ", " +
                                            std::to_string(u->location->zPos)
                                      : "";
      r->FindChild("Label")->GetComponent<Ui::Text>()->SetText(u->type->name + where);
    }
  }

 private:
  Engine::Handle<Ui::Text> heading_;
  Engine::ObjectHandle rows_;
  RowTemplate row_;
};

// Gives the screen stack a temporary assets folder holding the shipped textures and theme beside
// the layout above. The directory is declared before the assets because they are constructed from
// its path.
struct OverTheGame : Testing::ScreenFixture {
  Engine::Testing::TempDir dir;
  Engine::Assets layouts{dir.path};
  OverTheGame() {
    std::filesystem::create_directories(dir / "ui");
    std::filesystem::copy(std::filesystem::path(VDN_SOURCE_DIR) / "data/Textures", dir / "Textures",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::filesystem::path(VDN_SOURCE_DIR) / "data/ui/Theme.json", dir / "ui/Theme.json");
    // The unnamed stream closes at the end of this statement, so the layout is fully written
    // before a test opens it.
    std::ofstream(dir / "ui/Units.json") << kUnits;
    // Has to come before Open, which finds the "Units" layout through these assets.
    stack->options.assets = &layouts;
  }
};

TEST_F(OverTheGame, TheUsersUnitsListIsFilledFromTheSmallGame) {
  Testing::GameWorld& game = Game();
  ASSERT_TRUE(game.started);
  Game::Player& user = game.User();
  EXPECT_EQ(user.control, Game::PlayerControlEnum::Human);
  EXPECT_NE(&game.Rival(), &user);
  // With two units or more, the list still has a row after one is destroyed below.
  ASSERT_GE(user.units.size(), 2u) << "the first settler and army";

  UIUnitListSample* list = stack->Open<UIUnitListSample>("Units");
  ASSERT_TRUE(list);
  // Set between Open and Show, so the player is in place when the screen first fills.
  list->player = &user;
  list->Show();
  engine->Frame();
  Engine::Object& rows = Find("Units/Panel/Rows");
  EXPECT_EQ(rows.ChildCount(), user.units.size());
  EXPECT_EQ(Find("Units/Panel/Heading").GetComponent<Ui::Text>()->GetText(), user.name);
  std::string first = rows.Children().front()->FindChild("Label")->GetComponent<Ui::Text>()->GetText();
  // Finding the name at position 0 means the label starts with it; the cell that may follow is
  // left unchecked.
  EXPECT_EQ(first.rfind(user.units.front()->type->name, 0), 0u) << first;
  Picture(*list);

  // The game changes; the screen shows it once refreshed.
  const std::size_t before = user.units.size();
  game.world->DestroyUnit(*user.units.front(), false);
  engine->Frame();
  // The screen is refreshed by hand, as nothing in it watches the player's units.
  list->Refresh();
  engine->Frame();
  EXPECT_EQ(rows.ChildCount(), user.units.size());
  // The count above would also match if no unit had been destroyed; this one proves that a row
  // went.
  EXPECT_EQ(rows.ChildCount(), before - 1);
}

}  // namespace
}  // namespace Kelvarin::UI
