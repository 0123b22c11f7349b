/*
 * Builds the map editor's object tree and connects its parts: controller, grid, generator, camera,
 * event system and screen stack. BuildMapEditorScene creates the objects and hands the setup,
 * materials and camera to a MapEditorScreens component, which opens the screens and links them
 * through handles. From then on that component watches the controller's isGenerating flag and
 * refits the picking plane, camera and size text when a build ends. RegisterMapEditorScene wraps
 * the same builder for loading by scene name.
 */
#include "ui/menus/editor/MapEditorScene.h"

#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "generator/HexMapEditor.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexGrid.h"
#include "model/services/Global.h"
#include "render/HexMapEditorCamera.h"
#include "render/CellIcons.h"
#include "render/HexMapMaterials.h"
#include "render/MapDressingArt.h"
#include "model/rules/GameData.h"
#include "render/HexMapScene.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UILoading.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/editor/UIMapEditor.h"
#include "ui/menus/editor/UINewMapEditor.h"
#include "engine/Engine.h"

namespace Kelvarin::UI {

namespace {

// Opens the scene's screens once the stack has started, keeps the setup the stack
// reads layouts from for the scene's life, and after each map is built puts the
// picking plane under it and the camera over its middle.
class MapEditorScreens : public Engine::Component {
 public:
  // Shared ownership matters here: the stack is given a bare pointer to the assets inside this
  // setup, so the setup has to outlive the stack's use of it.
  std::shared_ptr<const MapEditorSetup> setup;
  std::shared_ptr<const Hex::HexMapMaterials> materials;
  Engine::Handle<Hex::HexMapEditorCamera> camera;
  // Empty until the first map is built, then reused for later maps.
  Engine::ObjectHandle ground;

 protected:
  void OnCreate() override {
    ScreenStack* stack = GetObject().GetComponent<ScreenStack>();
    if (!stack) return;
    // Set before the first Open, since the layouts of the screens opened below are read through
    // it.
    stack->options.assets = &setup->assets;
    UIMapEditor* tools = stack->Open<UIMapEditor>("menus/editor/MapEditor");
    if (!tools) return;
    // The panel reaches the other screens only through these handles. If one fails to open its
    // handle stays empty, and the panel's methods test for that before use.
    tools->uiNewMap = stack->Open<UINewMapEditor>("menus/editor/NewMap");
    tools->fileBrowser = stack->Open<UIFileBrowser>("menus/FileBrowser");
    if (UIFileBrowser* browser = tools->fileBrowser.Get()) {
      browser->root = Game::Global::persistentDataPath;
      browser->startFolder = Game::Global::savedGameFolder;
    }
    tools->uiLoading = stack->Open<UILoading>("Loading");
    // The dialog shares the panel's loading overlay, so this has to follow the opening of
    // "Loading".
    if (UINewMapEditor* dialog = tools->uiNewMap.Get()) dialog->uiLoading = tools->uiLoading;
    UIMessageBox::SetInstance(stack->Open<UIMessageBox>("MessageBox"));
    UIInputBox::SetInstance(stack->Open<UIInputBox>("InputBox"));
    tools->Show();
    tools->Refresh();
  }

  void OnUpdate() override {
    const Hex::HexMapEditor* editor = Hex::HexMapEditor::Instance();
    const bool generating = editor && editor->isGenerating;
    // Acts on the change from generating to idle, so MapBuilt runs once per observed build and not
    // on each idle frame.
    if (wasGenerating_ && !generating) MapBuilt();
    wasGenerating_ = generating;
  }

 private:
  void MapBuilt() {
    Hex::HexGrid* grid = Hex::HexGrid::Instance();
    // A build that ended without cells leaves the earlier plane and camera position as they were.
    if (!grid || grid->cells.empty()) return;
    if (materials) Hex::UseMapNoise(materials);
    // A plane over exactly the map's extent: the chunks' own colliders exist only when
    // the map is drawn, and a ray beside the map must miss.
    Engine::Engine& engine = GetEngine();
    // The plane's object is a child of this one and is created once. Later maps only replace the
    // collider's mesh, so planes do not pile up.
    if (!ground) ground = Engine::ObjectHandle(engine.CreateObject("MapPickingPlane", &GetObject()));
    auto mesh = std::make_shared<Engine::Mesh>();
    // The margins reach past the first and last cells. For a map of 64 x 48 cells, x runs from -9
    // to 64 column steps, and z from -10 to 47 row steps plus 10, because the last row has index
    // 47.
    const float x0 = -9, x1 = static_cast<float>(grid->cellCountX) * Hex::HexMapEditorCamera::kColumnStep;
    const float z0 = -10, z1 = static_cast<float>(grid->cellCountZ - 1) * Hex::HexMapEditorCamera::kRowStep + 10;
    mesh->SetVertices({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}});
    // Two triangles share the diagonal from corner 0 to corner 2 and together cover the rectangle
    // at height 0.
    mesh->SetIndices({0, 1, 2, 0, 2, 3});
    Engine::MeshCollider* collider = ground->GetComponent<Engine::MeshCollider>();
    if (!collider) collider = &ground->AddComponent<Engine::MeshCollider>();
    collider->SetSharedMesh(mesh);
    if (Hex::HexMapEditorCamera* c = camera.Get()) c->CentreOnMap();
    if (UIMapEditor* tools = UIMapEditor::Instance()) tools->Refresh();
  }

  bool wasGenerating_ = false;
};

}  // namespace

void BuildMapEditorScene(Engine::Engine& engine, const std::shared_ptr<const MapEditorSetup>& setup) {
  std::shared_ptr<Hex::HexMapMaterials> materials;
  // Headless, materials stays null, and the later steps that depend on it are skipped.
  if (setup->drawn) {
    materials = Hex::HexMapMaterials::Create(engine);
    // Has to come before the grid is created below, so that the chunks find their templates.
    Hex::PrepareMapDrawing(engine, materials);
  }
  Engine::Object& root = engine.CreateObject("MapEditor");
  Hex::HexMapEditor& editor = root.AddComponent<Hex::HexMapEditor>();
  Hex::HexGrid& grid = engine.CreateObject("HexGrid", &root).AddComponent<Hex::HexGrid>();
  Hex::HexWorldGenerator& generator = engine.CreateObject("HexWorldGenerator", &root).AddComponent<Hex::HexWorldGenerator>();
  // A plain pointer without ownership: controller and generator both live under the same root
  // object.
  editor.worldGenerator = &generator;
  // The woods are drawn with the trees of a game's map.
  if (setup->drawn && Game::GameData::instance)
    if (std::shared_ptr<Hex::MapDressingArt> art = Hex::MapDressingArt::Load(engine, *Game::GameData::instance))
      art->Dress(generator);
  if (materials) Hex::UseMapNoise(materials);
  Hex::HexMapEditorCamera& camera = Hex::CreateMapEditorCamera(engine, grid);
  camera.editor = &editor;
  if (setup->drawn) Hex::RegisterCellIcons(engine, camera.houseIcon);
  engine.CreateObject("EventSystem", &root).AddComponent<Engine::Ui::EventSystem>();
  Engine::Object& screens = engine.CreateObject("Screens", &root);
  screens.AddComponent<ScreenStack>();
  Engine::Ui::CanvasScaler& scaler = screens.AddComponent<Engine::Ui::CanvasScaler>();
  scaler.SetReferenceResolution({1280, 720});
  scaler.SetMatchWidthOrHeight(0.5f);
  MapEditorScreens& opener = screens.AddComponent<MapEditorScreens>();
  // These fields are filled only after AddComponent has returned. OnCreate dereferences setup
  // without a test, so it must not run before this point.
  opener.setup = setup;
  opener.materials = materials;
  opener.camera = &camera;
}

void RegisterMapEditorScene(Engine::Engine& engine, MapEditorSetup setup) {
  // The setup is moved into one constant shared copy. The scene callback holds it, so repeated
  // loads of the scene use the same assets without copying them again.
  auto shared = std::make_shared<const MapEditorSetup>(std::move(setup));
  engine.RegisterScene("MapEditor", [shared](Engine::Engine& e) { BuildMapEditorScene(e, shared); });
}

}  // namespace Kelvarin::UI
