#pragma once
// The "MapEditor" scene: the editor's controller with its grid and world generator, the
// editor camera over the map, an event system and a screen stack with the tool panel,
// the new-map dialog, the file browser, the dialog boxes and the loading overlay. Drawn,
// the map's templates are registered first so that its chunks get meshes; headless, a
// flat picking plane over the map lets touches find cells all the same.
#include <memory>

#include "engine/Assets.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::UI {

struct MapEditorSetup {
  Engine::Assets assets;  // layouts and text tables
  bool drawn = false;     // the map's meshes and materials
};

void BuildMapEditorScene(Engine::Engine& engine, const std::shared_ptr<const MapEditorSetup>& setup);
// Makes "MapEditor" a scene that LoadScene builds.
void RegisterMapEditorScene(Engine::Engine& engine, MapEditorSetup setup);

}  // namespace Kelvarin::UI
