#pragma once
// The galaxy scene as the program and the tests build it: the grid with its materials
// and the templates of stars, ships and the selection marker, the plane the camera's
// rays land on, the camera rig, the panels and screens, and the scene controller.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "model/services/Global.h"

namespace Kelvarin::Engine {
class Engine;
class Camera;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Net {
class VDSClient;
}

namespace Kelvarin::Game::Space {

class SpaceGrid;
class SpaceCamera;
class SpaceWorld;
class UISLoading;
class GalaxyPanelViews;
class UISolarSystem;
class UIStarSelected;
class UIGalaxyBar;

struct GalaxySceneOptions {
  // The local galaxy files; none: the grid stays empty until filled by the caller.
  std::optional<std::filesystem::path> galaxyFolder;
  std::string serviceAddress = "127.0.0.1";
  int servicePort = Global::srvVDSPort;
  Net::VDSClient* client = nullptr;  // the game's one client when none is given
};

class GalaxyScene {
 public:
  // Templates: a star's model, a scout's model and the selection marker.
  static constexpr const char* kStarTemplate = "SpaceStar";
  static constexpr const char* kScoutTemplate = "SpaceScout";
  static constexpr const char* kSelectorTemplate = "SpaceObjectSelector";
  // The rings under the ships, blended over the galaxy.
  static constexpr Engine::Color kRingColor{0.55f, 0.9f, 1.0f, 0.55f};

  GalaxyScene(Engine::Engine& engine, const GalaxySceneOptions& options = {});

  SpaceGrid& Grid() const { return *grid_.Get(); }
  SpaceCamera& Rig() const { return *rig_.Get(); }
  Engine::Camera& View() const { return *view_.Get(); }
  SpaceWorld& World() const { return *world_.Get(); }
  UISLoading& Loading() const { return *loading_.Get(); }
  GalaxyPanelViews& Views() const { return *views_.Get(); }
  // The screens; none without an assets folder to read their layouts from.
  UIStarSelected* StarPanel() const { return star_.Get(); }
  UISolarSystem* SolarSystemPanel() const { return solar_.Get(); }
  UIGalaxyBar* Bar() const { return bar_.Get(); }

 private:
  Engine::Handle<SpaceGrid> grid_;
  Engine::Handle<SpaceCamera> rig_;
  Engine::Handle<Engine::Camera> view_;
  Engine::Handle<SpaceWorld> world_;
  Engine::Handle<UISLoading> loading_;
  Engine::Handle<GalaxyPanelViews> views_;
  Engine::Handle<UIStarSelected> star_;
  Engine::Handle<UISolarSystem> solar_;
  Engine::Handle<UIGalaxyBar> bar_;
};

}  // namespace Kelvarin::Game::Space
