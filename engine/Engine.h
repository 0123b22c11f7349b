#pragma once

// The engine context: owns the scene objects, the frame loop, time, routines, the
// random generator, templates and scenes. One Engine per game; tests create their own
// (each starts empty, with a fresh clock and generator, so nothing leaks between tests).
//
// Frame phases, in order, every frame:
//   1. input          the backend gathers input
//   2. first frame    OnStart of components enabled since the last frame
//   3. update         OnUpdate of every enabled component on an active object
//   4. routines       routines waiting for the next frame, seconds or a condition
//   5. late update    OnLateUpdate (lazy rebuilds, inertia)
//   6. draw           the backend draws (nothing when headless)
//   7. end of frame   routines waiting for the end of the frame
//   8. clean-up       pending destructions, then a requested scene load
// Components are called in the order they were added. Components added during a phase
// join in from the next frame. With a work budget, a frame may run phases 2-8 again as
// work steps before one is drawn (see SetWorkBudget). A frame costs in proportion to the components that have
// frame callbacks and are enabled, and to what changed, not to the objects that exist.

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Backend.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Templates.h"
#include "engine/Time.h"

namespace Kelvarin::Engine {

struct EngineConfig {
  // Default: a headless backend with a 1/60 s step.
  std::unique_ptr<Backend> backend;
  // Default: an engine-owned log writing to standard error. Must outlive the engine.
  Log* log = nullptr;
  std::int32_t randomSeed = 0;
};

// Platform switches that the game sets; kept so that backends can honour them.
struct AppSwitches {
  int targetFrameRate = -1;  // -1: the platform's default
  bool screenNeverSleeps = false;
  int antiAliasing = 0;  // samples; 0 off
};

class Audio;
class Graphics;
class Input;
class Physics;

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The most recently constructed engine still alive, for code that is not a component
  // (model records drawing random numbers, say). nullptr when there is none, whatever
  // order engines are destroyed in.
  static Engine* Current();

  // ---- objects ----
  // A new, empty, active object; a root unless a parent is given (placed at the
  // parent's origin).
  Object& CreateObject(std::string name = "Object", Object* parent = nullptr);
  std::size_t RootCount() const { return roots_.size(); }
  std::vector<Object*> Roots() const;
  Object* FindRoot(std::string_view name) const;
  // Deferred to the end of the frame; nullptr and repeated calls are fine.
  void Destroy(Object* object);
  void Destroy(Component* component);
  // Every component of type T, in creation order.
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const;

  // ---- templates ----
  void RegisterTemplate(std::string name, TemplateBuilder builder);
  void RegisterTemplate(std::string name, TemplateNode node);
  bool HasTemplate(std::string_view name) const;
  // Lets data-built templates name the component type T.
  template <class T>
  void RegisterComponentType(std::string typeName) {
    componentTypes_[std::move(typeName)] = [](Object& o) -> Component& {
      return o.AddComponent<T>();
    };
  }
  // A new instance of the template under `parent`, keeping the template's local
  // placement. An unknown name gives an empty handle (and a warning in the log).
  ObjectHandle Instantiate(std::string_view name, Object* parent = nullptr);
  // A new instance at a world position and rotation, under `parent` if given.
  ObjectHandle Instantiate(std::string_view name, Vec3 position, Quat rotation,
                           Object* parent = nullptr);

  // ---- scenes ----
  // `build` creates the scene's objects. Their callbacks run once it has returned.
  void RegisterScene(std::string name, std::function<void(Engine&)> build);
  bool HasScene(std::string_view name) const;
  // At the end of the current frame (or of the next frame when called between frames):
  // destroys every root not kept across scene loads, then builds the scene. Returns
  // false, changing nothing, for an unknown name.
  bool LoadScene(std::string_view name);
  const std::string& SceneName() const { return sceneName_; }
  // Runs `then` once, right after the next scene has been built: what left a scene can
  // say what leaving it cost once the wait is over.
  void AfterNextSceneLoad(std::function<void()> then) { afterSceneLoad_.push_back(std::move(then)); }

  // ---- frame loop ----
  void Frame();
  void RunFrames(std::uint64_t count);
  // Runs frames until `done` holds (tested before each frame) or maxFrames ran.
  // Returns whether `done` held.
  bool RunUntil(const std::function<bool()>& done, std::uint64_t maxFrames = 100000);
  // Runs until Quit(), the backend asks to quit, or maxFrames (0: no limit) ran.
  // Returns the number of frames run.
  std::uint64_t Run(std::uint64_t maxFrames = 0);
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  bool InFrame() const { return inFrame_; }

  // ---- work steps ----
  // Seconds of work a frame may do before it is drawn. While routines doing long work
  // (those holding a WorkScope) are ready to go on, the frame runs further steps, each
  // every phase but the platform's input, drawing and the passing of time, until the
  // budget is spent, a step demands to be seen, or no work is ready; then the step is
  // drawn. Every step runs in the order it would with one step a frame, so a game plays
  // the same whatever the budget. 0 (the default): one step a frame.
  // Where drawing a frame takes longer than the budget (a slow display, the software
  // renderer), the work may go on as long as the last drawing took, up to
  // kMaxWorkBudget: the work gets at least half the wait, and the window still moves.
  static constexpr double kFrameWorkBudget = 0.008;  // about half a 60 Hz frame
  static constexpr double kMaxWorkBudget = 0.1;
  void SetWorkBudget(double seconds) { workBudget_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }
  double WorkBudget() const { return workBudget_; }
  // The step now running is drawn: something the player reads has changed (a progress
  // text, a message shown).
  void DemandFrame() { frameDemanded_ = true; }
  // While one is held, every step is drawn: an animation the player watches (a fight, a
  // walk in view) moves at the pace of real frames.
  class FrameWatch {
   public:
    FrameWatch() = default;
    explicit FrameWatch(Engine& e) : engine_(&e) { ++e.frameWatches_; }
    FrameWatch(FrameWatch&& o) noexcept : engine_(std::exchange(o.engine_, nullptr)) {}
    FrameWatch& operator=(FrameWatch&& o) noexcept {
      if (this != &o) {
        Release();
        engine_ = std::exchange(o.engine_, nullptr);
      }
      return *this;
    }
    ~FrameWatch() { Release(); }
    void Release() {
      if (Engine* e = std::exchange(engine_, nullptr)) --e->frameWatches_;
    }
    explicit operator bool() const { return engine_ != nullptr; }

   private:
    Engine* engine_ = nullptr;
  };
  [[nodiscard]] FrameWatch WatchFrames() { return FrameWatch(*this); }
  // Frames begun (each drawn once); Time().frameCount counts the steps, work steps too.
  std::uint64_t FramesShown() const { return framesShown_; }

  // ---- time ----
  const FrameTime& Time() const { return time_; }
  // Negative scales pause; a scale that is not a finite number is refused (kept as it
  // was, and logged), since it would poison scaled time for good.
  void SetTimeScale(double scale);

  // ---- services ----
  RandomGenerator& Random() { return *random_; }
  void SetRandom(std::unique_ptr<RandomGenerator> generator);
  Log& GetLog() { return *log_; }
  Backend& GetBackend() { return *backend_; }
  // Cameras, renderers, shaders and one-frame draws (engine/Graphics.h).
  Graphics& GetGraphics() { return *graphics_; }
  // The frame's mouse, keys, axes, text, touches and gestures (engine/Input.h).
  Input& GetInput() { return *input_; }
  // Ray casts against the colliders (engine/Physics.h).
  Physics& GetPhysics() { return *physics_; }
  // The sound output, none headless (engine/Audio.h).
  Audio& GetAudio() { return *audio_; }
  RoutineScheduler& Routines() { return routines_; }
  AppSwitches& Switches() { return switches_; }
  // Frees assets nothing refers to any more; nothing to free while headless.
  void FreeUnusedAssets() {}

 private:
  friend class Object;
  friend class Component;

  enum class Callback { Create, Enable, Disable, Start, Update, LateUpdate, Destroy, BeforeDraw };
  void Invoke(Component& c, Callback which);

  void Register(Component& c);
  void Unregister(Component& c);
  void AfterAttach(Component& c);
  void AfterEnabledChanged(Component& c);
  void Awaken(Component& c);
  void NotifyEnable(Component& c);
  void NotifyDisable(Component& c);
  void SubtreeActivated(Object& root);
  void ActivatePending();
  void SubtreeDeactivated(Object& root);
  void TearDown(Object& object);  // callbacks for a subtree about to be freed
  std::unique_ptr<Object> Detach(Object& object);
  std::vector<std::unique_ptr<Object>>& SiblingsOf(Object& object);
  void FlushDestroys();
  void DoSceneLoad(const std::string& name);
  ObjectHandle Build(std::string_view name, Object* parent,
                     const std::function<void(Object&)>& place);
  void BuildNode(Object& object, const TemplateNode& node);
  void CompactRegistry();
  // One step: phases 2-8; returns whether a work step follows in this frame.
  bool Step();
  bool WorkStepFollows() const;
  void BeginWorkStep();
  // Puts c on, or takes it off, the frame loop's lists, as its state now asks.
  void RefreshFrameLists(Component& c);
  void List(Component& c, unsigned list);
  void Unlist(Component& c, unsigned list);
  // Drops emptied slots and restores creation order; only between phases.
  void TidyList(unsigned list);

  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Log> ownedLog_;
  Log* log_;
  std::unique_ptr<RandomGenerator> random_;
  FrameTime time_;
  RoutineScheduler routines_;
  AppSwitches switches_;
  std::unique_ptr<Graphics> graphics_;  // outlives the scene objects, which unlist from it
  std::unique_ptr<Input> input_;
  std::unique_ptr<Physics> physics_;    // likewise for colliders
  std::unique_ptr<Audio> audio_;

  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<Component*> registry_;  // creation order; nullptr for removed ones
  std::size_t registryHoles_ = 0;
  std::uint64_t nextOrder_ = 0;
  // Components waiting for OnStart, with OnUpdate, with OnLateUpdate; nullptr for ones
  // taken off since the list was last tidied.
  std::vector<Component*> frameLists_[Component::kFrameLists];
  bool listUntidy_[Component::kFrameLists] = {};
  std::vector<ObjectHandle> pendingObjects_;
  std::vector<Handle<Component>> pendingComponents_;

  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::map<std::string, std::function<Component&(Object&)>, std::less<>> componentTypes_;
  std::map<std::string, std::function<void(Engine&)>, std::less<>> scenes_;
  std::string sceneName_;
  std::optional<std::string> pendingScene_;
  std::vector<std::function<void()>> afterSceneLoad_;

  int buildDepth_ = 0;  // > 0 while a template or scene is built: callbacks wait
  std::vector<ObjectHandle> pendingActivation_;  // touched while building
  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
  double workBudget_ = 0;
  double frameBegan_ = 0;  // steady clock, seconds
  double lastDrawSeconds_ = 0;  // what the last frame drawn took to draw
  bool frameDemanded_ = false;
  int frameWatches_ = 0;
  std::uint64_t framesShown_ = 0;
};

template <class T>
std::vector<T*> Engine::FindComponents(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : registry_) {
    if (!c) continue;
    if (!includeInactive && !c->GetObject().ActiveInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <class T>
T* Engine::FindComponent(bool includeInactive) const {
  for (Component* c : registry_) {
    if (!c) continue;
    if (!includeInactive && !c->GetObject().ActiveInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

}  // namespace Kelvarin::Engine
