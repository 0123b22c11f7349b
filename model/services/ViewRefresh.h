#pragma once
// Refreshes of the views, gathered and run once a frame. A change marks the views it
// made stale where it happens (`Request`: the model's setters, the world's map
// operations, the end of turn), naming the record it touched; a view listens for its
// kind (`Listen`), a row for its kind and its record, and is refreshed once in the
// frame's late phase however many changes asked for it, so a turn that changes ten
// cities costs one redraw of the top bar. The same path serves the user's orders, the
// computer players, the commands received from the network and the end of turn. The
// scene keeps one `ViewRefresh` component that runs the batch; without it requests wait
// (a bare model test sees nothing run).
//
// Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Slot.h"

namespace Kelvarin::Game {

enum class View : std::uint8_t {
  EndOfTurn,    // the end-of-turn button and its lists of pending decisions
  UnitCard,     // the selected unit's card and orders bar
  CityScreen,   // the open city screen
  CityList,     // the list of the user's cities, a row per city
  UnitList,     // the list of the user's units, a row per unit
  SpyList,      // the list of the user's spies, a row per spy
  PlayerList,   // the list of the players, a row per player (score, relation)
  ResourceBar,  // gold and research on the top bar
  Map,          // labels and highlights on the map's cells
  Count         // the number of kinds, not a kind
};
inline constexpr std::size_t kViewKinds = static_cast<std::size_t>(View::Count);

class ViewRefresh : public Engine::Component {
 public:
  // Marks the view stale for that record (a city, a unit, a spy, a player), or for every
  // record when none is named; it refreshes at the end of this frame (or of the frame
  // being drawn, when asked from inside a refresh).
  static void Request(View view, const void* record = nullptr);
  // Every view stale: the device changed hands, or a game was loaded.
  static void RequestAll();
  static bool Pending(View view);
  static bool Pending(View view, const void* record);
  // Runs `refresh` for each batch in which the view is stale, while `owner` lives.
  static void Listen(View view, const Engine::Tracked& owner, std::function<void()> refresh);
  // A row: runs `refresh` when its record, or every record of its kind, was marked.
  static void Listen(View view, const void* record, const Engine::Tracked& owner, std::function<void()> refresh);
  // The same for a plain object: it listens while it keeps the token.
  [[nodiscard]] static Engine::Registration Listen(View view, std::function<void()> refresh);
  [[nodiscard]] static Engine::Registration Listen(View view, const void* record, std::function<void()> refresh);
  // Refreshes every stale view once, its listeners in the order they came; what they ask
  // for meanwhile waits for the next batch. Returns the number of refreshes run.
  static int RunPending();

 protected:
  // A scene starts with nothing stale: requests left from a scene gone are dropped.
  void OnCreate() override;
  void OnLateUpdate() override { RunPending(); }
  void OnDestroy() override;
};

}  // namespace Kelvarin::Game
