// The played game's screens and panels keep apart: in every situation of the table (the
// map at rest, a unit chosen, each list and window opened, a city, a new technology, the
// tutorial pointing at the orders and the end-turn button) and at two window sizes, no
// two panels shown at once overlap, except a modal screen over what it blocks and the
// pairs a layout places so on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GameScreens.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/AdvisorData.h"
#include "model/rules/GameData.h"
#include "model/units/Unit.h"
#include "render/HexMapCamera.h"
#include "tests/support/DrawnWorld.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UIScreen.h"
#include "ui/menus/UIWorldSettings.h"
#include "world/AdvisorScene.h"
#include "world/HexWorld.h"
#include "world/MapPanelSlots.h"
#include "world/ScreenSlots.h"
#include "world/TechnologySlots.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;

struct Size {
  int width, height;
};

// A drawn panel of a shown screen, where it stands among the canvases.
struct Box {
  std::string name;
  Ui::Rect rect;
  // Its stack's root canvas's place, then its own canvas's order within the stack.
  std::pair<Engine::CanvasPlace, int> place;
  bool modal = false;
  const UIScreen* screen = nullptr;
  bool opaque = false;  // its own picture hides what lies under it
};

// Pairs a layout sets over one another on purpose: the end-turn button's timer and the
// turn label are on the button, the store's tab leads into the store.
const std::set<std::pair<std::string, std::string>> kOnPurpose = {};

class PanelsApart : public Testing::DrawnWorldFixture, public ::testing::WithParamInterface<Size> {
 protected:
  void SetUp() override {
    width = GetParam().width;
    height = GetParam().height;
    DrawnWorldFixture::SetUp();
  }
  Game::HexWorld& BuildScene() override {
    App::BuildPlayedWorldScene(*engine, data);
    return *Game::HexWorld::Instance();
  }

  static bool Opaque(const Engine::Object& o) {
    const Ui::Graphic* g = o.GetComponent<Ui::Graphic>();
    return g && g->Enabled() && g->GetColor().a >= 0.99f;
  }
  static bool Draws(const Engine::Object& o) {
    for (const Ui::Graphic* g : o.GetComponentsInChildren<Ui::Graphic>()) {
      if (!g->Enabled() || g->GetColor().a <= 0.01f) continue;
      if (const auto* t = dynamic_cast<const Ui::Text*>(g); t && t->GetText().empty()) continue;
      return true;
    }
    return false;
  }

  // What a part draws: its own rectangle and whatever of its insides runs over it, but
  // not what a mask clips.
  static Ui::Rect Drawn(Engine::Object& o) {
    Ui::Rect r = Ui::RequireRect(o).ScreenRect();
    if (o.GetComponent<Ui::Mask>()) return r;
    for (Engine::Object* child : o.Children()) {
      if (!child->ActiveInHierarchy() || !child->GetComponent<Ui::RectTransform>() || !Draws(*child)) continue;
      const Ui::Rect c = Drawn(*child);
      const float x0 = std::min(r.x, c.x), y0 = std::min(r.y, c.y);
      const float x1 = std::max(r.x + r.width, c.x + c.width), y1 = std::max(r.y + r.height, c.y + c.height);
      r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
  }

  // The panels of every shown screen: a screen laid over the whole window counts by its
  // parts, and a part over the whole window that draws is a modal's blocker.
  std::vector<Box> Shown() {
    std::vector<Box> out;
    const Ui::Rect window{0, 0, static_cast<float>(width), static_cast<float>(height)};
    const auto whole = [&](const Ui::Rect& r) {
      return r.width >= window.width * 0.95f && r.height >= window.height * 0.95f;
    };
    for (ScreenStack* stack : engine->FindComponents<ScreenStack>())
    for (UIScreen* s : stack->GetObject().GetComponentsInChildren<UIScreen>()) {
      if (!s->IsShown()) continue;
      Engine::Object& root = s->GetObject();
      const Ui::Canvas* own = root.GetComponentInParent<Ui::Canvas>();
      const Ui::Canvas* top = stack->GetObject().GetComponent<Ui::Canvas>();
      if (!own || !top) continue;
      const std::pair<Engine::CanvasPlace, int> place{top->Place(), own->SortingOrder()};
      Box base{std::string(root.Name()), {}, place, s->Modal(), s};
      std::vector<Box> parts;
      const Ui::Rect rect = Ui::RequireRect(root).ScreenRect();
      if (!whole(rect)) {
        if (Draws(root)) parts.push_back({base.name, Drawn(root), base.place, false, s, Opaque(root)});
      } else {
        for (Engine::Object* child : root.Children()) {
          if (!child->ActiveInHierarchy() || !Draws(*child)) continue;
          const Ui::Rect r = Ui::RequireRect(*child).ScreenRect();
          if (whole(r)) {
            base.modal = true;
            continue;
          }
          parts.push_back({base.name + "/" + std::string(child->Name()), Drawn(*child), base.place, false, s, Opaque(*child)});
        }
      }
      for (Box& b : parts) {
        b.modal = base.modal;
        out.push_back(b);
      }
    }
    return out;
  }

  // "upper over lower" for every two panels of different screens that overlap, the upper
  // not a modal and the pair not laid so on purpose; a modal's panel over another must
  // hide it, or the text below shows through.
  std::vector<std::string> Overlaps() {
    std::vector<std::string> out;
    const std::vector<Box> boxes = Shown();
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const Box* a = &boxes[i];
        const Box* b = &boxes[j];
        if (a->screen == b->screen) continue;
        const float w = std::min(a->rect.x + a->rect.width, b->rect.x + b->rect.width) - std::max(a->rect.x, b->rect.x);
        const float h = std::min(a->rect.y + a->rect.height, b->rect.y + b->rect.height) - std::max(a->rect.y, b->rect.y);
        if (w <= 0.5f || h <= 0.5f) continue;
        if (b->place < a->place) std::swap(a, b);  // b is drawn over a
        if (b->modal) {
          if (!b->opaque) out.push_back(b->name + " shows " + a->name + " through");
          continue;
        }
        if (kOnPurpose.contains({b->name, a->name})) continue;
        std::ostringstream line;
        line << b->name << " over " << a->name << " (" << w << " x " << h << ")";
        out.push_back(line.str());
      }
    return out;
  }

  Game::Unit* UserUnit() {
    for (const auto& h : party->userPlayer->units)
      if (Game::Unit* u = h.Get()) return u;
    return nullptr;
  }
  // The city panel open on one of its tabs, as its button opens it.
  void CityTab(Game::City& city, const std::string& tab) {
    Game::CityPanelSlot::Instance()->Show(city);
    Frames(2);
    for (Ui::Button* b : engine->FindComponents<Ui::Button>())
      if (b->GetObject().Name() == tab && b->GetObject().Parent() && b->GetObject().Parent()->Name() == "Buttons" &&
          b->GetObject().GetComponentInParent<UIScreen>() &&
          b->GetObject().GetComponentInParent<UIScreen>()->GetObject().Name() == "UICity") {
        b->onClick.Invoke();
        return;
      }
    ADD_FAILURE() << "no " << tab << " button on the city panel";
  }
  void Advise(const char* event) {
    Game::AdvisorEventType* e = Game::AdvisorData::instance ? Game::AdvisorData::instance->GetEvent(event) : nullptr;
    ASSERT_TRUE(e) << event;
    e->alreadyDisplayed = false;
    Game::AdvisorSlot::Instance()->ShowAdvisorEvents({e});
  }
};

TEST_P(PanelsApart, NoTwoShownPanelsOverlapInAnySituation) {
  Game::HexWorld* world = StartWorld(5);
  ASSERT_TRUE(world);
  // The game's menu button, which the program lays over the map from a stack of its own
  // laid out as this one.
  UIMenuButton* menu = ScreenStack::Current()->Open<UIMenuButton>("menus/WorldMenuButton");
  ASSERT_TRUE(menu);
  menu->Show();
  Frames(3);
  Game::Unit* unit = UserUnit();
  ASSERT_TRUE(unit);
  Game::City* city = world->PlaceCity(*party->userPlayer, 1, "Ada", unit->Location()->xPos, unit->Location()->zPos,
                                      Game::CityManageEnum::Expansion, false);
  ASSERT_TRUE(city);
  Hex::HexMapCamera& camera = *Hex::HexMapCamera::Instance();
  const Game::TechnologyType& tech = Game::GameData::instance->technologies.front();

  // Each situation starts from the map at rest: every panel it opens is closed again.
  const auto rest = [&] {
    for (Game::ToggledPanel* p : std::initializer_list<Game::ToggledPanel*>{
             Game::TechnologyWindowSlot::Instance(), Game::UnitsListSlot::Instance(),
             Game::CitiesListSlot::Instance(), Game::MoonBuildingsSlot::Instance(),
             Game::SpiesListSlot::Instance(), Game::PlayersListSlot::Instance()})
      if (p && p->IsShown()) p->Hide();
    if (Game::CityPanelSlot* c = Game::CityPanelSlot::Instance(); c && c->IsShown()) c->Hide();
    camera.UnSelectUnit();
    for (ScreenStack* stack : engine->FindComponents<ScreenStack>())
    for (UIScreen* s : stack->GetObject().GetComponentsInChildren<UIScreen>())
      if (s->IsShown() && (s->GetObject().Name() == "UIAdvisor" || s->GetObject().Name() == "UITechnologyDiscovered" ||
                           s->GetObject().Name() == "MessageBox"))
        s->Hide();
    Frames(2);
  };
  const auto toggled = [](Game::ToggledPanel* p) {
    return [p] {
      if (p) p->Show();
    };
  };
  const std::vector<std::pair<std::string, std::function<void()>>> situations = {
      {"the map at rest", [] {}},
      {"a unit chosen", [&] { camera.SelectUnit(*unit); }},
      {"the units list", toggled(Game::UnitsListSlot::Instance())},
      {"the research window", toggled(Game::TechnologyWindowSlot::Instance())},
      {"the cities list", toggled(Game::CitiesListSlot::Instance())},
      {"the moon buildings", toggled(Game::MoonBuildingsSlot::Instance())},
      {"the spies", toggled(Game::SpiesListSlot::Instance())},
      {"the players", toggled(Game::PlayersListSlot::Instance())},
      {"a city", [&] { Game::CityPanelSlot::Instance()->Show(*city); }},
      {"a city's production", [&] { CityTab(*city, "Production"); }},
      {"a city's management", [&] { CityTab(*city, "Manage"); }},
      {"a city's trades", [&] { CityTab(*city, "Trades"); }},
      {"a city's costs", [&] { CityTab(*city, "Costs"); }},
      {"a new technology with the tutorial",
       [&] {
         Advise("FirstCity");
         Game::TechnologyDiscoveredSlot::Instance()->Show(tech);
       }},
      {"the tutorial on the orders of a chosen unit",
       [&] {
         camera.SelectUnit(*unit);
         Frames(2);
         Advise("FirstSettler");
       }},
      {"the tutorial on the end-turn button with a unit chosen",
       [&] {
         camera.SelectUnit(*unit);
         Frames(2);
         Advise("EndOfTurnButton1");
       }},
  };
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  for (const auto& [name, open] : situations) {
    rest();
    open();
    Frames(3);
    const std::vector<std::string> found = Overlaps();
    std::string all;
    for (const std::string& f : found) all += "\n  " + f;
    EXPECT_TRUE(found.empty()) << name << " at " << size << ":" << all;
    Picture("Panels " + name + " " + size);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, PanelsApart, ::testing::Values(Size{1280, 720}, Size{800, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace Kelvarin::UI
