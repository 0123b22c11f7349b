/*
 * Builds the drawn game scene and answers the world controller's calls for boxes, the loading
 * overlay and the interface. BuildDrawnWorldScene puts the screen stack and the window on one
 * object, then creates the world between the drawing steps that must precede it and those that
 * need it. The window opens its screens through that stack when first needed and keeps handles to
 * them for later calls. InitUI makes the map camera, the minimap and the HUD once each, and
 * OnUpdate then keeps the grid outlines and the turn label in step with the game.
 */
#include "ui/hud/UIWorldWindow.h"

#include "render/CombatEffectArt.h"
#include "render/PieceArt.h"

#include "ai/CombatSystem.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Material.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "generator/HexWorldGenerator.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "render/HexMapCamera.h"
#include "render/HexMapMaterials.h"
#include "render/HexMapScene.h"
#include "render/MapDressingArt.h"
#include "render/SeamCopy.h"
#include "render/UITerritories.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/UILoading.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIWidgets.h"
#include "ui/hud/DrawnCombatScene.h"
#include "ui/hud/HudScreens.h"
#include "ui/hud/MapTaps.h"
#include "ui/hud/UIMiniMap.h"
#include "ui/hud/UIHUDText.h"
#include "ui/hud/UnitScreens.h"
#include "world/HexWorld.h"
#include "world/UIEndOfTurn.h"
#include "world/WorldScene.h"
#include "model/enums/InterfaceEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Utils::TranslationManager;

// A screen with nothing to bind beyond its layout: the HUD's texts are found by path.
class UIWorldHud : public UIScreen {
 public:
  // The two texts are only held here: InitUI passes `fps` to the frame counter and keeps `turn` as
  // the window's own label.
  void Bind(Bindings& b) override {
    fps = b.Get<Ui::Text>("Fps");
    turn = b.Get<Ui::Text>("TurnPanel/Turn");
  }
  // The HUD stays: back does nothing on it.
  bool OnBack() override { return false; }
  Engine::Handle<Ui::Text> fps, turn;
};

// The window is reached through these three slots. OnDestroy has to clear the same three, or a
// slot would go on pointing at a destroyed window.
void UIWorldWindow::OnCreate() {
  WorldDialogsSlot::SetInstance(*this);
  WorldLoadingSlot::SetInstance(*this);
  WorldInterfaceStepsSlot::SetInstance(*this);
}

void UIWorldWindow::OnDestroy() {
  WorldDialogsSlot::ClearInstance(this);
  WorldLoadingSlot::ClearInstance(this);
  WorldInterfaceStepsSlot::ClearInstance(this);
}

// Looks on the window's own object, so the stack and the window must share one; the callers all
// cope with null.
ScreenStack* UIWorldWindow::Stack() const { return GetObject().GetComponent<ScreenStack>(); }

// The box is opened when the handle is empty, so one that has since been destroyed is opened anew.
// The result is null if there is no stack or the screen can't be opened.
UIMessageBox* UIWorldWindow::MessageBox() {
  if (!messageBox_)
    if (ScreenStack* s = Stack()) messageBox_ = s->Open<UIMessageBox>("MessageBox");
  return messageBox_.Get();
}

UIInputBox* UIWorldWindow::InputBox() {
  if (!inputBox_)
    if (ScreenStack* s = Stack()) inputBox_ = s->Open<UIInputBox>("InputBox");
  return inputBox_.Get();
}

// Opens both boxes ahead of need and makes each the shared instance. Closing them straight away
// keeps the setup from leaving a box on screen.
void UIWorldWindow::InstallDialogs() {
  if (UIMessageBox* box = MessageBox()) {
    UIMessageBox::SetInstance(box);
    box->ForceCloseNoEnd();
  }
  if (UIInputBox* box = InputBox()) {
    UIInputBox::SetInstance(box);
    box->ForceCloseNoEnd();
  }
}

// `mustRun` decides how the box keeps `endAction`: as MustRun or as Replaceable. When no box can
// be opened, nothing is shown and `endAction` is not run.
void UIWorldWindow::ShowMessage(const std::string& title, const std::string& text, float seconds, bool blockBackground,
                                std::function<void()> endAction, bool isBlocked, bool mustRun) {
  if (UIMessageBox* box = MessageBox())
    box->Show(title, text, seconds, blockBackground, std::move(endAction), isBlocked,
              mustRun ? UIMessageBox::EndKeep::MustRun : UIMessageBox::EndKeep::Replaceable);
}

void UIWorldWindow::ForceCloseMessage() {
  if (UIMessageBox* box = MessageBox()) box->ForceCloseNoEnd();
}

void UIWorldWindow::AskInput(const std::string& title, const std::string& message, bool withField,
                             const std::string& defaultValue,
                             std::function<void(UI::InputBoxResponseEnum, const std::string&)> answer) {
  if (UIInputBox* box = InputBox()) box->Show(title, message, withField, defaultValue, std::move(answer));
}

void UIWorldWindow::ShowLoading(const std::string& text, bool withProgressBar, bool withSpriteAnimation,
                                bool blockBackground) {
  // While an overlay is held, a second call changes nothing, not even the text; RefreshLoading is
  // the way to change that.
  if (loading_) return;
  ScreenStack* s = Stack();
  UILoading* loading = s ? s->Open<UILoading>("Loading") : nullptr;
  if (!loading) return;
  loading_ = loading;
  loading->Show(blockBackground, withSpriteAnimation, withProgressBar, text, Engine::Color::Black());
}

void UIWorldWindow::RefreshLoading(float value, const std::optional<std::string>& text) {
  if (UILoading* l = loading_.Get()) l->Refresh(value, text);
}

void UIWorldWindow::HideLoading() {
  // `loading_` is not reset here, so ShowLoading opens another overlay only once this one's object
  // is gone.
  if (UILoading* l = loading_.Get(); l && l->IsShown()) l->Hide();
}

// The text each label holds is itself the key. A label whose text has no translation keeps it, so
// numbers and names already filled in stay unless they match a key.
void UIWorldWindow::InitTranslation() {
  for (Engine::Object* root : GetEngine().Roots())
    for (Ui::Text* t : root->GetComponentsInChildren<Ui::Text>(true))
      if (std::optional<std::string> text = TranslationManager::GetTranslation(t->GetText())) t->SetText(*text);
}

// May be called more than once: the camera, the minimap and the HUD each have a guard and are made
// by the first call that finds what they need.
void UIWorldWindow::InitUI(bool network) {
  // The map is whole now: its camera goes over it where the start-up put the view.
  if (!cameraMade_ && materials)
    if (Hex::HexGrid* grid = Hex::HexGrid::Instance(); grid && !grid->cells.empty()) {
      // Set only once the grid has cells, so a call made before the map exists leaves the camera
      // to a later one.
      cameraMade_ = true;
      Hex::HexMapCamera& rig = Hex::CreateMapCamera(GetEngine(), *grid);
      if (Game::HexWorld* world = Game::HexWorld::Instance())
        if (Engine::Object* target = world->Camera().Target()) rig.MoveToPosition(target->GetTransform().Position());
      // Follows the move, so that the visible frame is worked out for the place where the view
      // ends up.
      rig.RefreshVisibleFrame();
    }
  if (!miniMap_)
    if (ScreenStack* s = Stack())
      if (UIMiniMap* map = s->Open<UIMiniMap>("hud/MiniMap")) {
        miniMap_ = &map->GetObject();
        map->Show();
      }
  if (!hud_)
    if (ScreenStack* s = Stack())
      if (UIWorldHud* hud = s->Open<UIWorldHud>("hud/WorldHud")) {
        hud_ = &hud->GetObject();
        turn_ = hud->turn;
        // The counter is added to the HUD's own object and therefore goes when the HUD does.
        auto& fps = hud->GetObject().AddComponent<UIFPS>();
        fps.txtFPS = hud->fps;
        hud->Show();
        OpenUnitScreens(*s);
      }
  // Outside the HUD's guard: this runs on every call, while the unit screens are opened only
  // together with a new HUD.
  if (ScreenStack* s = Stack()) OpenHudScreens(*s, network);
  // Fills the label now instead of leaving the layout's text up until the next OnUpdate.
  if (Ui::Text* turn = turn_.Get())
    if (Game::HexWorld* world = Game::HexWorld::Instance())
      if (Game::UIEndOfTurn* button = world->uiEndOfTurn.Get()) turn->SetText(button->txtTurn);
}

void UIWorldWindow::OnUpdate() {
  // The ground draws the cells' outlines while the grid switch is on.
  if (materials && materials->terrain)
    if (const Hex::HexWorldGenerator* gen = Hex::HexWorldGenerator::Instance())
      if (gen->gridLinesOn != materials->terrain->IsKeywordEnabled("GRID_ON")) {
        // Reached only when the switch and the material's keyword disagree, so the material is
        // touched on a change and not on every update.
        if (gen->gridLinesOn)
          materials->terrain->EnableKeyword("GRID_ON");
        else
          materials->terrain->DisableKeyword("GRID_ON");
      }
  // The turn label follows the end-of-turn button's text.
  if (Ui::Text* turn = turn_.Get())
    if (Game::HexWorld* world = Game::HexWorld::Instance())
      if (Game::UIEndOfTurn* button = world->uiEndOfTurn.Get(); button && turn->GetText() != button->txtTurn)
        turn->SetText(button->txtTurn);
}

// The order of the steps matters: the drawing and the screens come first, then the world, then
// whatever needs the world's generator, grid, combat system or templates.
Game::HexWorld& BuildDrawnWorldScene(Engine::Engine& engine, const std::filesystem::path& data) {
  std::shared_ptr<Hex::HexMapMaterials> mats = Hex::HexMapMaterials::Create(engine);
  Hex::PrepareMapDrawing(engine, mats);
  // An event system that is already current is kept, so a second one is not added beside it.
  if (!Ui::EventSystem::Current()) engine.CreateObject("EventSystem").AddComponent<Ui::EventSystem>();
  Engine::Object& screens = engine.CreateObject("Screens");
  ScreenStack& stack = screens.AddComponent<ScreenStack>();
  // Laid out for 1280 x 720 like the menus, and scaled to the window: in a small window
  // the panels keep their places beside one another instead of running into each other.
  Ui::CanvasScaler& scaler = screens.AddComponent<Ui::CanvasScaler>();
  scaler.SetReferenceResolution({1280, 720});
  // Halfway between following the window's width and following its height.
  scaler.SetMatchWidthOrHeight(0.5f);
  UIWorldWindow& window = screens.AddComponent<UIWorldWindow>();
  window.assets = std::make_unique<Engine::Assets>(data);
  // The stack gets a plain pointer while the window owns the assets, so the window must not
  // replace them while the stack can still open a screen.
  stack.options.assets = window.assets.get();
  // InitUI makes no map camera while this is empty.
  window.materials = mats;
  // Before the world starts, whose start-up builds the outline graph and draws the cities.
  engine.CreateObject("Territories").AddComponent<Hex::UITerritories>();
  // The game itself starts on the next frame, so the settings and templates given to the world
  // below are in place before its start-up uses them.
  Game::HexWorld& world = Game::BuildWorldScene(engine);
  engine.CreateObject("MapTaps").AddComponent<MapTaps>();
  // The camera does not wrap with the map: the columns by the seam are drawn again past
  // each edge, the sea and the fog laid over them.
  if (Hex::HexWorldGenerator* gen = world.worldGenerator.Get())
    gen->seamCopyColumns = Hex::SeamCopy::kCellColumns;
  if (auto* grid = world.GetObject().GetComponentInChildren<Hex::HexGrid>())
    engine.CreateObject("Seam Copy").AddComponent<Hex::SeamCopy>().Follow(*grid);
  // The new grid has handed over its own noise setting.
  Hex::UseMapNoise(mats);
  if (const std::shared_ptr<Game::GameData>& rules = Game::GameData::instance) {
    window.pieces = Game::PieceArt::Create(engine);
    // Takes the world's camp template, which is why the pieces come after the world. Without
    // installed rules this whole step is left out.
    window.pieces->RegisterTemplates(engine, *rules, world.barbarianCampTemplate);
    Anim::RegisterCombatEffects(engine, *rules);
  }
  RegisterHUDText(engine);
  screens.AddComponent<DrawnCombatScene>().assets = Engine::Assets(data);
  // The combat system gets the template's key, so the template is registered first.
  if (Game::CombatSystem* combat = world.combatSystem.Get()) combat->hudTextTemplate = kHUDTextTemplate;
  if (const std::shared_ptr<Game::GameData>& rules = Game::GameData::instance)
    if (Hex::HexWorldGenerator* gen = world.worldGenerator.Get()) {
      window.art = Hex::MapDressingArt::Load(engine, *rules);
      // Loading may give nothing, and the map then goes without its dressing. Otherwise the
      // templates are registered before the generator is dressed with them.
      if (window.art) {
        window.art->RegisterTemplates(engine, *rules);
        window.art->Dress(*gen);
      }
    }
  return world;
}

std::shared_ptr<Game::Party> NewGameForOnePerson(const Game::GameData& rules, std::uint32_t seed, int computerPlayers) {
  auto party = std::make_shared<Game::Party>();
  auto user = std::make_shared<Game::Player>();
  user->name = "Ada";
  user->control = Game::PlayerControlEnum::Human;
  user->id = 1;
  party->userPlayer = user;
  party->Reset();
  // This and the world's settings are written after Reset, so they stand whatever Reset leaves in
  // those fields.
  party->numAI = computerPlayers;
  Hex::HexWorldParam& p = party->worldParam;
  // If the rules have no Small size, the party's own default dimensions stay.
  if (const Hex::HexWorldSize* size = rules.GetWorldSize(Hex::HexWorldSizeEnum::Small)) {
    p.xSize = size->xSize;
    p.zSize = size->zSize;
  }
  p.worldType = Hex::HexWorldTypeEnum::Continents;
  p.climat = Hex::HexWorldClimatEnum::Normal;
  p.worldSeed = seed;
  p.resourceAmount = 25;
  // Room on land for every player's start, as the drawn world viewer has.
  p.numExtraBigIslands = 100;
  p.numBigIslands = 100;
  // The world's start-up reads the party from here, so this function has to run before the first
  // frame of a scene that is to play it.
  Game::Global::party = party;
  return party;
}

}  // namespace Kelvarin::UI
