#pragma once
// What the unit choosers, the cell panel and the two-sided unit dialogs lay out alike: the
// row tints, the column heads and yield badges, a unit's row, a side's figures. The generic steps are the ui kit's.
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/common/UIKit.h"
#include "ui/hud/ChooserFigures.h"
#include "ui/hud/UnitFigures.h"

namespace Kelvarin::UI::Parts {

// The row tints: grey at rest, green while selected, white for a promotion at rest.
inline constexpr Engine::Color kRowGrey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Engine::Color kRowGreen{0, 1, 0, 1};
inline constexpr Engine::Color kRowWhite{1, 1, 1, 1};

// The heads over a list of unit rows: hit points, power, defence, moves.
inline void UnitColumnIcons(Engine::Object& root, const std::string& head) {
  Kit::FixedIcon(root, head + "/HP", "Icons/UI/HP");
  Kit::FixedIcon(root, head + "/Power", "Icons/UI/Power");
  Kit::FixedIcon(root, head + "/Defense", "Icons/UI/Defense");
  Kit::FixedIcon(root, head + "/Move", "Icons/UI/Move");
}
// The food, production and gold badges of a row.
inline void YieldIcons(Engine::Object& row, std::string_view suffix = "") {
  Kit::FixedIcon(row, std::string("Food") + std::string(suffix), "Icons/UI/Food");
  Kit::FixedIcon(row, std::string("Production") + std::string(suffix), "Icons/UI/Production");
  Kit::FixedIcon(row, std::string("Gold") + std::string(suffix), "Icons/UI/Gold");
}

// The widgets of a unit's row, as the army builder and the cell panel lay it out: rank and
// army badges, name, hit points, power, defence and moves.
struct UnitRowWidgets {
  Engine::Handle<Engine::Ui::Image> imgRank, imgArmy;
  Engine::Handle<Engine::Ui::Text> txtUnit, txtHP, txtPower, txtDefense, txtMove;

  void BindRow(Engine::Object& row) {
    imgRank = Kit::At<Engine::Ui::Image>(row, "Rank");
    imgArmy = Kit::At<Engine::Ui::Image>(row, "Army");
    txtUnit = Kit::At<Engine::Ui::Text>(row, "Name");
    txtHP = Kit::At<Engine::Ui::Text>(row, "HP");
    txtPower = Kit::At<Engine::Ui::Text>(row, "Power");
    txtDefense = Kit::At<Engine::Ui::Text>(row, "Defense");
    txtMove = Kit::At<Engine::Ui::Text>(row, "Move");
  }
  void FillRow(const Game::Unit& unit) {
    const UnitRowTexts t = UnitRow(unit);
    Kit::SetText(txtUnit, t.name);
    Kit::SetText(txtHP, t.hp);
    Kit::SetText(txtPower, t.power);
    Kit::SetText(txtDefense, t.defense);
    Kit::SetText(txtMove, t.move);
    Kit::PutIcon(imgRank, t.rankIcon, Kit::kIconPlaceholder);
    Kit::Shown(imgArmy, !t.armyIcon.empty());
    if (!t.armyIcon.empty()) Kit::PutIcon(imgArmy, t.armyIcon, Kit::kIconPlaceholder);
  }
};

// The figures each side of the fight preview and of the upgrade dialog shows, below `at`:
// the picture (at `picture` there) with its letters, power, defence and hit points.
struct FigureSide {
  Engine::Handle<Engine::Ui::Image> picture;
  Engine::Handle<Engine::Ui::Text> letters, power, defense, hp;

  void BindFigures(Bindings& b, const std::string& at, const std::string& pictureAt) {
    picture = b.Get<Engine::Ui::Image>(at + pictureAt);
    letters = b.Get<Engine::Ui::Text>(at + pictureAt + "/Letters");
    power = b.Get<Engine::Ui::Text>(at + "/Power/Value");
    defense = b.Get<Engine::Ui::Text>(at + "/Defense/Value");
    hp = b.Get<Engine::Ui::Text>(at + "/HP/Value");
  }
  void FillFigures(const std::string& powerText, const std::string& defenseText, const std::string& hpText) const {
    Kit::SetText(power, powerText);
    Kit::SetText(defense, defenseText);
    Kit::SetText(hp, hpText);
  }
};

// A side's picture until the unit art lands: its owner's colour, darkened.
inline Engine::Color SideColour(const Game::Player* owner) {
  return Engine::Lerp(OwnerColour(owner), Engine::Color::Black(), 0.45f);
}

}  // namespace Kelvarin::UI::Parts
