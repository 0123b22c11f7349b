// The galaxy's star and solar-system screens on the interface toolkit, built from their
// layouts by the scene and driven by clicks through the event system.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "galaxy/GalaxyPanelViews.h"
#include "galaxy/GalaxyPanels.h"
#include "galaxy/SpaceCamera.h"
#include "galaxy/GalaxyScene.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceRecords.h"
#include "galaxy/VDSClient.h"
#include "tests/ui/common/ScreenFixture.h"
#include "model/enums/SpaceEnums.h"

namespace Kelvarin::Game::Space {
namespace {

namespace Ui = Engine::Ui;

struct GalaxyScreens : UI::Testing::ScreenFixture {
  Net::VDSClient client;
  std::unique_ptr<GalaxyScene> scene;

  GalaxyScreens() {
    engine->GetGraphics().SetAssets(assets);
    GalaxySceneOptions options;
    options.client = &client;
    options.servicePort = 1;  // nothing listens there
    scene = std::make_unique<GalaxyScene>(*engine, options);
    engine->Frame();
  }
  ~GalaxyScreens() override {
    // The scene's controller lets go of the client when the engine goes.
    scene.reset();
    engine.reset();
    SpaceData::instance.reset();
  }
  std::string TextAt(std::string_view path) {
    Ui::Text* t = Find(path).GetComponent<Ui::Text>();
    return t ? t->GetText() : "<no text>";
  }
  // A named star system on the lattice.
  std::shared_ptr<SolarSystem> Star(const char* name, int x, int z) {
    Place* p = scene->Grid().AddPlace(x * 1000 + z, x, z);
    auto ss = std::make_shared<SolarSystem>();
    ss->objectType = SpaceObjectTypeEnum::SolarSystem;
    ss->name = name;
    ss->place = p;
    p->spaceObject = ss;
    return ss;
  }
  // A press and a release over the object's centre through the event system.
  void ClickOn(Engine::Object& o) {
    const Engine::Vec2 at = Ui::RequireRect(o).ScreenRect().Center();
    events->InjectMove(at);
    events->InjectDown(at);
    events->InjectUp(at);
    engine->Frame();
  }
  // The frame's colour well inside the named widget, away from its label.
  std::array<int, 3> PlateColour(std::string_view path) {
    if (!offscreen) return {-1, -1, -1};
    engine->Frame();
    const Ui::Rect r = Ui::RequireRect(Find(path)).ScreenRect();
    const std::vector<std::uint8_t> frame = offscreen->ReadFrame();
    const auto x = static_cast<std::size_t>(r.x + 4), y = static_cast<std::size_t>(r.y + 4);
    const std::uint8_t* p = &frame[(y * UI::Testing::kWidth + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

TEST_F(GalaxyScreens, TheStarPanelOpensTheSolarSystemAndEachClosesByItsButton) {
  UIStarSelected* star = scene->StarPanel();
  UISolarSystem* solar = scene->SolarSystemPanel();
  ASSERT_TRUE(star && solar);
  EXPECT_FALSE(star->IsShown()) << "the screens are built hidden";
  EXPECT_FALSE(solar->IsShown());

  star->Show(Star("Vega", 120, 48));
  EXPECT_EQ(TextAt("StarSelected/Panel/Name"), "Vega");
  EXPECT_EQ(TextAt("StarSelected/Panel/Where"), "column 120, row 48");
  PictureAs("galaxy-star-panel");
  if (offscreen) {
    // The panel's plate at the top right, over the scene's night colour.
    const std::array<int, 3> plate = PlateColour("StarSelected/Panel");
    EXPECT_NEAR(plate[0], 0x14, 4);
    EXPECT_NEAR(plate[2], 0x2e, 4);
    const std::array<int, 3> open = PlateColour("StarSelected/Panel/Buttons/Select");
    EXPECT_NEAR(open[2], 0x9e, 4) << "the Open button is drawn";
  }

  Click("StarSelected/Panel/Buttons/Select");
  EXPECT_TRUE(solar->IsShown());
  EXPECT_TRUE(star->IsShown()) << "the star panel stays under it";
  EXPECT_EQ(stack->Top(), solar);
  PictureAs("galaxy-solar-system");
  Click("SolarSystem/Panel/Close");
  EXPECT_FALSE(solar->IsShown());
  Click("StarSelected/Panel/Buttons/Hide");
  EXPECT_FALSE(star->IsShown());
  EXPECT_EQ(stack->Top(), scene->Bar()) << "only the galaxy's own bar is left";
  Click("StarSelected/Panel/Buttons/Select");
  EXPECT_FALSE(solar->IsShown()) << "a hidden panel takes no clicks";
}

TEST_F(GalaxyScreens, WithoutASystemOpenDoesNothingAndEscapeClosesTheTopScreen) {
  UIStarSelected* star = scene->StarPanel();
  UISolarSystem* solar = scene->SolarSystemPanel();
  ASSERT_TRUE(star && solar);
  // A system the space layer has not named yet: its kind stands for the name.
  star->Show(Star("", 3, 5));
  EXPECT_EQ(TextAt("StarSelected/Panel/Name"), "Solar system");
  star->Show(nullptr);
  EXPECT_EQ(TextAt("StarSelected/Panel/Where"), "");
  Click("StarSelected/Panel/Buttons/Select");
  EXPECT_FALSE(solar->IsShown()) << "nothing to open without a system";

  star->Show(Star("Altair", 9, 2));
  Click("StarSelected/Panel/Buttons/Select");
  ASSERT_TRUE(solar->IsShown());
  Press(Ui::Key::Escape);
  EXPECT_FALSE(solar->IsShown());
  EXPECT_TRUE(star->IsShown());
  Press(Ui::Key::Escape);
  EXPECT_FALSE(star->IsShown());
}

TEST_F(GalaxyScreens, TheSelectedSystemsOpenButtonShowsTheSolarSystemAShipHasNone) {
  UISolarSystem* solar = scene->SolarSystemPanel();
  UISpaceObjectSelected* chosen = scene->Rig().uiSpaceObjectSelected.Get();
  ASSERT_TRUE(solar && chosen);
  chosen->Show(Star("Deneb", 4, 4));
  engine->Frame();
  Engine::Object* open = scene->Views().selectedOpen.Get();
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->ActiveInHierarchy());
  PictureAs("galaxy-selected-system");
  ClickOn(*open);
  EXPECT_TRUE(solar->IsShown());
  Click("SolarSystem/Panel/Close");
  EXPECT_FALSE(solar->IsShown());

  auto ship = std::make_shared<SpaceShip>();
  ship->objectType = SpaceObjectTypeEnum::SpaceShip;
  chosen->Show(ship);
  engine->Frame();
  EXPECT_FALSE(open->ActiveInHierarchy()) << "a ship has no panel to open";
}

// The galaxy always offers a way out: Escape closes the open panels one by one and then
// leaves, and the bar's Leave button leaves at once. An open system says what is known
// of it rather than showing an empty box.
TEST_F(GalaxyScreens, EscapeClosesThePanelsThenLeavesAndAnOpenSystemSaysWhatIsKnown) {
  UIStarSelected* star = scene->StarPanel();
  UISolarSystem* solar = scene->SolarSystemPanel();
  ASSERT_TRUE(star && solar && scene->Bar());
  EXPECT_TRUE(scene->Bar()->IsShown());
  EXPECT_TRUE(Find("GalaxyBar/Leave").ActiveInHierarchy());

  star->Show(Star("Altair", 9, 2));
  Click("StarSelected/Panel/Buttons/Select");
  ASSERT_TRUE(solar->IsShown());
  EXPECT_EQ(TextAt("SolarSystem/Panel/Name"), "Altair");
  const std::string info = TextAt("SolarSystem/Panel/Info");
  EXPECT_NE(info.find("Column 9, row 2"), std::string::npos) << info;
  EXPECT_NE(info.find("the space layer is not connected"), std::string::npos) << info;
  PictureAs("GalaxyClosed");

  // Once the space layer has sent planets, the box counts them.
  auto planet = std::make_shared<Planet>();
  planet->objectType = SpaceObjectTypeEnum::Planet;
  solar->solarSystem->subObjects = {planet, planet};
  solar->Show();
  EXPECT_NE(TextAt("SolarSystem/Panel/Info").find("2 planets are known here."), std::string::npos);

  Press(Ui::Key::Escape);
  EXPECT_FALSE(solar->IsShown());
  Press(Ui::Key::Escape);
  EXPECT_FALSE(star->IsShown());
  EXPECT_FALSE(engine->QuitRequested()) << "closing the panels does not leave";
  Press(Ui::Key::Escape);
  EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(GalaxyScreens, TheLeaveButtonEndsTheGalaxy) {
  EXPECT_FALSE(engine->QuitRequested());
  Click("GalaxyBar/Leave");
  EXPECT_TRUE(engine->QuitRequested());
}

}  // namespace
}  // namespace Kelvarin::Game::Space
