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
//   OnDisable     each time it stops being enabled-and-active, and before destruction
//   OnDestroy     once, at the end of the frame it was destroyed in (if it was created)
// A disabled component gets neither OnUpdate nor OnLateUpdate; its routines go on
// (deactivating the object stops them). An exception escaping a callback is logged with
// the component's owner and does not stop the frame.

#include <string>
#include <string_view>

#include "engine/Handle.h"
#include "engine/Routine.h"

namespace Kelvarin::Engine {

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
  // The base versions only note that the component has no per-frame work, so the loop
  // stops calling them: a map of thousands of cell components costs nothing per frame.
  // An override must not call them.
  virtual void OnUpdate() { noUpdate_ = true; }
  virtual void OnLateUpdate() { noLateUpdate_ = true; }
  virtual void OnDestroy() {}

 private:
  friend class Object;
  friend class Engine;

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroyPending_ = false;
  bool noUpdate_ = false;      // OnUpdate is the base's: nothing to call
  bool noLateUpdate_ = false;  // likewise OnLateUpdate
  std::size_t registryIndex_ = 0;
};

}  // namespace Kelvarin::Engine
