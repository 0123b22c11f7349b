/*
 * Passes a component's requests on to the engine that owns its object: enabling, routines and
 * destruction are all carried out there. Nearly everything reaches the engine through object_, so
 * it may be called only once the component is attached to an object.
 */
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Object.h"

namespace Kelvarin::Engine {

namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

Component::~Component() {
  MarkDestroyed();
  // A component that was never attached has no engine to unregister from.
  if (object_) object_->GetEngine().Unregister(*this);
}

Transform& Component::GetTransform() const { return object_->GetTransform(); }
Engine& Component::GetEngine() const { return object_->GetEngine(); }

bool Component::ActiveAndEnabled() const { return enabled_ && object_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the engine is told, so ActiveAndEnabled already gives the new answer during that
  // call.
  enabled_ = enabled;
  GetEngine().AfterEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
  std::string label = Describe();
  if (!name.empty()) label.append(" ").append(name);
  if (!object_->ActiveInHierarchy()) {
    GetEngine().GetLog().Warning("routine of " + label + " not started: its object is inactive");
    return {};
  }
  return GetEngine().Routines().Start(*this, std::move(routine), std::move(label));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  GetEngine().Routines().Stop(handle, this);
}

void Component::StopAllRoutines() { GetEngine().Routines().StopAllOf(this); }

void Component::Destroy() { GetEngine().Destroy(this); }

std::string Component::Describe() const {
  // typeid on the object itself gives the derived class's name, not "Component".
  return "'" + object_->Name() + "' (" + TypeName(typeid(*this)) + ")";
}

}  // namespace Kelvarin::Engine
