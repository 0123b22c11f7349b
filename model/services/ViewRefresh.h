#pragma once
// Refreshes of the views, gathered and run once a frame. A change marks the views it
// made stale (`Request`); a view listens for its kind (`Listen`) and is refreshed once in
// the frame's late phase however many changes asked for it, so ten orders in one frame
// cost one redraw of the end-of-turn button. The scene keeps one `ViewRefresh` component
// that runs the batch; without it requests wait (a bare model test sees nothing run).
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
  CityList,     // the list of the user's cities
  UnitList,     // the list of the user's units
  ResourceBar,  // gold and research on the top bar
  Map,          // labels and highlights on the map's cells
};
inline constexpr std::size_t kViewKinds = 7;

class ViewRefresh : public Engine::Component {
 public:
  // Marks the view stale; it refreshes at the end of this frame (or of the frame being
  // drawn, when asked from inside a refresh).
  static void Request(View view);
  static bool Pending(View view);
  // Runs `refresh` for each batch in which the view is stale, while `owner` lives.
  static void Listen(View view, const Engine::Tracked& owner, std::function<void()> refresh);
  // The same for a plain object: it listens while it keeps the token.
  [[nodiscard]] static Engine::Registration Listen(View view, std::function<void()> refresh);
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
