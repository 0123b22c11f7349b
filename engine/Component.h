#pragma once

// Behaviour attached to a scene object. Derive, override the callbacks you need, and
// add it with Object::AddComponent<T>(...).
//
// Callback order for one component:
//   OnCreate      once, when first on an active object (at once if it already is)
//   OnEnable      each time it becomes enabled on an active object (after OnCreate)
//   OnStart       once, in the first-frame phase of the first frame it is enabled
//   OnUpdate      every frame while enabled and active, after OnStart
//   OnLateUpdate  every frame while enabled and active, after routines waiting a frame
//   OnBeforeDraw  every frame while enabled and active, once, after the late updates of
//                 its last work step, just before it is drawn (headless too): for what
//                 only the picture shows (meshes, tints, copies), which the frame's
//                 earlier work steps would build for nothing
// Only classes that override OnStart, OnUpdate, OnLateUpdate or OnBeforeDraw are visited by the frame
// loop at all (AddComponent sees the overrides at compile time), so thousands of plain
// components cost nothing per frame. A component that overrides them and has nothing
// to do for a while opts out by disabling itself; calling the base versions is harmless.
//   OnDisable     each time it stops being enabled-and-active, and before destruction
//   OnDestroy     once, at the end of the frame it was destroyed in (if it was created)
// A disabled component gets neither OnUpdate nor OnLateUpdate; its routines go on
// (deactivating the object stops them). An exception escaping a callback is logged with
// the component's owner and does not stop the frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace Kelvarin::Engine {

namespace detail {
struct FrameCallsOf;
}

class Engine;
class Object;
class Transform;

// Values from a data-built template, handed to Component::Configure.
struct TemplateProperties;

class Component : public Tracked {
 public:
  virtual ~Component();

  Object& GetObject() const { return *object_; }
  Transform& GetTransform() const;
  Engine& GetEngine() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool ActiveAndEnabled() const;

  // Starts a routine owned by this component; it runs at once to its first co_await.
  // On an inactive object nothing starts and the handle is empty (logged).
  RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
  // Stops one of this component's routines (others' are left alone). A routine that
  // stops itself runs on to its next co_await and ends there.
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Schedules this component's destruction at the end of the frame.
  void Destroy();
  bool DestroyPending() const { return destroyPending_; }

  // "ObjectName (TypeName)", for log lines.
  std::string Describe() const;

  // Called by data-built templates with the properties written for this component.
  virtual void Configure(const TemplateProperties&) {}

 protected:
  Component() = default;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnBeforeDraw() {}
  virtual void OnDestroy() {}
  // The object was moved to another parent (after the move); its children came, went
  // or changed order. Called at once, outside the frame's phases.
  virtual void OnParentChanged() {}
  virtual void OnChildrenChanged() {}

 private:
  friend class Object;
  friend class Engine;
  friend struct detail::FrameCallsOf;

  // The frame loop's lists a component can be on.
  enum FrameList : unsigned { kStartList, kUpdateList, kLateUpdateList, kBeforeDrawList, kFrameLists };
  static constexpr std::uint8_t kStarts = 1, kUpdates = 2, kLateUpdates = 4, kBeforeDraws = 8;
  static constexpr std::uint32_t kUnlisted = ~std::uint32_t{0};

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroyPending_ = false;
  std::uint8_t frameCalls_ = 0;  // kStarts | kUpdates | kLateUpdates | kBeforeDraws its class overrides
  std::uint64_t order_ = 0;      // creation order, the order of calls within a phase
  std::uint32_t listSlot_[kFrameLists] = {kUnlisted, kUnlisted, kUnlisted, kUnlisted};
  std::size_t registryIndex_ = 0;
};

namespace detail {

// Which frame callbacks T overrides. Naming &T::OnUpdate from here finds Component's
// own (this is a friend) unless a class between redeclares it, in which case it is
// either of another class type or not accessible: both mean an override.
struct FrameCallsOf {
  template <class T>
  static constexpr std::uint8_t Get() {
    return (Overrides<T, 0>() ? Component::kStarts : 0) | (Overrides<T, 1>() ? Component::kUpdates : 0) |
           (Overrides<T, 2>() ? Component::kLateUpdates : 0) | (Overrides<T, 3>() ? Component::kBeforeDraws : 0);
  }

 private:
  template <class T, int which>
  static constexpr bool Overrides() {
    using Base = void (Component::*)();
    if constexpr (which == 0) {
      if constexpr (requires { &T::OnStart; })
        return !std::is_same_v<decltype(&T::OnStart), Base>;
      else
        return true;
    } else if constexpr (which == 1) {
      if constexpr (requires { &T::OnUpdate; })
        return !std::is_same_v<decltype(&T::OnUpdate), Base>;
      else
        return true;
    } else if constexpr (which == 2) {
      if constexpr (requires { &T::OnLateUpdate; })
        return !std::is_same_v<decltype(&T::OnLateUpdate), Base>;
      else
        return true;
    } else {
      if constexpr (requires { &T::OnBeforeDraw; })
        return !std::is_same_v<decltype(&T::OnBeforeDraw), Base>;
      else
        return true;
    }
  }
};

}  // namespace detail

}  // namespace Kelvarin::Engine
