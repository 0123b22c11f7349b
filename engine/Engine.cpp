/*
 * Drives a tree of objects and their components through lifecycle callbacks, frame by frame. A
 * component is created, then enabled, then started in a step, and from there it is walked through
 * per-phase lists that follow its flags. While a template or scene is being built, callbacks are
 * held back in a queue and released when the outermost build ends. Destruction is queued too and
 * carried out at the end of a step, so raw pointers stay valid during the phases. Because
 * callbacks may change nearly anything, the loops here work on handles or slots and check again
 * before each call.
 */
#include "engine/Engine.h"

#include "engine/Audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Physics.h"

namespace Kelvarin::Engine {

namespace {

// Live engines in construction order; Current() is the last.
std::vector<Engine*>& LiveEngines() {
  // Built on first use, so an engine constructed during static initialisation finds it ready.
  static std::vector<Engine*> engines;
  return engines;
}

// Parents come before their children in the result. With activeOnly, an inactive object cuts off
// its whole subtree. Handles are collected because the callers run callbacks that may free entries
// further down the list.
void CollectComponents(Object& root, bool activeOnly, std::vector<Handle<Component>>& out) {
  if (activeOnly && !root.ActiveInHierarchy()) return;
  for (std::size_t i = 0; i < root.ComponentCount(); ++i) out.emplace_back(root.ComponentAt(i));
  for (Object* child : root.Children()) CollectComponents(*child, activeOnly, out);
}

// Comes from a clock that cannot jump backwards; its zero point is arbitrary, so use differences
// between two readings.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The names must stay in the order of Engine::Callback, whose value is the index.
const char* CallbackName(int which) {
  static const char* names[] = {"OnCreate", "OnEnable",     "OnDisable", "OnStart",
                                "OnUpdate", "OnLateUpdate", "OnDestroy", "OnBeforeDraw"};
  return names[which];
}

}  // namespace

// Members are initialised in the order the class declares them, so log_ is set before the
// routines, graphics and input that receive it. ownedLog_ stays null when the caller supplies a
// log.
Engine::Engine(EngineConfig config)
    : backend_(config.backend ? std::move(config.backend) : std::make_unique<HeadlessBackend>()),
      ownedLog_(config.log ? nullptr : std::make_unique<Log>()),
      log_(config.log ? config.log : ownedLog_.get()),
      random_(std::make_unique<XorShiftRandom>(config.randomSeed)),
      routines_(time_, *log_),
      graphics_(std::make_unique<Graphics>(*log_)),
      input_(std::make_unique<Input>(*log_)),
      physics_(std::make_unique<Physics>()),
      audio_(std::make_unique<Audio>()) {
  LiveEngines().push_back(this);
}

Engine::~Engine() {
  tearingDown_ = true;
  routines_.StopAll();
  // OnDisable / OnDestroy still run, so components can let go of what they hold.
  // Callbacks that create objects meanwhile get a few rounds, then are cut short.
  for (int round = 0; round < 8 && !roots_.empty(); ++round) {
    std::vector<ObjectHandle> roots;
    for (auto& r : roots_) roots.emplace_back(r.get());
    // All roots get their callbacks before the first is detached, so an OnDestroy can still reach
    // objects under other roots. Handles cover roots that a callback frees meanwhile.
    for (auto& h : roots)
      if (Object* o = h.Get()) TearDown(*o);
    for (auto& h : roots)
      if (Object* o = h.Get()) Detach(*o);
    routines_.StopAll();
  }
  // Roots left after the eighth round are freed here without another TearDown.
  roots_.clear();
  std::erase(LiveEngines(), this);
}

Engine* Engine::Current() {
  auto& engines = LiveEngines();
  return engines.empty() ? nullptr : engines.back();
}

void Engine::SetTimeScale(double scale) {
  if (!std::isfinite(scale)) {
    log_->Warning("time scale " + std::to_string(scale) + " refused; it stays " + std::to_string(time_.timeScale));
    return;
  }
  time_.timeScale = scale < 0 ? 0 : scale;
}

void Engine::SetRandom(std::unique_ptr<RandomGenerator> generator) {
  // A null generator installs a default-seeded one, so random_ can be dereferenced without a
  // check.
  random_ = generator ? std::move(generator) : std::make_unique<XorShiftRandom>();
}

// ---- callbacks ----

void Engine::Invoke(Component& c, Callback which) {
  // An exception ends just this callback and is logged; the phase goes on with the next component,
  // and flags set before the call stay set.
  try {
    switch (which) {
      case Callback::Create: c.OnCreate(); break;
      case Callback::Enable: c.OnEnable(); break;
      case Callback::Disable: c.OnDisable(); break;
      case Callback::Start: c.OnStart(); break;
      case Callback::Update: c.OnUpdate(); break;
      case Callback::LateUpdate: c.OnLateUpdate(); break;
      case Callback::Destroy: c.OnDestroy(); break;
      case Callback::BeforeDraw: c.OnBeforeDraw(); break;
    }
  } catch (const std::exception& e) {
    log_->Error(std::string(CallbackName(static_cast<int>(which))) + " of " + c.Describe() +
                " failed: " + e.what());
  } catch (...) {
    log_->Error(std::string(CallbackName(static_cast<int>(which))) + " of " + c.Describe() +
                " failed: unknown exception");
  }
}

void Engine::Register(Component& c) {
  // registryIndex_ lets Unregister find the slot without a search and changes on compaction.
  // order_ is fixed for life and is what the frame lists sort by.
  c.registryIndex_ = registry_.size();
  c.order_ = nextOrder_++;
  registry_.push_back(&c);
}

void Engine::Unregister(Component& c) {
  for (unsigned list = 0; list < Component::kFrameLists; ++list) Unlist(c, list);
  // Leaves a hole instead of erasing, since erasing would shift the index of each later component.
  // Readers of registry_ must skip nullptr.
  if (c.registryIndex_ < registry_.size() && registry_[c.registryIndex_] == &c) {
    registry_[c.registryIndex_] = nullptr;
    ++registryHoles_;
  }
}

void Engine::CompactRegistry() {
  // Amortised: a frame that destroys a few components must not walk all of them.
  if (registryHoles_ * 2 <= registry_.size()) return;
  std::erase(registry_, nullptr);
  // The positions have moved, so the stored indexes must be rewritten before the next Unregister
  // relies on them.
  for (std::size_t i = 0; i < registry_.size(); ++i) registry_[i]->registryIndex_ = i;
  registryHoles_ = 0;
}

void Engine::List(Component& c, unsigned list) {
  // Already listed: a second entry would call the component twice per phase.
  if (c.listSlot_[list] != Component::kUnlisted) return;
  auto& v = frameLists_[list];
  // Appending breaks creation order when an older component joins late: after orders 3 and 7,
  // adding 5 marks the list for sorting. An empty last slot needs no check, as Unlist has already
  // marked the list.
  if (!v.empty() && v.back() && v.back()->order_ > c.order_) listUntidy_[list] = true;
  c.listSlot_[list] = static_cast<std::uint32_t>(v.size());
  v.push_back(&c);
}

void Engine::Unlist(Component& c, unsigned list) {
  // The exchange makes a repeated call harmless. The slot is emptied, not erased, so a walk in
  // progress keeps its positions.
  std::uint32_t slot = std::exchange(c.listSlot_[list], Component::kUnlisted);
  if (slot == Component::kUnlisted) return;
  frameLists_[list][slot] = nullptr;
  listUntidy_[list] = true;
}

void Engine::TidyList(unsigned list) {
  if (!listUntidy_[list]) return;
  listUntidy_[list] = false;
  auto& v = frameLists_[list];
  // Empty slots must go before the sort, whose comparison dereferences both pointers.
  std::erase(v, nullptr);
  std::stable_sort(v.begin(), v.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
  for (std::size_t i = 0; i < v.size(); ++i) v[i]->listSlot_[list] = static_cast<std::uint32_t>(i);
}

// Derives list membership from the flags alone, so it can be called after any change to them. The
// start list and the other three exclude each other through started_: a component leaves the first
// when it joins the rest. With frameCalls_ at zero it is on no list.
void Engine::RefreshFrameLists(Component& c) {
  const bool live = c.enableNotified_;
  const bool wantsStart = live && !c.started_ && c.frameCalls_ != 0;
  const bool wantsUpdate = live && c.started_ && (c.frameCalls_ & Component::kUpdates);
  const bool wantsLate = live && c.started_ && (c.frameCalls_ & Component::kLateUpdates);
  const bool wantsBeforeDraw = live && c.started_ && (c.frameCalls_ & Component::kBeforeDraws);
  wantsStart ? List(c, Component::kStartList) : Unlist(c, Component::kStartList);
  wantsUpdate ? List(c, Component::kUpdateList) : Unlist(c, Component::kUpdateList);
  wantsLate ? List(c, Component::kLateUpdateList) : Unlist(c, Component::kLateUpdateList);
  wantsBeforeDraw ? List(c, Component::kBeforeDrawList) : Unlist(c, Component::kBeforeDrawList);
}

void Engine::Awaken(Component& c) {
  if (c.created_) return;
  // Set before the call, so an OnCreate that leads back here does not run a second time.
  c.created_ = true;
  Invoke(c, Callback::Create);
}

// Does nothing until the component is created, enabled and on an active object, so callers may try
// it freely. enableNotified_ pairs each OnEnable with one later OnDisable.
void Engine::NotifyEnable(Component& c) {
  if (c.enableNotified_ || !c.created_ || !c.ActiveAndEnabled()) return;
  // Flag and lists are settled before the callback. If OnEnable disables its own component, the
  // nested NotifyDisable sees a consistent state and its result stands.
  c.enableNotified_ = true;
  RefreshFrameLists(c);
  Invoke(c, Callback::Enable);
}

void Engine::NotifyDisable(Component& c) {
  // A component that was not told of its enabling is not told of its disabling.
  if (!c.enableNotified_) return;
  c.enableNotified_ = false;
  RefreshFrameLists(c);
  Invoke(c, Callback::Disable);
}

void Engine::AfterAttach(Component& c) {
  if (buildDepth_ > 0) {
    // The object is queued, not the component; ActivatePending later wakes its whole active
    // subtree.
    pendingActivation_.emplace_back(c.object_);
    return;
  }
  if (!c.object_->ActiveInHierarchy()) return;
  // OnCreate may free the component, so the handle is asked before c is used again.
  Handle<Component> h(c);
  Awaken(c);
  if (h) NotifyEnable(c);
}

void Engine::AfterEnabledChanged(Component& c) {
  // Before creation a change of the flag is enough: the NotifyEnable that follows Awaken reads it.
  if (!c.created_) return;
  if (c.enabled_)
    NotifyEnable(c);
  else
    NotifyDisable(c);
}

void Engine::SubtreeActivated(Object& root) {
  if (buildDepth_ > 0) {
    pendingActivation_.emplace_back(&root);
    return;
  }
  std::vector<Handle<Component>> list;
  // The list is a snapshot. Each entry is checked again in the loop, because an earlier callback
  // may have freed it or deactivated its object.
  CollectComponents(root, true, list);
  for (auto& h : list) {
    if (!h || !h->GetObject().ActiveInHierarchy()) continue;
    Awaken(*h);
    if (h) NotifyEnable(*h);
  }
}

void Engine::SubtreeDeactivated(Object& root) {
  std::vector<Handle<Component>> list;
  // Inactive objects are included, since the subtree is already inactive by now and an active-only
  // collection would come back empty.
  CollectComponents(root, false, list);
  for (auto& h : list) {
    // An earlier OnDisable may have switched this object on again; its routines and enabled state
    // are then left alone.
    if (!h || h->GetObject().ActiveInHierarchy()) continue;
    routines_.StopAllOf(h.Get());
    NotifyDisable(*h);
  }
}

void Engine::ActivatePending() {
  // An inner build leaves the queue to the outer one: a template instantiated by a scene builder
  // takes buildDepth_ from 1 to 2 and back to 1, and callbacks wait until the scene brings it to
  // 0.
  if (buildDepth_ > 0) return;
  // The queue is taken out first, so callbacks that build more start a fresh one and do not
  // disturb this loop. Objects queued twice do no harm, as Awaken and NotifyEnable skip what is
  // done.
  auto list = std::move(pendingActivation_);
  pendingActivation_.clear();
  for (auto& h : list)
    if (h && h->ActiveInHierarchy()) SubtreeActivated(*h);
}

// ---- objects ----

Object& Engine::CreateObject(std::string name, Object* parent) {
  std::unique_ptr<Object> owned(new Object(*this, std::move(name)));
  Object& o = *owned;
  // A parent belonging to another engine is ignored and the object becomes a root here.
  if (parent && &parent->engine_ == this) {
    o.parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else {
    roots_.push_back(std::move(owned));
  }
  o.RefreshActiveInHierarchy();
  return o;
}

std::vector<Object*> Engine::Roots() const {
  std::vector<Object*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

Object* Engine::FindRoot(std::string_view name) const {
  for (auto& r : roots_)
    if (r->Name() == name) return r.get();
  return nullptr;
}

void Engine::Destroy(Object* object) {
  // The flag keeps an object from being queued twice. The queue holds handles, so an object freed
  // earlier together with its parent is skipped at the flush.
  if (!object || object->destroyPending_) return;
  object->destroyPending_ = true;
  pendingObjects_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  pendingComponents_.emplace_back(component);
}

std::vector<std::unique_ptr<Object>>& Engine::SiblingsOf(Object& object) {
  return object.parent_ ? object.parent_->children_ : roots_;
}

// Hands ownership to the caller; letting the returned pointer go frees the object with its
// subtree. Returns null when the object is not among its siblings.
std::unique_ptr<Object> Engine::Detach(Object& object) {
  auto& siblings = SiblingsOf(object);
  // From the back: what moves is mostly what was just made (a cell made under the grid,
  // then given to its chunk), and a search from the front made that quadratic.
  auto rit = std::find_if(siblings.rbegin(), siblings.rend(),
                          [&](const auto& p) { return p.get() == &object; });
  if (rit == siblings.rend()) return nullptr;
  // A reverse iterator's base lies one past its element: for the last of five, base() is the end
  // and prev gives index 4.
  auto it = std::prev(rit.base());
  std::unique_ptr<Object> owned = std::move(*it);
  siblings.erase(it);
  object.parent_ = nullptr;
  return owned;
}

void Engine::TearDown(Object& object) {
  std::vector<Handle<Component>> list;
  // Three passes over one snapshot: all routines stop, then each OnDisable runs, then each
  // OnDestroy. No component is thus destroyed while another in the subtree still awaits its
  // OnDisable.
  CollectComponents(object, false, list);
  for (auto& h : list)
    if (h) routines_.StopAllOf(h.Get());
  for (auto& h : list)
    if (h) NotifyDisable(*h);
  for (auto& h : list)
    if (h && h->created_) {
      h->created_ = false;  // OnDestroy once only
      Invoke(*h, Callback::Destroy);
    }
}

void Engine::FlushDestroys() {
  // OnDestroy may destroy more; a few rounds settle any sane cascade.
  for (int round = 0; round < 16 && (!pendingObjects_.empty() || !pendingComponents_.empty());
       ++round) {
    // Moved out so that destructions requested by callbacks land in a fresh queue for the next
    // round. What remains after the last round stays queued for the next flush.
    auto components = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& h : components) {
      Component* c = h.Get();
      if (!c) continue;
      routines_.StopAllOf(c);
      NotifyDisable(*c);
      if (c->created_) {
        c->created_ = false;
        Invoke(*c, Callback::Destroy);
      }
      // OnDisable or OnDestroy may have freed the component; c would then dangle.
      if (!h) continue;
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) {
        // Ownership is taken out before the erase, so the destructor runs when the object's list
        // is already consistent.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
      }
    }
    auto objects = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (auto& h : objects) {
      if (!h) continue;
      TearDown(*h);
      // The object itself may have been freed by the callbacks in TearDown, hence the second look
      // at the handle.
      if (Object* o = h.Get()) {
        std::unique_ptr<Object> owned = Detach(*o);
      }
    }
  }
}

// ---- templates ----

void Engine::RegisterTemplate(std::string name, TemplateBuilder builder) {
  // Registering a name again replaces the earlier template; instances already built are
  // unaffected.
  templates_[std::move(name)] = std::move(builder);
}

void Engine::RegisterTemplate(std::string name, TemplateNode node) {
  // The closure owns the node and builds from it anew for each instance, so the caller need not
  // keep it.
  templates_[std::move(name)] = [this, node = std::move(node)](Object& root) {
    BuildNode(root, node);
  };
}

bool Engine::HasTemplate(std::string_view name) const {
  return templates_.find(name) != templates_.end();
}

void Engine::BuildNode(Object& object, const TemplateNode& node) {
  if (!node.name.empty()) object.SetName(node.name);
  object.SetLayer(node.layer);
  Transform& t = object.GetTransform();
  t.SetLocalPosition(node.localPosition);
  t.SetLocalEulerAngles(node.localEulerAngles);
  t.SetLocalScale(node.localScale);
  for (auto& spec : node.components) {
    auto it = componentTypes_.find(spec.type);
    if (it == componentTypes_.end()) {
      log_->Warning("template object '" + object.Name() + "': unknown component type '" +
                    spec.type + "'");
      // An unknown type costs that one component; the rest of the object is still built.
      continue;
    }
    // The factory adds the component and returns it. Its properties are set before OnCreate,
    // because Build holds callbacks back while the template runs.
    it->second(object).Configure(spec.properties);
  }
  for (auto& childNode : node.children) {
    Object& child = CreateObject(childNode.name.empty() ? "Object" : childNode.name, &object);
    BuildNode(child, childNode);
  }
  object.SetActive(node.active);
}

ObjectHandle Engine::Build(std::string_view name, Object* parent,
                           const std::function<void(Object&)>& place) {
  auto it = templates_.find(name);
  if (it == templates_.end()) {
    log_->Warning("no template named '" + std::string(name) + "'");
    return {};
  }
  // From here until the matching decrement, attached components are queued instead of called.
  ++buildDepth_;
  Object& root = CreateObject(std::string(name));
  ObjectHandle handle(root);
  try {
    it->second(root);
  } catch (const std::exception& e) {
    log_->Error("template '" + std::string(name) + "' failed: " + e.what());
    // An empty handle marks the failure for the check below the try block.
    handle.Reset();
  } catch (...) {
    log_->Error("template '" + std::string(name) + "' failed: unknown exception");
    handle.Reset();
  }
  if (!handle) {
    // Nothing of a half-built instance has run a callback; free it quietly.
    --buildDepth_;
    std::unique_ptr<Object> owned = Detach(root);
    ActivatePending();
    return {};
  }
  root.SetParent(parent && &parent->engine_ == this ? parent : nullptr, false);
  // Runs after the parent is set, so world coordinates are worked out under the final parent, and
  // before callbacks are released, so OnCreate sees the final placement.
  place(root);
  pendingActivation_.emplace_back(&root);
  --buildDepth_;
  ActivatePending();
  return handle;
}

ObjectHandle Engine::Instantiate(std::string_view name, Object* parent) {
  return Build(name, parent, [](Object&) {});
}

ObjectHandle Engine::Instantiate(std::string_view name, Vec3 position, Quat rotation,
                                 Object* parent) {
  return Build(name, parent, [&](Object& o) {
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetRotation(rotation);
  });
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, std::function<void(Engine&)> build) {
  scenes_[std::move(name)] = std::move(build);
}

bool Engine::HasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

bool Engine::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    log_->Warning("no scene named '" + std::string(name) + "'");
    return false;
  }
  // A later request in the same step overwrites this one; the last name wins.
  pendingScene_ = std::string(name);
  return true;
}

void Engine::DoSceneLoad(const std::string& name) {
  // The keep flag is read on roots, so a child goes or stays with its root.
  std::vector<ObjectHandle> leaving;
  for (auto& r : roots_)
    if (!r->keepAcrossLoads_) leaving.emplace_back(r.get());
  for (auto& h : leaving)
    if (h) TearDown(*h);
  for (auto& h : leaving)
    if (Object* o = h.Get()) {
      std::unique_ptr<Object> owned = Detach(*o);
    }
  // Clears what the leaving objects' callbacks queued for destruction before the new scene is
  // built.
  FlushDestroys();

  // Set before the builder runs, so the builder and the first callbacks already see the new name.
  sceneName_ = name;
  auto it = scenes_.find(name);
  if (it == scenes_.end()) return;
  ++buildDepth_;
  try {
    it->second(*this);
  } catch (const std::exception& e) {
    log_->Error("scene '" + name + "' failed to build: " + e.what());
  } catch (...) {
    log_->Error("scene '" + name + "' failed to build: unknown exception");
  }
  // Reached after a failure too: objects made before the exception remain and are activated.
  --buildDepth_;
  ActivatePending();
}

// ---- frame loop ----

namespace {

// The draw phase: a frame that would show the picture already shown (no camera sees a
// live scene, no input came, no screen canvas changed) is not drawn again.
// Returns whether a picture was drawn.
bool DrawPhase(Engine& engine, Backend& backend, Graphics& graphics, const Input& input) {
  // A backend that does not draw is still called, but the false result keeps lastDrawSeconds_
  // unchanged.
  if (!backend.Draws()) {
    backend.Draw(engine);
    return false;
  }
  if (!graphics.FrameNeedsDrawing(input.EventsThisFrame())) {
    graphics.FrameSkipped();
    return false;
  }
  backend.Draw(engine);
  graphics.FrameDrawn();
  return true;
}

}  // namespace

void Engine::Frame() {
  if (inFrame_) {
    log_->Error("a frame was started from inside a frame; ignored");
    return;
  }
  inFrame_ = true;
  double dt = backend_->BeginFrame(*this);
  // Written as a negation so that NaN becomes 0 as well as negative steps; NaN would otherwise
  // stay in the summed times.
  if (!(dt >= 0)) dt = 0;
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  // A step of 0.02 s at scale 0.5 advances scaled time by 0.01 s and unscaled time by 0.02 s.
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;
  time_.realtimeSinceStartup = backend_->RealTime();

  backend_->PollInput(*this);
  input_->Process(time_);
  ++framesShown_;
  // The work budget is measured from here, so waiting in BeginFrame and input polling do not use
  // it up.
  frameBegan_ = SteadySeconds();
  while (Step()) BeginWorkStep();
  if (backend_->QuitRequested()) quitRequested_ = true;
  inFrame_ = false;
}

bool Engine::Step() {
  // Each phase walks its list as it stood when the phase began: components that join
  // meanwhile are appended beyond n and wait for the next frame; ones that leave leave
  // an empty slot. Nothing is freed before the clean-up, so the pointers hold.
  auto walk = [this](unsigned list, auto&& call) {
    TidyList(list);
    const std::size_t n = frameLists_[list].size();
    // The slot is read by index each time, because a callback that lists a component can make the
    // vector reallocate.
    for (std::size_t i = 0; i < n; ++i)
      if (Component* c = frameLists_[list][i]; c && c->ActiveAndEnabled()) call(*c);
  };
  walk(Component::kStartList, [this](Component& c) {
    // Set before OnStart, so the refresh moves the component to its other lists. Those phases
    // begin later and take their counts then, so a component started here gets its first OnUpdate
    // in the same step.
    c.started_ = true;
    RefreshFrameLists(c);
    Invoke(c, Callback::Start);
  });
  walk(Component::kUpdateList, [this](Component& c) { Invoke(c, Callback::Update); });
  routines_.ResumeFramePhase();
  walk(Component::kLateUpdateList, [this](Component& c) { Invoke(c, Callback::LateUpdate); });
  // Decided once, before the draw phases, so that OnBeforeDraw and drawing are skipped together
  // for a work step.
  const bool more = WorkStepFollows();
  if (!more) {
    walk(Component::kBeforeDrawList, [this](Component& c) { Invoke(c, Callback::BeforeDraw); });
    // What a step demanded to be seen is drawn even if the canvases look unchanged.
    if (frameDemanded_) graphics_->RequestFrame();
    const double drawBegan = SteadySeconds();
    if (DrawPhase(*this, *backend_, *graphics_, *input_)) lastDrawSeconds_ = SteadySeconds() - drawBegan;
    // Cleared after the drawn step; while it is set, WorkStepFollows returns false.
    frameDemanded_ = false;
  }
  // A work step's one-frame draws go with it: the drawn step queues its own.
  graphics_->EndFrame();
  routines_.ResumeEndOfFramePhase();

  FlushDestroys();
  if (pendingScene_) {
    // The request is taken and reset before loading, so a LoadScene made by the new scene's
    // callbacks is kept for the next step.
    std::string name = std::move(*pendingScene_);
    pendingScene_.reset();
    DoSceneLoad(name);
    FlushDestroys();
    std::vector<std::function<void()>> then;
    // Swapped out, so a function that registers another one leaves it for the following load.
    then.swap(afterSceneLoad_);
    for (auto& f : then) f();
  }
  CompactRegistry();
  return more;
}

bool Engine::WorkStepFollows() const {
  if (workBudget_ <= 0 || frameDemanded_ || frameWatches_ > 0 || quitRequested_) return false;
  // The cap applies to the drawing time, not to the set budget. With a budget of 0.008, a last
  // drawing of 0.03 s allows 0.03 and one of 0.5 s allows 0.1; a budget of 0.2 stays 0.2.
  const double budget = std::max(workBudget_, std::min(lastDrawSeconds_, kMaxWorkBudget));
  if (SteadySeconds() - frameBegan_ >= budget) return false;
  return routines_.WorkReady();
}

void Engine::BeginWorkStep() {
  // No time passes within a frame: what waits seconds waits for the drawn frames.
  time_.frameCount++;
  // The summed times are left as they are, so code that multiplies by the delta moves nothing in a
  // work step.
  time_.unscaledDeltaTime = 0;
  time_.deltaTime = 0;
  time_.realtimeSinceStartup = backend_->RealTime();
  // Keys pressed and texts typed count once, in the frame's first step.
  input_->Process(time_);
}

void Engine::RunFrames(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) Frame();
}

bool Engine::RunUntil(const std::function<bool()>& done, std::uint64_t maxFrames) {
  for (std::uint64_t i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frame();
  }
  // Tests once more, so a condition met by the very last frame counts. With maxFrames 0 this is
  // the only test.
  return done();
}

std::uint64_t Engine::Run(std::uint64_t maxFrames) {
  std::uint64_t count = 0;
  // The quit request is not cleared here, so calling Run again after a quit returns 0 at once.
  while (!quitRequested_ && (maxFrames == 0 || count < maxFrames)) {
    Frame();
    ++count;
  }
  return count;
}

}  // namespace Kelvarin::Engine
