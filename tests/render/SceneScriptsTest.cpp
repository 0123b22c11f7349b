/*
 * Runs small scene scripts on engine objects and checks what they produce: wireframes, baked
 * vertex colours, objects turned to the camera, and lines, quads and dashes drawn from screen
 * points. The `Scene` fixture sets up one camera and records frames, so a drawing test adds
 * components, sets their fields, runs a frame and reads the result through `Drawn()`. Points for
 * the line and quad drawers are fractions of the screen, from 0 to 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "render/SceneScripts.h"
#include "render/Wireframe.h"

namespace Kelvarin::Utils {
namespace {

class Scene : public ::testing::Test {
 protected:
  Scene() : engine(Config()) {
    engine.GetGraphics().SetAssets(Engine::Assets(VDN_SOURCE_DIR "/data"));
    Engine::Object& eye = engine.CreateObject("Eye");
    eye.GetTransform().SetPosition({0, 0, -10});
    camera = &eye.AddComponent<Engine::Camera>();
    engine.GetGraphics().SetRecording(true);
  }
  Engine::EngineConfig Config() {
    log.AddSink([this](Engine::LogLevel, std::string_view m) { messages.emplace_back(m); });
    Engine::EngineConfig c;
    c.log = &log;
    return c;
  }
  // Gives the first render list of the last recorded frame, so at least one frame must have run.
  const Engine::RenderList& Drawn() { return engine.GetGraphics().RecordedFrame().front(); }

  // `log` and `messages` must stay above `engine`: `Config()` is called while `engine` is being
  // initialised and uses both, and the engine keeps a pointer to the log.
  Engine::Log log;
  std::vector<std::string> messages;
  Engine::Engine engine;
  Engine::Camera* camera = nullptr;
};

std::shared_ptr<Engine::Mesh> TwoTriangles() {
  auto m = std::make_shared<Engine::Mesh>();
  m->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  m->SetIndices({0, 1, 2, 0, 2, 3});
  return m;
}

TEST_F(Scene, WireframeDrawsThreeLinesPerTriangleOverWiderBackgroundLines) {
  Engine::Object& o = engine.CreateObject("Model");
  o.AddComponent<Engine::MeshFilter>().SetSharedMesh(TwoTriangles());
  auto& wire = o.AddComponent<Wireframe>();
  engine.Frame();
  ASSERT_TRUE(wire.newMesh);
  for (const auto& m : {wire.newMesh, wire.newMeshBackground}) {
    // Two triangles have six edges, the shared diagonal counted twice; each becomes a quad of its
    // own with 4 vertices and 6 indices, hence 24 and 36.
    EXPECT_EQ(m->VertexCount(), 24u);
    EXPECT_EQ(m->Indices().size(), 36u);
  }
  // The render list sorts by material, so only what is drawn with what is checked.
  ASSERT_EQ(Drawn().items.size(), 2u);
  for (const auto& item : Drawn().items) {
    bool background = item.mesh == wire.newMeshBackground.get();
    EXPECT_TRUE(background || item.mesh == wire.newMesh.get());
    EXPECT_EQ(item.material->GetMainColor().r, background ? 0 : 1);
  }

  // Without the background only the wide quads are drawn, in the line colour.
  wire.drawBackground = false;
  wire.myColor = Engine::Color::Green();
  engine.Frame();
  ASSERT_EQ(Drawn().items.size(), 1u);
  EXPECT_EQ(Drawn().items[0].mesh, wire.newMeshBackground.get());
  EXPECT_EQ(Drawn().items[0].material->GetMainColor().g, 1);
  EXPECT_EQ(Drawn().items[0].material->GetMainColor().r, 0);
}

TEST_F(Scene, WireframeKeepsItsObjectsPlacement) {
  Engine::Object& parent = engine.CreateObject("Parent");
  parent.GetTransform().SetPosition({1, 2, 3});
  Engine::Object& o = engine.CreateObject("Model", &parent);
  // Parent offset, scale and rotation all differ from their defaults, so a script that reset scale
  // or rotation or left its parent while building its lines would be caught.
  o.GetTransform().SetLocalScale({2, 2, 2});
  o.GetTransform().SetLocalEulerAngles({0, 30, 0});
  o.AddComponent<Engine::MeshFilter>().SetSharedMesh(TwoTriangles());
  o.AddComponent<Wireframe>();
  engine.Frame();
  EXPECT_EQ(o.Parent(), &parent);
  EXPECT_NEAR(o.GetTransform().LocalScale().x, 2, 1e-5f);
  EXPECT_NEAR(o.GetTransform().LocalEulerAngles().y, 30, 1e-3f);
}

TEST_F(Scene, WireframeWithoutAMeshSaysSoAndDrawsNothing) {
  engine.CreateObject("Empty").AddComponent<Wireframe>();
  engine.Frame();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "No mesh found."), messages.end());
  EXPECT_TRUE(Drawn().items.empty());
}

TEST(FlatMesh, BakesTheTextureIntoVertexColoursAndDropsCoordinates) {
  Engine::Engine engine;
  auto texture = std::make_shared<Engine::Texture>(2, 1);
  texture->SetPixel(0, 0, Engine::Color::Red());
  texture->SetPixel(1, 0, Engine::Color::Blue());
  auto material = std::make_shared<Engine::Material>();
  material->SetMainTexture(texture);
  auto mesh = TwoTriangles();
  // The texture is two pixels wide, so u 0.25 is the middle of the red one and 0.75 of the blue
  // one: corners 0 and 3 turn red, 1 and 2 blue.
  mesh->SetUv(0, {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.25f, 0.5f}});
  mesh->SetUv(1, std::vector<Engine::Vec2>(4));
  Engine::Object& root = engine.CreateObject("Root");
  Engine::Object& child = engine.CreateObject("Child", &root);
  child.AddComponent<Engine::MeshFilter>().SetSharedMesh(mesh);
  child.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(material);
  auto& flat = engine.CreateObject("Flat").AddComponent<FlatMesh>();
  // The mesh hangs on the child while the script gets the root, so it has to look through the
  // root's descendants. It changes the shared mesh in place, which is why `mesh` itself is
  // checked.
  flat.obj = Engine::ObjectHandle(root);
  flat.Flaterize();
  ASSERT_EQ(mesh->Colors().size(), 4u);
  EXPECT_EQ(mesh->Colors()[0].r, 1);
  EXPECT_EQ(mesh->Colors()[1].b, 1);
  EXPECT_TRUE(mesh->Uv(0).empty());
  EXPECT_TRUE(mesh->Uv(1).empty());
}

TEST_F(Scene, LookAtCameraFacesTheCameraOnceOrEveryFrame) {
  Engine::Object& once = engine.CreateObject("Once");
  once.AddComponent<LookAtCamera>().lookOnlyOnAwake = true;
  Engine::Object& always = engine.CreateObject("Always");
  always.AddComponent<LookAtCamera>();
  engine.Frame();
  EXPECT_LT(once.GetTransform().Forward().z, -0.99f);
  // Seen from the origin, the camera was straight along -z and is now along +x; only the script
  // that turns every frame follows it.
  camera->GetTransform().SetPosition({10, 0, 0});
  engine.Frame();
  EXPECT_LT(once.GetTransform().Forward().z, -0.99f);
  EXPECT_GT(always.GetTransform().Forward().x, 0.99f);
}

TEST_F(Scene, LineTestTapsGiveStartEndThenANewStart) {
  Engine::Object& o = engine.CreateObject("Lines");
  auto& drawer = o.AddComponent<DrawingLine>();
  auto& test = o.AddComponent<LineTest>();
  engine.Frame();
  float w = static_cast<float>(engine.GetGraphics().ScreenWidth());
  float h = static_cast<float>(engine.GetGraphics().ScreenHeight());
  // Touches come in pixels and are divided by the screen size: a quarter of the width and half the
  // height give 0.25, 0.5. The first touch sets the start alone, the second adds both points, the
  // third clears them and starts over.
  test.HandleTouchDown({w / 4, h / 2});
  EXPECT_EQ(test.lineStart, Engine::Vec3(0.25f, 0.5f, 0));
  EXPECT_TRUE(drawer.vertices.empty());
  test.HandleTouchDown({w, h});
  EXPECT_EQ(drawer.vertices, (std::vector<Engine::Vec3>{{0.25f, 0.5f, 0}, {1, 1, 0}}));
  engine.Frame();
  ASSERT_EQ(Drawn().screenLines.size(), 1u);
  EXPECT_EQ(Drawn().screenLines[0].color.r, 1);
  test.HandleTouchDown({0, h / 2});
  EXPECT_TRUE(drawer.vertices.empty());
  EXPECT_EQ(test.lineStart, Engine::Vec3(0, 0.5f, 0));
  EXPECT_EQ(test.lineEnd, Engine::Vec3::Zero());
  // One, three or more points draw no line.
  for (std::size_t n : {1u, 3u, 4u}) {
    drawer.vertices.assign(n, {0.5f, 0.5f, 0});
    engine.Frame();
    EXPECT_TRUE(Drawn().screenLines.empty()) << n;
  }
}

TEST_F(Scene, MouseWithoutTouchesMovesEveryFrameSoQuadTestAppendsEveryFrame) {
  Engine::Object& o = engine.CreateObject("Quads");
  auto& drawer = o.AddComponent<DrawingQuad>();
  o.AddComponent<QuadTest>();
  o.AddComponent<InputController>();
  engine.Frame();
  std::size_t before = drawer.vertices.size();
  engine.RunFrames(5);
  EXPECT_EQ(drawer.vertices.size(), before + 5);
  drawer.drawQuads = true;
  // Three points give two segments; with a fourth there are three, hence three quads.
  drawer.vertices = {{0.1f, 0.1f, 0}, {0.5f, 0.1f, 0}, {0.5f, 0.9f, 0}};
  engine.Frame();
  // The frame's forwarded mouse move added a fourth point.
  EXPECT_EQ(Drawn().screenQuads.size(), 3u);
}

TEST(DrawingQuad, QuadRunsAlongTheSegmentFromItsLowerEnd) {
  // Given right to left, the quad still starts at the smaller x.
  auto q = DrawingQuad::SegmentQuad({0.5f, 0.2f, 0}, {0.1f, 0.2f, 0}, 0.02f);
  // The width of 0.02 is split about the segment, so y 0.2 gives 0.19 and 0.21. Corners 0 and 1
  // lie at the start, corner 2 at the far end.
  EXPECT_NEAR(q[0].x, 0.1f, 1e-6f);
  EXPECT_NEAR(q[0].y, 0.19f, 1e-6f);
  EXPECT_NEAR(q[1].y, 0.21f, 1e-6f);
  EXPECT_NEAR(q[2].x, 0.5f, 1e-6f);
  EXPECT_NEAR(q[2].y, 0.21f, 1e-6f);
}

TEST_F(Scene, DashesStartEveryGapAlongEachSegment) {
  Engine::Object& o = engine.CreateObject("Dashes");
  auto& drawer = o.AddComponent<DrawingDashed>();
  engine.Frame();
  drawer.drawQuads = drawer.drawDashed = true;
  drawer.vertices = {{0, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
  engine.Frame();
  // 0.5 long with a dash every 0.05: ten dashes; the empty segment adds none.
  ASSERT_EQ(Drawn().screenQuads.size(), 10u);
  // The last dash starts at 9 * 0.05 = 0.45 and ends 0.02 later, so the gap is measured from start
  // to start.
  EXPECT_NEAR(Drawn().screenQuads[9].corners[0].x, 0.45f, 1e-4f);
  EXPECT_NEAR(Drawn().screenQuads[9].corners[2].x, 0.47f, 1e-4f);
}

}  // namespace
}  // namespace Kelvarin::Utils
