/*
 * Starts the galaxy scene and ties its grid, camera, loading panel and service client together.
 * OnStart shows the panel and launches Init, which installs the definitions, subscribes to the
 * client, connects, has the grid load the galaxy and then places the camera. Grid, camera and
 * panel are reached through handles that are checked at each use, since they may be gone after a
 * wait. Destroying the component drops the client subscriptions.
 */
#include "galaxy/SpaceWorld.h"

#include <algorithm>

#include "engine/Engine.h"
#include "galaxy/GalaxyPanels.h"
#include "galaxy/SpaceCamera.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/VDSClient.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/services/TranslationManager.h"

namespace Kelvarin::Game::Space {

namespace {

// Runs on the main thread, with the scene's loading panel if it still stands.
void ShowOnLoadingPanel(int percent, std::string message) {
  Utils::MainThreadDispatcher::Enqueue(std::function<void()>([percent, message] {
    if (SpaceWorld* w = SpaceWorld::Instance())
      if (UISLoading* panel = w->uiLoading.Get()) panel->UpdateInfo(percent, &message);
  }));
}

}  // namespace

void SpaceWorld::OnCreate() { instance_ = this; }

void SpaceWorld::OnStart() {
  if (UISLoading* panel = uiLoading.Get())
    panel->Show(Utils::TranslationManager::GetTranslation("Connecting . . .").value_or(""), true);
  StartRoutine(Init(), "Init");
}

void SpaceWorld::OnDestroy() { ReleaseVDSClient(); }

Net::VDSClient& SpaceWorld::Client() const { return client ? *client : Net::VDSClient::Instance(); }

Engine::Routine SpaceWorld::Init() {
  co_await Engine::EndOfFrame();
  SpaceData::instance = spaceData;
  // Subscribing comes before connecting, so the ClientConnected handler is there to send the first
  // request. The definitions are installed earlier still, because record lookups read them.
  InitVDSClient();
  const bool ok = Client().Connect(serviceAddress, servicePort);
  connected = ok;
  const std::string absent = "No space-layer service at " + serviceAddress + ":" + std::to_string(servicePort);
  // A failed connection is reported but does not end the routine: the galaxy comes from the local
  // folder and loads without the service.
  if (!ok) {
    GetObject().GetEngine().GetLog().Warning("galaxy: " + absent);
    if (UISLoading* panel = uiLoading.Get()) panel->UpdateInfo(0, &absent);
  }
  SpaceGrid* g = grid.Get();
  if (!galaxyFolder || !g) co_return;
  Engine::Handle<UISLoading> panelHandle = uiLoading;
  // Captures the handle rather than the panel, which may be destroyed while loading reports
  // progress.
  SpaceGrid::Progress progress = [panelHandle](int percent, const std::string* message) {
    if (UISLoading* panel = panelHandle.Get()) panel->UpdateInfo(percent, message);
  };
  Engine::RoutineHandle loading = g->StartRoutine(g->LoadGalaxy(*galaxyFolder, progress), "LoadGalaxy");
  co_await loading;
  // Fetched again because the grid may have been destroyed during the wait.
  g = grid.Get();
  if (!g || !g->loaded) co_return;
  ShowLoadedGalaxy();
  // Loading progress may have replaced the earlier message, so it is shown once more at the end.
  if (!ok)
    if (UISLoading* panel = uiLoading.Get()) panel->UpdateInfo(100, &absent);
}

// The camera's limits run from the origin to the largest coordinates found: places at (300, 50)
// and (120, 900) give 300 by 900. The camera moves to the first place at its present height before
// the visible objects are loaded, as they depend on where it stands.
void SpaceWorld::ShowLoadedGalaxy() {
  SpaceGrid* g = grid.Get();
  SpaceCamera* cam = camera.Get();
  if (!g || !cam || g->PlacesInOrder().empty()) return;
  float maxX = 0, maxZ = 0;
  for (const Place* p : g->PlacesInOrder()) {
    maxX = std::max(maxX, p->worldPosition.x);
    maxZ = std::max(maxZ, p->worldPosition.z);
  }
  cam->SetCapping(0, 0, maxX, maxZ);
  const Engine::Vec3 first = g->PlacesInOrder().front()->worldPosition;
  cam->MoveToPosition({first.x, cam->GetTransform().Position().y, first.z});
  LoadVisibleObjects();
}

void SpaceWorld::InitVDSClient() {
  // Dropping earlier subscriptions first keeps a second call from handling an event twice.
  ReleaseVDSClient();
  Net::VDSClient* c = &Client();
  // These run on the connection's read thread: requests go out from there, anything
  // for the scene goes through the dispatcher.
  connectedToken_ = c->ClientConnected.Subscribe([c] {
    ShowOnLoadingPanel(0, "Initializing ...");
    c->InitPlayer(1, "");
  });
  initializedToken_ = c->ClientInitialized.Subscribe([c] {
    ShowOnLoadingPanel(0, "Loading ...");
    c->GetObjects();
  });
  disconnectedToken_ = c->ClientDisconnected.Subscribe([] {});
  errorToken_ = c->ErrorReceived.Subscribe([](const std::string&, const std::string&, const std::string&) {});
  subscribed_ = true;
}

// Must reach the same client that was subscribed to, so `client` may not be exchanged in between.
// The flag makes repeated calls harmless.
void SpaceWorld::ReleaseVDSClient() {
  if (!subscribed_) return;
  Net::VDSClient& c = Client();
  c.ClientConnected.Unsubscribe(connectedToken_);
  c.ClientInitialized.Unsubscribe(initializedToken_);
  c.ClientDisconnected.Unsubscribe(disconnectedToken_);
  c.ErrorReceived.Unsubscribe(errorToken_);
  subscribed_ = false;
}

void SpaceWorld::LoadVisibleObjects() {
  SpaceGrid* g = grid.Get();
  SpaceCamera* cam = camera.Get();
  if (!g || !cam) return;
  Engine::Vec3 bl, tl, br, tr;
  cam->GetVisibleFrame(bl, tl, br, tr);
  g->RefreshObjects(bl, tl, br, tr);
}

Engine::Routine SpaceWorld::LoadGalaxy() { co_await Engine::EndOfFrame(); }

}  // namespace Kelvarin::Game::Space
