#pragma once

// Weak handles to things the engine owns and may destroy (scene objects, components).
//
// Every engine-owned thing carries a shared life flag. A Handle keeps the flag, not the
// thing, and reads empty once the thing has been destroyed, so code may keep handles
// across frames (a unit's home city, a panel's selected row, a scene's `instance`) and
// simply test them. Raw pointers and references handed out by the engine are for use
// within the current call only.
//
// Handles are main-thread objects, like everything they point at.

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace Kelvarin::Engine {

// Thrown when code dereferences an empty handle. Inside callbacks and routines the
// frame loop logs it with its owner and carries on.
class MissingObjectError : public std::logic_error {
 public:
  MissingObjectError() : std::logic_error("use of a destroyed or empty engine handle") {}
};

struct LifeFlag {
  bool alive = true;
};

// Base of everything a Handle can point at.
class Tracked {
 public:
  Tracked() : life_(std::make_shared<LifeFlag>()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  const std::shared_ptr<LifeFlag>& LifeToken() const { return life_; }

 protected:
  ~Tracked() { life_->alive = false; }
  // Handles read empty from here on, even while the destructor still runs.
  void MarkDestroyed() { life_->alive = false; }

 private:
  std::shared_ptr<LifeFlag> life_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : life_(p ? p->LifeToken() : nullptr), ptr_(p) {}
  Handle(T& r) : Handle(&r) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  // The thing, or nullptr once it has been destroyed (or if the handle is empty).
  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }

  // Two handles are equal when they point at the same living thing or are both empty.
  template <class U>
  bool operator==(const Handle<U>& o) const {
    return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  T* Checked() const {
    T* p = Get();
    if (!p) throw MissingObjectError();
    return p;
  }

  std::shared_ptr<const LifeFlag> life_;
  T* ptr_ = nullptr;
};

// A handle of a more derived type, empty when `h` is empty or of another type.
template <class T, class U>
Handle<T> HandleCast(const Handle<U>& h) {
  return Handle<T>(dynamic_cast<T*>(h.Get()));
}

}  // namespace Kelvarin::Engine
