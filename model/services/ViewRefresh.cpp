/*
 * Collects stale marks and listeners in one shared Batch and matches them when RunPending is
 * called. Request only records what is stale; RunPending drops the listeners whose life has ended,
 * takes the marks out of the batch and then calls each remaining listener that matches. Record
 * pointers serve as keys that are compared and never followed.
 */
#include "model/services/ViewRefresh.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Kelvarin::Game {

namespace {

struct Listener {
  View view;
  const void* record;  // null: the whole view
  std::shared_ptr<const Engine::LifeFlag> life;
  std::function<void()> refresh;
};

// What one kind has stale: everything, or only some records (few per frame, so a short
// list beats a set).
struct Stale {
  bool any = false;
  bool all = false;
  std::vector<const void*> records;

  // Request never stores a null, so for a null record this is true only when all is set.
  bool Has(const void* record) const {
    return all || std::find(records.begin(), records.end(), record) != records.end();
  }
};

struct Batch {
  std::array<Stale, kViewKinds> stale{};
  std::vector<Listener> listeners;
};

Batch& State() {
  static Batch batch;
  return batch;
}

std::size_t Index(View view) { return static_cast<std::size_t>(view); }

void Add(View view, const void* record, std::shared_ptr<const Engine::LifeFlag> life, std::function<void()> refresh) {
  if (Index(view) < kViewKinds) State().listeners.push_back({view, record, std::move(life), std::move(refresh)});
}

}  // namespace

void ViewRefresh::Request(View view, const void* record) {
  if (Index(view) >= kViewKinds) return;
  Stale& s = State().stale[Index(view)];
  s.any = true;
  if (!record) s.all = true;
  else if (!s.all && !s.Has(record)) s.records.push_back(record);
}

void ViewRefresh::RequestAll() {
  for (std::size_t i = 0; i < kViewKinds; ++i) Request(static_cast<View>(i));
}

bool ViewRefresh::Pending(View view) { return Index(view) < kViewKinds && State().stale[Index(view)].any; }

bool ViewRefresh::Pending(View view, const void* record) {
  return Index(view) < kViewKinds && State().stale[Index(view)].any && State().stale[Index(view)].Has(record);
}

void ViewRefresh::Listen(View view, const Engine::Tracked& owner, std::function<void()> refresh) {
  Add(view, nullptr, owner.LifeToken(), std::move(refresh));
}

void ViewRefresh::Listen(View view, const void* record, const Engine::Tracked& owner, std::function<void()> refresh) {
  Add(view, record, owner.LifeToken(), std::move(refresh));
}

Engine::Registration ViewRefresh::Listen(View view, std::function<void()> refresh) {
  return Listen(view, nullptr, std::move(refresh));
}

Engine::Registration ViewRefresh::Listen(View view, const void* record, std::function<void()> refresh) {
  auto life = std::make_shared<Engine::LifeFlag>();
  Add(view, record, life, std::move(refresh));
  return Engine::Registration(std::move(life));
}

int ViewRefresh::RunPending() {
  Batch& b = State();
  // This also removes null lives, which lets the loop below read l.life->alive without a check.
  std::erase_if(b.listeners, [](const Listener& l) { return !l.life || !l.life->alive; });
  // The marks are taken out before any refresh runs, so a Request made by a refresh lands in the
  // emptied batch and cannot change the ones being matched.
  const std::array<Stale, kViewKinds> stale = std::exchange(b.stale, {});
  // A refresh may add listeners or end others: walk a copy and look at each life again.
  const std::vector<Listener> listeners = b.listeners;
  int run = 0;
  for (const Listener& l : listeners) {
    const Stale& s = stale[Index(l.view)];
    if (!s.any || !l.life->alive) continue;
    // A listener without a record runs for any mark of its kind. Marking one city in CityList runs
    // the list's listener and that city's row, not the other rows.
    if (l.record && !s.Has(l.record)) continue;
    l.refresh();
    ++run;
  }
  return run;
}

// Only the marks go; listeners stay until RunPending finds their life ended.
void ViewRefresh::OnCreate() { State().stale = {}; }

void ViewRefresh::OnDestroy() { State().stale = {}; }

}  // namespace Kelvarin::Game
