#pragma once
// Small pieces the unit choosers and the cell panel share: filling a text, putting a
// shipped icon on an image (a plain placeholder colour when it is not shipped), finding
// a row's children by path.
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/ChooserFigures.h"

namespace Kelvarin::UI::Parts {

inline void Set(const Engine::Handle<Engine::Ui::Text>& t, const std::string& value) {
  if (Engine::Ui::Text* text = t.Get()) text->SetText(value);
}

// Whether the shipped icon was found; otherwise the image is the placeholder colour.
inline bool PutIcon(const Engine::Handle<Engine::Ui::Image>& h, std::string_view path, Engine::Color placeholder) {
  Engine::Ui::Image* image = h.Get();
  if (!image) return false;
  if (!path.empty() && ShowIcon(*image, path)) return true;
  image->SetSprite({});
  image->SetColor(placeholder);
  return false;
}

inline void Shown(const Engine::ObjectHandle& h, bool on) {
  if (Engine::Object* o = h.Get()) o->SetActive(on);
}
template <class C>
void Shown(const Engine::Handle<C>& h, bool on) {
  if (C* c = h.Get()) c->GetObject().SetActive(on);
}

template <class C>
Engine::Handle<C> At(Engine::Object& root, std::string_view path) {
  Engine::Object* o = FindPath(root, path);
  return Engine::Handle<C>(o ? o->GetComponent<C>() : nullptr);
}

// The row tints: grey at rest, green while selected, white for a promotion at rest.
inline constexpr Engine::Color kRowGrey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Engine::Color kRowGreen{0, 1, 0, 1};
inline constexpr Engine::Color kRowWhite{1, 1, 1, 1};
inline constexpr Engine::Color kIconPlaceholder{0.35f, 0.42f, 0.52f, 1};

// The shipped icon on the image at `path` below `root`, a fixed picture of the layout
// (a column head, a yield's badge).
inline void FixedIcon(Engine::Object& root, std::string_view path, std::string_view icon) {
  PutIcon(At<Engine::Ui::Image>(root, path), icon, kIconPlaceholder);
}
// The heads over a list of unit rows: hit points, power, defence, moves.
inline void UnitColumnIcons(Engine::Object& root, const std::string& head) {
  FixedIcon(root, head + "/HP", "Icons/UI/HP");
  FixedIcon(root, head + "/Power", "Icons/UI/Power");
  FixedIcon(root, head + "/Defense", "Icons/UI/Defense");
  FixedIcon(root, head + "/Move", "Icons/UI/Move");
}
// The food, production and gold badges of a row.
inline void YieldIcons(Engine::Object& row, std::string_view suffix = "") {
  FixedIcon(row, std::string("Food") + std::string(suffix), "Icons/UI/Food");
  FixedIcon(row, std::string("Production") + std::string(suffix), "Icons/UI/Production");
  FixedIcon(row, std::string("Gold") + std::string(suffix), "Icons/UI/Gold");
}

// The widgets of a unit's row, as the army builder and the cell panel lay it out: rank and
// army badges, name, hit points, power, defence and moves.
struct UnitRowWidgets {
  Engine::Handle<Engine::Ui::Image> imgRank, imgArmy;
  Engine::Handle<Engine::Ui::Text> txtUnit, txtHP, txtPower, txtDefense, txtMove;

  void BindRow(Engine::Object& row) {
    imgRank = At<Engine::Ui::Image>(row, "Rank");
    imgArmy = At<Engine::Ui::Image>(row, "Army");
    txtUnit = At<Engine::Ui::Text>(row, "Name");
    txtHP = At<Engine::Ui::Text>(row, "HP");
    txtPower = At<Engine::Ui::Text>(row, "Power");
    txtDefense = At<Engine::Ui::Text>(row, "Defense");
    txtMove = At<Engine::Ui::Text>(row, "Move");
  }
  void FillRow(const Game::Unit& unit) {
    const UnitRowTexts t = UnitRow(unit);
    Set(txtUnit, t.name);
    Set(txtHP, t.hp);
    Set(txtPower, t.power);
    Set(txtDefense, t.defense);
    Set(txtMove, t.move);
    PutIcon(imgRank, t.rankIcon, kIconPlaceholder);
    Shown(imgArmy, !t.armyIcon.empty());
    if (!t.armyIcon.empty()) PutIcon(imgArmy, t.armyIcon, kIconPlaceholder);
  }
};

}  // namespace Kelvarin::UI::Parts
