#include "model/services/ViewRefresh.h"

#include <utility>
#include <vector>

namespace Kelvarin::Game {

namespace {

struct Listener {
  View view;
  std::shared_ptr<const Engine::LifeFlag> life;
  std::function<void()> refresh;
};

struct Batch {
  std::array<bool, kViewKinds> stale{};
  std::vector<Listener> listeners;
};

Batch& State() {
  static Batch batch;
  return batch;
}

std::size_t Index(View view) { return static_cast<std::size_t>(view); }

}  // namespace

void ViewRefresh::Request(View view) {
  if (Index(view) < kViewKinds) State().stale[Index(view)] = true;
}

bool ViewRefresh::Pending(View view) { return Index(view) < kViewKinds && State().stale[Index(view)]; }

void ViewRefresh::Listen(View view, const Engine::Tracked& owner, std::function<void()> refresh) {
  State().listeners.push_back({view, owner.LifeToken(), std::move(refresh)});
}

Engine::Registration ViewRefresh::Listen(View view, std::function<void()> refresh) {
  auto life = std::make_shared<Engine::LifeFlag>();
  State().listeners.push_back({view, life, std::move(refresh)});
  return Engine::Registration(std::move(life));
}

int ViewRefresh::RunPending() {
  Batch& b = State();
  std::erase_if(b.listeners, [](const Listener& l) { return !l.life || !l.life->alive; });
  const std::array<bool, kViewKinds> stale = b.stale;
  b.stale = {};
  // A refresh may add listeners or end others: walk a copy and look at each life again.
  const std::vector<Listener> listeners = b.listeners;
  int run = 0;
  for (const Listener& l : listeners) {
    if (!stale[Index(l.view)] || !l.life->alive) continue;
    l.refresh();
    ++run;
  }
  return run;
}

void ViewRefresh::OnCreate() { State().stale = {}; }

void ViewRefresh::OnDestroy() { State().stale = {}; }

}  // namespace Kelvarin::Game
