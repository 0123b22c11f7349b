/*
 * Shows queued tutorial events in one bubble and finds a place for it on screen. ShowAdvisorEvents
 * stores a chain of event names and Advance puts a chain's front event up through Show, which
 * fills the bubble in Init and positions it in Place. Close hides the bubble and calls Advance
 * again, which drops the event just seen and shows the next. Placement runs in three steps: beside
 * the target, back inside the screen, then up or down until clear of other panels.
 */
#include "ui/hud/UIAdvisor.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "world/HexWorld.h"
#include "world/MapPanelSlots.h"
#include "model/enums/AdvisorEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::AdvisorScreenPosEnum;
using Game::AdvisorTooltipArrow;

// Each offset is half the bubble plus half the target plus the gap, so the two never touch along
// that axis. A bubble 200 wide beside a target 100 wide has its centre 100 + 50 + 20 = 170 away
// from the target's. Up adds to y, as y grows upward.
Engine::Vec2 AdvisorBubbleCentre(AdvisorScreenPosEnum pos, const Ui::Rect& target, Engine::Vec2 bubbleSize) {
  const Engine::Vec2 c = target.Center();
  const float dx = bubbleSize.x / 2 + target.width / 2 + kAdvisorGap;
  const float dy = bubbleSize.y / 2 + target.height / 2 + kAdvisorGap;
  switch (pos) {
    case AdvisorScreenPosEnum::Center:
      return c;
    case AdvisorScreenPosEnum::UpRight:
      return {c.x + dx, c.y + dy};
    case AdvisorScreenPosEnum::UpLeft:
      return {c.x - dx, c.y + dy};
    case AdvisorScreenPosEnum::Left:
      return {c.x - dx, c.y};
    case AdvisorScreenPosEnum::Right:
      return {c.x + dx, c.y};
    case AdvisorScreenPosEnum::DownRight:
      return {c.x + dx, c.y - dy};
    case AdvisorScreenPosEnum::DownLeft:
      return {c.x - dx, c.y - dy};
    case AdvisorScreenPosEnum::CenterUp:
      return {c.x, c.y + dy};
    case AdvisorScreenPosEnum::CenterDown:
      return {c.x, c.y - dy};
  }
  return c;
}

Engine::Vec2 KeepBubbleOnScreen(Engine::Vec2 centre, Engine::Vec2 bubbleSize, const Ui::Rect& screen) {
  // Room for the arrow beyond the bubble's edge.
  auto keep = [](float c, float half, float lo, float hi) {
    // With the arrow's room, a bubble 200 wide has a half of 124, so on a screen from 0 to 1000
    // its centre stays between 124 and 876.
    half += kAdvisorArrowRoom;
    // On a screen too small for the bubble the lower bound would pass the upper one, which
    // std::clamp does not allow; the middle is used instead.
    if (hi - lo < 2 * half) return (lo + hi) / 2;
    return std::clamp(c, lo + half, hi - half);
  };
  return {keep(centre.x, bubbleSize.x / 2, screen.x, screen.x + screen.width),
          keep(centre.y, bubbleSize.y / 2, screen.y, screen.y + screen.height)};
}

// Only y is searched; x stays as given, so the bubble keeps its side of the target.
Engine::Vec2 ClearOfPanels(Engine::Vec2 centre, Engine::Vec2 bubbleSize, const Ui::Rect& screen,
                           const std::vector<Ui::Rect>& panels) {
  // The arrow stands out of the bubble's edge: its room counts as the bubble's.
  const float room = kAdvisorArrowRoom;
  const auto clear = [&](Engine::Vec2 c) {
    const Ui::Rect b{c.x - bubbleSize.x / 2 - room, c.y - bubbleSize.y / 2 - room, bubbleSize.x + 2 * room,
                     bubbleSize.y + 2 * room};
    // The comparisons are strict: a bubble that merely touches a panel's edge counts as clear.
    for (const Ui::Rect& p : panels)
      if (b.x < p.x + p.width && p.x < b.x + b.width && b.y < p.y + p.height && p.y < b.y + b.height) return false;
    return true;
  };
  if (clear(centre)) return centre;
  // The range of centres that keep the bubble and its arrow on screen. If the bubble is too tall,
  // lo exceeds hi, no candidate passes and the centre is returned unchanged.
  const float lo = screen.y + bubbleSize.y / 2 + kAdvisorArrowRoom;
  const float hi = screen.y + screen.height - bubbleSize.y / 2 - kAdvisorArrowRoom;
  // Tries growing distances, up before down: from y = 300 the candidates are 308, 292, 316, 284
  // and so on. The first clear one is therefore the nearest, to within the step of 8.
  for (float step = 8; step < screen.height; step += 8)
    for (float y : {centre.y + step, centre.y - step})
      if (y >= lo && y <= hi && clear({centre.x, y})) return {centre.x, y};
  return centre;
}

std::string AdvisorArrowName(AdvisorTooltipArrow arrow) {
  switch (arrow) {
    case AdvisorTooltipArrow::None:
      return "";
    case AdvisorTooltipArrow::Left:
      return "ArrowLeft";
    case AdvisorTooltipArrow::Top:
      return "ArrowTop";
    case AdvisorTooltipArrow::Right:
      return "ArrowRight";
    case AdvisorTooltipArrow::Bottom:
      return "ArrowBottom";
    case AdvisorTooltipArrow::TopLeft:
      return "ArrowTopLeft";
    case AdvisorTooltipArrow::TopRight:
      return "ArrowTopRight";
    case AdvisorTooltipArrow::BottomLeft:
      return "ArrowBottomLeft";
    case AdvisorTooltipArrow::BottomRight:
      return "ArrowBottomRight";
  }
  return "";
}

namespace {

// None is left out because it has no image; loops over this list rely on every entry having a
// name.
constexpr AdvisorTooltipArrow kArrows[] = {AdvisorTooltipArrow::Left,        AdvisorTooltipArrow::Top,
                                           AdvisorTooltipArrow::Right,       AdvisorTooltipArrow::Bottom,
                                           AdvisorTooltipArrow::TopLeft,     AdvisorTooltipArrow::TopRight,
                                           AdvisorTooltipArrow::BottomLeft,  AdvisorTooltipArrow::BottomRight};

// The first active object of that name with a rectangle, under any root.
Engine::Object* FindShown(Engine::Object& root, std::string_view name) {
  // An inactive object ends the search of its whole subtree, so checking each object's own flag on
  // the way down is enough. A parent is matched before its children.
  if (!root.ActiveSelf()) return nullptr;
  if (root.Name() == name && root.GetComponent<Ui::RectTransform>()) return &root;
  for (Engine::Object* child : root.Children())
    if (Engine::Object* found = FindShown(*child, name)) return found;
  return nullptr;
}

}  // namespace

void UIAdvisor::Bind(Bindings& b) {
  registration0_ = AdvisorSlot::Register(*this);
  bubble_ = b.Get<Ui::RectTransform>("Bubble");
  text_ = b.Get<Ui::Text>("Bubble/Text");
  portrait_ = b.Get<Ui::Text>("Bubble/Portrait/Label");
  background_ = b.Object("Background");
  target_ = b.Object("Bubble/Target");
  for (AdvisorTooltipArrow a : kArrows) b.Object("Bubble/" + AdvisorArrowName(a));
  if (auto* close = b.Get<Ui::Button>("Bubble/Close").Get()) close->onClick.AddListener(*this, [this] { Close(); });
}

void UIAdvisor::ShowAdvisorEvents(std::vector<Game::AdvisorEventType*> events) {
  if (events.empty()) return;
  Chain chain;
  // Null entries are skipped. A list of nothing but nulls makes an empty chain, which Advance
  // removes.
  for (const Game::AdvisorEventType* e : events)
    if (e) chain.events.push_back(e->name);
  chains_.push_back(std::move(chain));
  Advance();
}

// Each chain shows its next event once the bubble is free; two chains started together
// both move on at the same close.
void UIAdvisor::Advance() {
  // Read once before the loop, because Show inside it brings the bubble back. Read again for each
  // chain, it would keep a second waiting chain from moving on at the same close.
  const bool closed = !IsShown();
  for (Chain& c : chains_) {
    // While showing is set, the front name is the event that was put up; it leaves the queue only
    // after the bubble has closed.
    if (c.showing && closed) {
      c.events.pop_front();
      c.showing = false;
    }
    while (!c.showing && !c.events.empty()) {
      Game::AdvisorEventType* e = Game::AdvisorData::instance ? Game::AdvisorData::instance->GetEvent(c.events.front()) : nullptr;
      // A name that the data no longer knows is dropped and the next one in the chain is tried at
      // once.
      if (!e) {
        c.events.pop_front();
        continue;
      }
      e->alreadyDisplayed = true;
      Show(*e, Utils::TranslationManager::GetTranslation("TUT_" + e->name).value_or(""));
      c.showing = true;
    }
  }
  // Finished chains are removed only after the loop, which holds references into the vector.
  std::erase_if(chains_, [](const Chain& c) { return c.events.empty(); });
}

const Game::AdvisorEventType* UIAdvisor::Current() const {
  // Looked up by name at each call, so the result is null after Close, without advisor data, or
  // when the name is not found.
  return current_.empty() || !Game::AdvisorData::instance ? nullptr : Game::AdvisorData::instance->GetEvent(current_);
}

void UIAdvisor::Show(const Game::AdvisorEventType& event, const std::string& message) {
  current_ = event.name;
  // Init comes before Place because the text, the picture and the shown state must be set before
  // the bubble is measured.
  Init(event.advisor, message, event.arrow, !event.sprite.empty(), event.blockBackground);
  // This event also moves the map to the user's first settler and selects it. The loop stops at
  // the first match, so further settlers are left alone.
  if (event.name == "FirstSettler")
    if (const Game::Player* user = Game::Global::party ? Game::Global::party->userPlayer.get() : nullptr)
      for (const Engine::Handle<Game::Unit>& h : user->units)
        if (Game::Unit* u = h.Get(); u && u->type && u->type->type == Game::UnitTypeEnum::Settler) {
          if (Game::HexWorld* world = Game::HexWorld::Instance()) world->MoveToObjectSlowly(u->GetObject(), 0.3f);
          if (auto* selection = Game::UnitSelectionSlot::Instance()) selection->SelectUnit(*u);
          break;
        }
  Place(event.screenPos, event.targetUI);
}

void UIAdvisor::Init(Game::AdvisorTypeEnum advisor, const std::string& message, AdvisorTooltipArrow arrow,
                     bool withPicture, bool blockBackground) {
  if (Ui::Text* t = portrait_.Get()) {
    const Game::GameData* rules = Game::GameData::instance.get();
    const Game::AdvisorType* type = rules && advisor != Game::AdvisorTypeEnum::None ? rules->GetAdvisorType(advisor) : nullptr;
    t->SetText(type ? Utils::TranslationManager::GetTranslationOrKey(type->name) : "");
    // The label sits inside a frame, which is hidden along with it when the event has no known
    // advisor.
    if (Engine::Object* frame = t->GetObject().Parent()) frame->SetActive(type != nullptr);
  }
  if (Ui::Text* t = text_.Get()) t->SetText(message);
  if (Engine::Object* target = target_.Get()) target->SetActive(withPicture);
  if (Engine::Object* bg = background_.Get()) bg->SetActive(blockBackground);
  // Sets every arrow each time, so the one from the previous event goes out. With None no entry
  // matches and all are hidden.
  if (Ui::RectTransform* bubble = bubble_.Get())
    for (AdvisorTooltipArrow a : kArrows)
      if (Engine::Object* img = FindPath(bubble->GetObject(), AdvisorArrowName(a))) img->SetActive(a == arrow);
  UIScreen::Show(nullptr);
}

void UIAdvisor::Place(AdvisorScreenPosEnum pos, const std::string& targetName) {
  Ui::RectTransform* bubble = bubble_.Get();
  if (!bubble) return;
  // The new text may change the bubble's size; without this the rectangles read below could be
  // those of the old layout.
  if (auto* canvas = GetObject().GetComponent<Ui::Canvas>()) canvas->ForceUpdateLayout();
  Engine::Object* target = nullptr;
  if (!targetName.empty())
    for (Engine::Object* root : GetEngine().Roots())
      if ((target = FindShown(*root, targetName))) break;
  // Without a target the bubble stands against the whole screen.
  const Ui::Rect screen = Ui::RequireRect(GetObject()).ScreenRect();
  // A screen laid over the whole window (the end-turn button's) is pointed at by its
  // first drawn part, the button itself.
  const auto whole = [&](Engine::Object& o) {
    // Counts as the whole window from 95% in both directions: on a 1000 by 600 screen, at least
    // 950 by 570.
    const Ui::Rect r = Ui::RequireRect(o).ScreenRect();
    return r.width >= screen.width * 0.95f && r.height >= screen.height * 0.95f;
  };
  // If no child qualifies, the target stays as it was and the bubble is placed against its full
  // rectangle.
  if (target && whole(*target))
    for (Engine::Object* child : target->Children())
      if (child->ActiveInHierarchy() && child->GetComponent<Ui::RectTransform>() &&
          child->GetComponentInChildren<Ui::Graphic>() && !whole(*child)) {
        target = child;
        break;
      }
  const Ui::Rect against = target ? Ui::RequireRect(*target).ScreenRect() : screen;
  // Screen pixels per layout unit: the game's canvas is scaled to the window.
  const float units = Ui::RequireRect(GetObject()).Size().x;
  const float scale = units > 0 && screen.width > 0 ? screen.width / units : 1;
  const Engine::Vec2 size = bubble->Size() * scale;
  const Engine::Vec2 centre = AdvisorBubbleCentre(pos, against, size);
  Engine::Vec2 kept = KeepBubbleOnScreen(centre, size, screen);
  // Kept on the screen, the bubble may have been pushed over what it points at or over
  // another panel: it moves up, then down, to the nearest place clear of them.
  kept = ClearOfPanels(kept, size, screen, Obstacles(target));
  // The bubble is anchored at the screen's lower left corner.
  bubble->SetAnchoredPosition({(kept.x - screen.x) / scale, (kept.y - screen.y) / scale});
}

std::vector<Ui::Rect> UIAdvisor::Obstacles(Engine::Object* target) const {
  std::vector<Ui::Rect> out;
  const Ui::Rect screen = Ui::RequireRect(GetObject()).ScreenRect();
  const auto whole = [&](const Ui::Rect& r) { return r.width >= screen.width * 0.95f && r.height >= screen.height * 0.95f; };
  // A target that fills the window is left out, since no position on the screen could clear it.
  if (target)
    if (const Ui::Rect r = Ui::RequireRect(*target).ScreenRect(); !whole(r)) out.push_back(r);
  // The other screens are searched for under this one's parent; without a parent only the target
  // counts.
  const Engine::Object* stack = GetObject().Parent();
  if (!stack) return out;
  for (const UIScreen* other : stack->GetComponentsInChildren<UIScreen>()) {
    if (other == this || !other->IsShown() || other->Modal()) continue;
    Engine::Object& root = other->GetObject();
    const Ui::Rect r = Ui::RequireRect(root).ScreenRect();
    // A smaller screen counts as one block. One that fills the window would block every position,
    // so its active direct children that draw something stand in for it, again without those that
    // fill the window.
    if (!whole(r)) {
      out.push_back(r);
      continue;
    }
    for (Engine::Object* child : root.Children())
      if (child->ActiveInHierarchy() && child->GetComponentInChildren<Ui::Graphic>())
        if (const Ui::Rect c = Ui::RequireRect(*child).ScreenRect(); !whole(c)) out.push_back(c);
  }
  return out;
}

void UIAdvisor::Close() {
  // The order matters: Advance may show another event and set its name, so clearing has to come
  // first. Hiding must also come before Advance, which takes a hidden bubble as the sign that the
  // current event is done.
  current_.clear();
  if (Engine::Object* bg = background_.Get()) bg->SetActive(false);
  if (IsShown()) Hide();
  Advance();
}

std::string UIAdvisor::Message() const { return text_ ? text_->GetText() : std::string(); }

std::string UIAdvisor::ArrowShown() const {
  // Read from the images themselves, not from the event, so it reports what is active in the
  // bubble.
  if (const Ui::RectTransform* bubble = bubble_.Get())
    for (AdvisorTooltipArrow a : kArrows)
      if (Engine::Object* img = FindPath(bubble->GetObject(), AdvisorArrowName(a)); img && img->ActiveSelf())
        return AdvisorArrowName(a);
  return "";
}

}  // namespace Kelvarin::UI
