#pragma once

// How a lower layer reaches the layer above it: the lower layer owns an interface and
// one slot for it; the higher layer's implementer registers itself there for as long as
// it lives, and the slot reads empty otherwise. The registration ends with the
// implementer, so a slot never points at something gone:
//  - a component (anything `Tracked`) registers with `Set(*this)`; the slot keeps its
//    life flag, like a Handle, and reads empty once it is destroyed;
//  - a plain object takes a `Registration` from `Register(*this)` and keeps it as a
//    member: the registration ends when the token goes (or is reset).
// An implementer that is neither (a test double) may still `Set(*this)`; that
// registration lasts until it clears it.
//
// A slot that no layer implements yet is served by a named stand-in (`SetStandIn`),
// which answers only while no implementer is registered, so the calls it gets are
// visible and the assembled program can list what is still missing (`Slots()`).
//
// A call that finds its slot empty is not silent: `Instance()` notes each read that found
// nobody, by the slot's name (`EmptySlotCalls()`), so the assembled-program test can play
// the program and fail on a slot it called that had no implementer. Headless code may
// legitimately run without a screen, so it is a record, never an abort; a caller that
// only asks whether someone is there, and does without, reads `Peek()`.
//
// Main thread only, like everything the interfaces reach.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Handle.h"

namespace Kelvarin::Engine {

// Ends one registration when it goes. Move-only.
class Registration {
 public:
  Registration() = default;
  explicit Registration(std::shared_ptr<LifeFlag> life) : life_(std::move(life)) {}
  Registration(Registration&& o) noexcept : life_(std::move(o.life_)) {}
  Registration& operator=(Registration&& o) noexcept {
    if (this != &o) {
      Reset();
      life_ = std::move(o.life_);
    }
    return *this;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() { Reset(); }

  void Reset() {
    if (life_) life_->alive = false;
    life_.reset();
  }
  bool Active() const { return life_ && life_->alive; }

 private:
  std::shared_ptr<LifeFlag> life_;
};

// What the listing of slots reports of one slot.
struct SlotState {
  std::string name;
  bool implemented = false;  // a live implementer is registered
  std::string standIn;       // the stand-in that answers instead, if any
  std::size_t emptyCalls = 0;  // reads that found neither since the record was last forgotten
};

// Every slot enters the program's directory (engine/Slot.cpp) when it is made and leaves
// it when it goes.
class SlotBase {
 public:
  explicit SlotBase(std::string_view name);
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;
  virtual ~SlotBase();

  const std::string& Name() const { return name_; }
  virtual SlotState State() const = 0;

  void NoteEmptyCall() { ++emptyCalls_; }
  std::size_t EmptyCalls() const { return emptyCalls_; }
  void ForgetEmptyCalls() { emptyCalls_ = 0; }

 private:
  std::string name_;
  std::size_t emptyCalls_ = 0;
};

template <class Interface>
class Slot : public SlotBase {
 public:
  explicit Slot(std::string_view name = "(unnamed)") : SlotBase(name) {}

  // The live implementer, else the live stand-in, else nullptr.
  Interface* Get() const {
    if (Live(life_)) return iface_;
    if (Live(standInLife_)) return standIn_;
    return nullptr;
  }
  bool Implemented() const { return Live(life_); }

  // A later registration replaces an earlier one.
  template <class T>
    requires std::is_convertible_v<T*, Interface*>
  void Set(T& implementer) {
    if constexpr (std::is_base_of_v<Tracked, T>) {
      life_ = implementer.LifeToken();
    } else {
      life_ = std::make_shared<LifeFlag>();
    }
    iface_ = &implementer;
  }

  [[nodiscard]] Registration Register(Interface& implementer) {
    auto life = std::make_shared<LifeFlag>();
    life_ = life;
    iface_ = &implementer;
    return Registration(std::move(life));
  }

  // Only the registered implementer's own clear counts; none (nullptr) clears whoever.
  void Clear(const Interface* which = nullptr) {
    if (which && (!Live(life_) || which != iface_)) return;
    life_.reset();
    iface_ = nullptr;
  }

  [[nodiscard]] Registration SetStandIn(Interface& standIn, std::string_view name) {
    auto life = std::make_shared<LifeFlag>();
    standInLife_ = life;
    standIn_ = &standIn;
    standInName_ = name;
    return Registration(std::move(life));
  }

  SlotState State() const override {
    return {Name(), Live(life_), Live(standInLife_) ? standInName_ : std::string(), EmptyCalls()};
  }

 private:
  static bool Live(const std::shared_ptr<const LifeFlag>& life) { return life && life->alive; }

  std::shared_ptr<const LifeFlag> life_;
  Interface* iface_ = nullptr;
  std::shared_ptr<const LifeFlag> standInLife_;
  Interface* standIn_ = nullptr;
  std::string standInName_;
};

// Every slot of the program, by name.
std::vector<SlotState> Slots();

// The slots read while empty, by name, with how often.
std::vector<SlotState> EmptySlotCalls();
// Starts the record afresh (a test, before it plays what it checks).
void ForgetEmptySlotCalls();

// A name usable as a template argument.
template <std::size_t N>
struct SlotName {
  constexpr SlotName(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  char text[N];
};

// The base of an interface a higher layer implements: its one slot, reached through the
// interface's static functions (`UnitWorldSlot::Instance()` and so on).
template <class Interface, SlotName Name>
class Upward {
 public:
  // The registered implementer (or the stand-in); nullptr when none, which is noted.
  static Interface* Instance() {
    Interface* i = slot_.Get();
    if (!i) slot_.NoteEmptyCall();
    return i;
  }
  // The same without noting an empty read: for a caller that only asks whether one is
  // there (which scene it is in) and has nothing to ask of it otherwise.
  static Interface* Peek() { return slot_.Get(); }
  template <class T>
  static void SetInstance(T& implementer) {
    slot_.Set(implementer);
  }
  template <class T>
  static void SetInstance(T* implementer) {
    if (implementer)
      slot_.Set(*implementer);
    else
      slot_.Clear();
  }
  static void ClearInstance(const Interface* which = nullptr) { slot_.Clear(which); }
  [[nodiscard]] static Registration Register(Interface& implementer) { return slot_.Register(implementer); }
  [[nodiscard]] static Registration SetStandIn(Interface& standIn, std::string_view name) {
    return slot_.SetStandIn(standIn, name);
  }
  static bool Implemented() { return slot_.Implemented(); }

 protected:
  Upward() = default;
  ~Upward() = default;

 private:
  static inline Slot<Interface> slot_{Name.text};
};

}  // namespace Kelvarin::Engine
