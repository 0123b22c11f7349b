#pragma once
// The galaxy scene's controller: on its first frame it shows the loading panel, installs
// the scene's definitions and connects to the space-layer service; then the client's
// events move the loading panel along (connecting, initialising, loading). Without the
// service the panel says so, and the local galaxy files are loaded all the same.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "model/services/Global.h"

namespace Kelvarin::Net {
class VDSClient;
}

namespace Kelvarin::Game::Space {

struct SpaceData;
class SpaceGrid;
class SpaceCamera;
class UISLoading;
class UISolarSystem;

class SpaceWorld : public Engine::Component {
 public:
  static SpaceWorld* Instance() { return instance_.Get(); }

  // ---- scene settings ----
  Engine::Handle<UISLoading> uiLoading;
  Engine::Handle<UISolarSystem> uiSolarSystem;
  std::shared_ptr<SpaceData> spaceData;
  int numStars = 10000, numArms = 2;
  float armSpread = 0.1f, spin = 3, starsAtCenterRatio = 3;
  // Where the space-layer service listens.
  std::string serviceAddress = "127.0.0.1";
  int servicePort = Global::srvVDSPort;
  // The client to use, which must outlive the scene; the game's one client when none
  // is given.
  Net::VDSClient* client = nullptr;
  // The folder of the local galaxy files, loaded once the connection was tried; none:
  // nothing is loaded.
  std::optional<std::filesystem::path> galaxyFolder;
  Engine::Handle<SpaceGrid> grid;
  Engine::Handle<SpaceCamera> camera;

  // What the connection attempt gave: empty until it was tried.
  std::optional<bool> connected;

  Engine::Routine Init();
  void InitVDSClient();
  void ReleaseVDSClient();
  // The chunks for what the camera sees now.
  void LoadVisibleObjects();
  Engine::Routine LoadGalaxy();

  Net::VDSClient& Client() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  // After the local galaxy is loaded: the camera's bounds, a start over the first place,
  // and the chunks it sees.
  void ShowLoadedGalaxy();

  static inline Engine::Handle<SpaceWorld> instance_;
  std::uint64_t connectedToken_ = 0, disconnectedToken_ = 0, initializedToken_ = 0, errorToken_ = 0;
  bool subscribed_ = false;
};

}  // namespace Kelvarin::Game::Space
