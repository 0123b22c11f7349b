/*
 * Drives the event system with injected presses, moves, scrolls and keys, and checks which objects
 * hear of them and in what order. Injected input waits until Process, or a frame of the engine,
 * delivers it, so a test injects, processes and then looks. Recorder components, one type for each
 * kind of event, write into a journal they share, and several tests compare its joined text.
 * Others read a button's clicks and tints, the pointer-over flags, or the raycast hits, which need
 * no Process.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::UiScene;

// Writes "object:event" for each kind it is asked to handle.
struct Journal {
  // Kept in the order the events arrive, which the tests check as much as the events themselves.
  std::vector<std::string> lines;
  // Puts single spaces between the lines, as in "row:click panel:scroll-1". An empty journal gives
  // an empty string, which is how a test expects silence.
  std::string Joined() const {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : " ") + l;
    return s;
  }
};

// One component per kind, so that an object handles exactly the kinds it is given.
struct Rec : Kelvarin::Engine::Component {
  // Null until AddHandlers sets it. Note uses it without a check, so it has to be set before an
  // event arrives, and the journal must outlive the last one.
  Journal* journal = nullptr;
  void Note(const std::string& kind) { journal->lines.push_back(GetObject().Name() + ":" + kind); }
};
struct EnterRec : Rec, PointerEnterHandler {
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
};
struct ExitRec : Rec, PointerExitHandler {
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
};
struct DownRec : Rec, PointerDownHandler {
  void OnPointerDown(PointerEventData&) override { Note("down"); }
};
struct UpRec : Rec, PointerUpHandler {
  void OnPointerUp(PointerEventData&) override { Note("up"); }
};
struct ClickRec : Rec, PointerClickHandler {
  void OnPointerClick(PointerEventData&) override { Note("click"); }
};
struct PotentialRec : Rec, InitializePotentialDragHandler {
  void OnInitializePotentialDrag(PointerEventData&) override { Note("potential"); }
};
struct BeginRec : Rec, BeginDragHandler {
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
};
struct DragRec : Rec, DragHandler {
  void OnDrag(PointerEventData&) override { Note("drag"); }
};
struct EndRec : Rec, EndDragHandler {
  void OnEndDrag(PointerEventData&) override { Note("end"); }
};
struct ScrollRec : Rec, ScrollHandler {
  // Only the vertical part is kept, cut to a whole number: a delta of (0, -1) writes "scroll-1".
  void OnScroll(PointerEventData& e) override { Note("scroll" + std::to_string(static_cast<int>(e.scrollDelta.y))); }
};

// Splits the kinds at white space and adds one recorder for each word. An unknown word leaves r
// null and fails the assertion, which ends this function but not the test that called it.
void AddHandlers(Object& o, Journal* journal, const std::string& kinds) {
  std::istringstream in(kinds);
  std::string k;
  while (in >> k) {
    Rec* r = nullptr;
    if (k == "enter") r = &o.AddComponent<EnterRec>();
    if (k == "exit") r = &o.AddComponent<ExitRec>();
    if (k == "down") r = &o.AddComponent<DownRec>();
    if (k == "up") r = &o.AddComponent<UpRec>();
    if (k == "click") r = &o.AddComponent<ClickRec>();
    if (k == "potential") r = &o.AddComponent<PotentialRec>();
    if (k == "begin") r = &o.AddComponent<BeginRec>();
    if (k == "drag") r = &o.AddComponent<DragRec>();
    if (k == "end") r = &o.AddComponent<EndRec>();
    if (k == "scroll") r = &o.AddComponent<ScrollRec>();
    ASSERT_TRUE(r) << k;
    r->journal = journal;
  }
}

struct Pointer : UiScene {
  Journal journal;
  // Press and release are both queued before the one Process, so they are handled in the same
  // pass. The pointer is left at p, which matters to later checks of the hover tint.
  void Tap(Vec2 p) {
    events->InjectDown(p);
    events->InjectUp(p);
    events->Process();
  }
};

TEST_F(Pointer, EachKindGoesToTheNearestAncestorThatHandlesIt) {
  // window > panel > row > icon; the icon is hit, handlers sit above it.
  struct Case {
    const char* what;
    // Objects left out of the map get no recorder, so events pass them by on the way up.
    std::map<std::string, std::string> handlers;  // object -> kinds it handles
    std::string want;                             // after a tap and a scroll on the icon
  };
  const Case cases[] = {
      {"click on the parent", {{"row", "click"}}, "row:click"},
      {"nearest of two", {{"row", "click"}, {"panel", "click scroll"}}, "row:click panel:scroll-1"},
      {"skips objects without it", {{"window", "down up click scroll"}}, "window:down window:up window:click window:scroll-1"},
      // The press goes to the nearest press handler; a click handler above it is
      // another object, so the tap does not click.
      {"press taken below the click handler", {{"icon", "down up"}, {"panel", "click"}}, "icon:down icon:up"},
  };
  for (const Case& c : cases) {
    journal.lines.clear();
    // The four boxes end up with one common centre, (400, 300): the panel at (200, 200) in a
    // window of 400 by 400, the row at (150, 150) in a panel of 300 by 300, the icon at (100, 25)
    // in a row of 200 by 50.
    Image& window = Box("window", {400, 300}, {400, 400});
    Image& panel = Box("panel", {400, 300}, {300, 300}, &window.GetObject());
    Image& row = Box("row", {400, 300}, {200, 50}, &panel.GetObject());
    // Children's boxes are relative to their parent's bottom left corner.
    row.Rect().SetAnchoredPosition({150, 150});
    panel.Rect().SetAnchoredPosition({200, 200});
    Image& icon = Box("icon", {100, 25}, {20, 20}, &row.GetObject());
    for (Image* o : {&window, &panel, &row, &icon})
      if (auto it = c.handlers.find(o->GetObject().Name()); it != c.handlers.end())
        AddHandlers(o->GetObject(), &journal, it->second);
    // Guards the positions above: if the tap missed the icon, the journal would say nothing about
    // the way up from it.
    ASSERT_TRUE(icon.Rect().ContainsScreenPoint({400, 300})) << c.what;
    Tap({400, 300});
    events->InjectScroll({400, 300}, {0, -1});
    events->Process();
    EXPECT_EQ(journal.Joined(), c.want) << c.what;
    // The whole tree goes, recorders included, and a frame completes the removal before the next
    // case builds boxes of the same names in the same place.
    window.GetObject().Destroy();
    engine.Frame();
  }
}

TEST_F(Pointer, EnterAndExitPairUpToTheCommonAncestor) {
  // The parent spans x 200..600 and y 200..400. Box a is centred on (300, 300) and b on (500,
  // 300), each 100 wide, so (400, 300) is on the parent between them.
  Image& parent = Box("parent", {400, 300}, {400, 200});
  Image& a = Box("a", {100, 100}, {100, 100}, &parent.GetObject());
  Image& b = Box("b", {300, 100}, {100, 100}, &parent.GetObject());
  for (Image* o : {&parent, &a, &b}) AddHandlers(o->GetObject(), &journal, "enter exit");
  struct Step {
    Vec2 to;
    const char* want;
  };
  // Each step starts where the one before left the pointer, so their order is part of the test.
  const Step steps[] = {
      {{300, 300}, "a:enter parent:enter"},  // from nothing into a: a first, then upwards
      {{500, 300}, "a:exit b:enter"},        // a to b: the parent is not told
      {{400, 300}, "b:exit"},                // onto the parent alone
      {{400, 500}, "parent:exit"},           // off everything
      {{400, 500}, ""},                      // no move, nothing new
  };
  for (const Step& s : steps) {
    journal.lines.clear();
    events->InjectMove(s.to);
    events->Process();
    EXPECT_EQ(journal.Joined(), s.want) << s.to.x << "," << s.to.y;
  }
  // An entered object that is destroyed: its ancestors still hear the pointer leave.
  events->InjectMove({300, 300});
  events->Process();
  a.GetObject().Destroy();
  engine.Frame();
  // Cleared after the frame, so that only what the next move causes is compared. Box a is gone by
  // then and cannot note an exit itself.
  journal.lines.clear();
  events->InjectMove({400, 500});
  events->Process();
  EXPECT_EQ(journal.Joined(), "parent:exit");
}

TEST_F(Pointer, ADragBegunOnOneWidgetEndsOnItWhereverItIsReleased) {
  Image& list = Box("list", {200, 300}, {100, 100});
  Image& other = Box("other", {600, 300}, {100, 100});
  AddHandlers(list.GetObject(), &journal, "down up click potential begin drag end");
  // The other box handles presses, clicks and drags too, so its absence from the journal shows
  // that the drag keeps to the list.
  AddHandlers(other.GetObject(), &journal, "down up click begin drag end");
  events->InjectDown({200, 300});
  events->InjectMove({205, 300});  // within the threshold: no drag yet
  events->Process();
  EXPECT_EQ(journal.Joined(), "list:down list:potential");
  journal.lines.clear();
  // This move passes the threshold and brings both the begin and a first drag; the next brings one
  // more drag. The release over the other box still goes to the list, up before end, and makes no
  // click.
  events->InjectMove({400, 300});
  events->InjectMove({600, 300});
  events->InjectUp({600, 300});
  events->Process();
  EXPECT_EQ(journal.Joined(), "list:begin list:drag list:drag list:up list:end");

  // A press on a button inside a list that drags: the button's press is released when
  // the drag begins, and it does not click.
  journal.lines.clear();
  // Centred on the list at (200, 300), where the press lands, and given no drag handlers. The
  // button takes the press, while the drag goes up to the list.
  Image& button = Box("button", {50, 50}, {40, 40}, &list.GetObject());
  AddHandlers(button.GetObject(), &journal, "down up click");
  events->InjectDown({200, 300});
  events->InjectMove({200, 340});
  // Back over the button before the release, so the missing click is due to the drag and not to
  // where the pointer was let go.
  events->InjectMove({200, 300});
  events->InjectUp({200, 300});
  events->Process();
  EXPECT_EQ(journal.Joined(), "button:down list:potential list:begin button:up list:drag list:drag list:end");
}

TEST_F(Pointer, OverTheInterfaceOnlyWhereSomethingTakesPointers) {
  Image& panel = Box("panel", {100, 100}, {100, 100});
  Image& noHit = Box("decoration", {300, 100}, {100, 100});
  noHit.SetRaycastTarget(false);
  // Labels on a world canvas that takes no pointers, right in the camera's view.
  engine.CreateObject("camera").AddComponent<Camera>();
  Object& labels = engine.CreateObject("labels");
  Canvas& world = labels.AddComponent<Canvas>();
  world.SetRenderMode(RenderMode::WorldSpace);
  // A world canvas can count as interface, as the one with the button does below; this switch is
  // what keeps the label from counting.
  world.SetReceivesPointer(false);
  labels.GetTransform().SetPosition({0, 0, 10});
  // At this scale 200 canvas units make 2 world units, and the 100 of the button's canvas make 1.
  labels.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
  RequireRect(labels).SetSizeDelta({200, 200});
  Object& label = engine.CreateObject("label", &labels);
  label.AddComponent<Image>();
  // A button on another world canvas does count.
  Object& buttons = engine.CreateObject("buttons");
  Canvas& tappable = buttons.AddComponent<Canvas>();
  tappable.SetRenderMode(RenderMode::WorldSpace);
  buttons.GetTransform().SetPosition({3, 0, 10});
  buttons.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
  RequireRect(buttons).SetSizeDelta({100, 100});
  Object& cityButton = engine.CreateObject("city", &buttons);
  cityButton.AddComponent<Image>();
  // Asked of the camera, so that the test need not know how it projects the point.
  Vec3 cityOnScreen = engine.GetGraphics().MainCamera()->WorldToScreenPoint({3, 0, 10});

  std::vector<std::pair<int, bool>> changes;
  // Notes each call, to show that one comes when a pointer's flag turns and not at every move.
  events->onPointerOverUIChanged = [&](int id, bool over) { changes.emplace_back(id, over); };
  struct Case {
    const char* what;
    Vec2 at;
    bool over;
  };
  const Case cases[] = {
      {"a panel", {100, 100}, true},
      {"a graphic that takes no pointers", {300, 100}, false},
      {"a label over the map", {400, 300}, false},
      {"a button on the map", {cityOnScreen.x, cityOnScreen.y}, true},
      {"nothing", {700, 500}, false},
  };
  // Two questions must agree: whether the pointer is over the interface after its move, and
  // whether the bare point is.
  for (const Case& c : cases) {
    events->InjectMove(c.at);
    events->Process();
    EXPECT_EQ(events->IsPointerOverUI(), c.over) << c.what;
    EXPECT_EQ(events->IsScreenPointOverUI(c.at), c.over) << c.what;
  }
  // Five moves give four calls: going from the decoration to the label keeps the flag false and is
  // not reported.
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {0, true}, {0, false}}));
  // Each pointer keeps its own flag.
  events->InjectMove({100, 100}, 3);
  events->Process();
  // Pointer 3 is on the panel, while pointer 0, which made the moves above, is still at (700,
  // 500).
  EXPECT_TRUE(events->IsPointerOverUI(3));
  EXPECT_FALSE(events->IsPointerOverUI(0));
  (void)panel;
}

TEST_F(Pointer, ScreenCanvasesCoverWorldOnesAndHigherOrdersCoverLower) {
  Image& low = Box("low", {400, 300}, {100, 100});
  Object& topRoot = engine.CreateObject("top canvas");
  topRoot.AddComponent<Canvas>().SetSortingOrder(5);
  Image& high = Box("high", {400, 300}, {100, 100}, &topRoot);
  // Made after the high box but on the fixture's canvas, so it shows that the sorting order of a
  // canvas counts before the order of creation.
  Image& later = Box("later sibling", {400, 300}, {50, 50});
  auto hits = events->RaycastAll({400, 300});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object.Get(), &high.GetObject());
  EXPECT_EQ(hits[1].object.Get(), &later.GetObject()) << "drawn after its sibling, so on top of it";
  EXPECT_EQ(hits[2].object.Get(), &low.GetObject());
  topRoot.SetActive(false);
  // A canvas switched off drops out of the hits at once, without a frame.
  EXPECT_EQ(events->RaycastAll({400, 300}).front().object.Get(), &later.GetObject());
}

// What is drawn on top is what the pointer hits first, however the root canvases were
// made, switched off and on, or raised over the others and lowered again.
TEST_F(Pointer, RootCanvasesAreHitInTheOrderTheyAreDrawnOver) {
  engine.GetGraphics().SetRecording(true);
  // Leaves just the four roots made below to be drawn and hit.
  canvas->GetObject().SetActive(false);
  std::map<std::string, Canvas*> roots;
  // Three roots share order 0, so their order among themselves rests on when they were made. The
  // boxes all cover the same spot, so one ray meets every root.
  for (const auto& [name, order] : std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 0}, {"c", 0}, {"high", 3}}) {
    Object& root = engine.CreateObject(name);
    roots[name] = &root.AddComponent<Canvas>();
    roots[name]->SetSortingOrder(order);
    Box(name + " box", {400, 300}, {100, 100}, &root);
  }
  auto hit = [&] {
    std::string out;
    for (const RaycastResult& r : events->RaycastAll({400, 300})) out += (out.empty() ? "" : " ") + r.canvas->GetObject().Name();
    return out;
  };
  // Runs a frame and names the roots from its recorded overlays. These are listed from the bottom
  // up, so they are walked backwards, and each is matched to its canvas by its place.
  auto drawn = [&] {
    engine.Frame();
    std::string out;
    const std::vector<CanvasDraw>& draws = engine.GetGraphics().RecordedOverlays();
    for (auto d = draws.rbegin(); d != draws.rend(); ++d)
      for (const auto& [name, c] : roots)
        if (c->Place() == d->place) out += (out.empty() ? "" : " ") + name;
    return out;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* top;  // top to bottom
  };
  // The steps build on each other. Raised roots stand above every sorting order, the latest raise
  // on top. Raises are not counted: a is raised twice, and a single Lower puts it back beneath c,
  // where it began.
  const Step steps[] = {
      {"as made: the later over the earlier", [] {}, "high c b a"},
      {"switched off and on keeps its place", [&] {
         roots["a"]->GetObject().SetActive(false);
         roots["a"]->GetObject().SetActive(true);
       }, "high c b a"},
      {"raised over every order", [&] { roots["a"]->Raise(); }, "a high c b"},
      {"the last raised on top", [&] { roots["b"]->Raise(); }, "b a high c"},
      {"raised again goes back on top", [&] { roots["a"]->Raise(); }, "a b high c"},
      {"lowered, back by its order", [&] { roots["a"]->Lower(); }, "b high c a"},
      {"all lowered", [&] { roots["b"]->Lower(); }, "high c b a"},
  };
  for (const Step& s : steps) {
    s.change();
    // The frame inside drawn comes first, so the hits are asked for after the change has been
    // drawn.
    EXPECT_EQ(drawn(), s.top) << s.what;
    EXPECT_EQ(hit(), s.top) << s.what;
  }
}

TEST_F(Pointer, ButtonsClickOnceWhileInteractableAndTakeTheFocus) {
  Image& image = Box("ok", {400, 300}, {120, 40});
  Button& button = image.GetObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events->Selected(), &image.GetObject());

  // Pressed, moved off and released elsewhere: no click.
  events->InjectDown({400, 300});
  events->InjectMove({400, 305});
  events->InjectUp({700, 500});
  events->Process();
  EXPECT_EQ(clicks, 1);

  // The button still has the focus although the pointer is now at (700, 500), so the key reaches
  // it without a hover.
  events->InjectKey(Key::Return);
  events->Process();
  EXPECT_EQ(clicks, 2) << "submit on the focused button";

  // The tint changes within the call, before any event is processed. While the button is off,
  // neither the tap nor Return adds a click.
  button.SetInteractable(false);
  EXPECT_EQ(image.Tint(), button.colors.disabled);
  Tap({400, 300});
  events->InjectKey(Key::Return);
  events->Process();
  EXPECT_EQ(clicks, 2);
  button.SetInteractable(true);
  // The button is focused as well as hovered here, so this also shows that the highlighted tint
  // goes before the selected one.
  EXPECT_EQ(image.Tint(), button.colors.highlighted) << "the pointer is still over it";
  events->InjectMove({700, 500});
  events->Process();
  EXPECT_EQ(image.Tint(), button.colors.selected) << "focused, the pointer gone";

  events->InjectMove({400, 300});
  events->Process();
  // Processed apart from the release, so that the pressed tint can be seen in between.
  events->InjectDown({400, 300});
  events->Process();
  EXPECT_EQ(image.Tint(), button.colors.pressed);
  events->InjectUp({400, 300});
  events->Process();
  EXPECT_EQ(clicks, 3);

  // A press on nothing takes the focus away.
  Tap({10, 10});
  EXPECT_EQ(events->Selected(), nullptr);

  // A listener that removes itself and throws: logged, the others still heard once.
  int id = 0;
  // The lambda holds id by reference, because the number is known only once AddListener has
  // returned. It reads it when the click comes, by which time id is set.
  id = button.onClick.AddListener([&] {
    button.onClick.RemoveListener(id);
    throw std::runtime_error("broken listener");
  });
  Tap({400, 300});
  EXPECT_EQ(clicks, 4);
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_NE(capture.errors[0].find("broken listener"), std::string::npos);
  capture.errors.clear();
  // The throwing listener took itself out during the first tap, so this one reaches the counting
  // listener alone.
  Tap({400, 300});
  EXPECT_EQ(clicks, 5);
}

TEST_F(Pointer, InjectedInputIsHandledInTheUpdatePhase) {
  Image& image = Box("ok", {400, 300}, {120, 40});
  Button& button = image.GetObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  events->InjectDown({400, 300});
  events->InjectUp({400, 300});
  // Injecting alone runs no listener. The next frame does the processing without a call to Process
  // here, and the frame after it has nothing left to deliver, so the click is not repeated.
  EXPECT_EQ(clicks, 0);
  engine.Frame();
  EXPECT_EQ(clicks, 1);
  engine.Frame();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
