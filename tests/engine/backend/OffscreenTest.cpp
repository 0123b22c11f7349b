/*
 * Draws small scenes into an off-screen buffer and judges them in two ways: by the pixels read
 * back and by the backend's counters for the frame. The fixture owns an engine with one camera on
 * a black background; a test adds meshes and materials, and Draw runs one engine frame and copies
 * its pixels into a buffer that At and Count then read. Changes to the scene therefore show in the
 * checks only after another Draw. Where off-screen drawing is unavailable the tests are skipped,
 * and an error left in the log capture at the end fails the test.
 */
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Graphics.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "engine/backend/OffscreenBackend.h"
#include "tests/engine/Probe.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;

// The tests' pixel totals rest on this size: 64 * 48 = 3072 pixels, or 12288 bytes at four bytes a
// pixel.
constexpr int kW = 64, kH = 48;

// A small scene drawn off-screen: a camera at the origin looking along +Z at a plane
// of things placed at z = 5.
struct OffscreenScene : ::testing::Test {
  // Declared before the engine so that it is destroyed after it: the engine's config holds a
  // pointer to this capture's log.
  LogCapture capture;
  std::unique_ptr<Engine> engine;
  // Borrowed: the backend itself is moved into the engine's config in SetUp, so this pointer is
  // good only while the engine lives.
  OffscreenBackend* backend = nullptr;
  Camera* camera = nullptr;

  // A skip or a failed assertion returns from here with the engine still null. GoogleTest runs
  // TearDown even then, which is why TearDown touches nothing but the capture.
  void SetUp() override {
    std::string why;
    if (!OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
    auto b = OffscreenBackend::Create(capture.log, kW, kH, &why);
    ASSERT_TRUE(b) << why;
    // Taken before the move below, which leaves b empty.
    backend = b.get();
    EngineConfig config;
    config.backend = std::move(b);
    config.log = &capture.log;
    engine = std::make_unique<Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
    Object& o = engine->CreateObject("camera");
    camera = &o.AddComponent<Camera>();
    camera->backgroundColor = Color::Black();
  }

  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  // A test that provokes an error on purpose has to clear the list before it ends.
  void TearDown() override { EXPECT_TRUE(capture.errors.empty()) << capture.errors.front(); }

  // The default place is five units in front of the camera. The mesh's name is read before the
  // pointer is moved into the filter; after the move it would be null. Callers keep their own
  // shared pointer when they mean to change the mesh or material later.
  Object& AddMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vec3 at = {0, 0, 5}) {
    Object& o = engine->CreateObject(mesh->Name());
    o.GetTransform().SetPosition(at);
    o.AddComponent<MeshFilter>().SetSharedMesh(std::move(mesh));
    o.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(material));
    return o;
  }

  std::vector<std::uint8_t> frame;
  // The assertion on the size guards At, which indexes the buffer without a range check. The
  // buffer is a snapshot, so switching objects on or off afterwards does not alter what At
  // returns.
  void Draw() {
    engine->Frame();
    frame = backend->ReadFrame();
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kW * kH * 4));
  }
  // Row 0 is the bottom of the picture, matching WorldToScreenPoint. At(1, 46) reads from byte (46
  // * 64 + 1) * 4 = 11780, near the top left. x must lie in 0 to 63 and y in 0 to 47.
  Color32 At(int x, int y) const {
    const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kW + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Pixels within `tol` of the colour.
  int Count(Color32 c, int tol = 8) const {
    // The tolerance applies to red, green and blue separately and includes its limit; alpha is
    // ignored. At the default of 8, pure red and black cannot both match one pixel, so their
    // counts may be added.
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Color32 p = At(x, y);
        if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol) ++n;
      }
    return n;
  }
};

std::shared_ptr<Mesh> Quad(float half) {
  auto m = std::make_shared<Mesh>("quad");
  // Facing the camera (towards -Z), clockwise as seen from it.
  m->SetVertices({{-half, -half, 0}, {-half, half, 0}, {half, -half, 0}, {half, half, 0}});
  // Listed in the order of the vertices, so (0, 0) is the lower left corner as the camera sees it
  // and (1, 1) the upper right.
  m->SetUv(0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  m->SetIndices({0, 1, 2, 2, 1, 3});
  return m;
}

// Compares red, green and blue but not alpha, so the alpha given in the wanted colours has no
// effect.
void ExpectColor(Color32 got, Color32 want, int tol, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tol) << where;
  EXPECT_NEAR(got.g, want.g, tol) << where;
  EXPECT_NEAR(got.b, want.b, tol) << where;
}

// Compares the number of red pixels with the area the camera's own projection predicts, so the
// drawing and WorldToScreenPoint have to agree.
TEST_F(OffscreenScene, ColouredTriangleCoversWhereTheCameraProjectsIt) {
  auto tri = std::make_shared<Mesh>("triangle");
  tri->SetVertices({{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}});
  tri->SetIndices({0, 1, 2});
  auto red = engine->GetGraphics().CreateMaterial("Unlit/Color");
  red->SetMainColor(Color::Red());
  AddMesh(tri, red);
  Draw();

  // Its corners on screen give its area in pixels.
  Vec3 a = camera->WorldToScreenPoint({-1, -1, 5}), b = camera->WorldToScreenPoint({0, 1, 5}),
       c = camera->WorldToScreenPoint({1, -1, 5});
  // Half the cross product of two edges; the absolute value drops the sign that the winding gives.
  // Corners (20, 10), (30, 30) and (40, 10) would give |10 * 0 - 20 * 20| / 2 = 200 pixels.
  float area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  int red_pixels = Count({255, 0, 0, 255});
  // The tenth of slack is for pixels the slanted edges cut through, which are either filled whole
  // or left out.
  EXPECT_NEAR(red_pixels, area, area * 0.1f);
  ExpectColor(At(kW / 2, kH / 2), {255, 0, 0, 255}, 4, "centre");
  ExpectColor(At(1, kH - 2), {0, 0, 0, 255}, 4, "top-left corner");
  // Red and black together must make up all 3072 pixels, so no in-between shades along the edges
  // are accepted.
  EXPECT_EQ(Count({0, 0, 0, 255}) + red_pixels, kW * kH);
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 1u);

  // Vertex colours tint it; the change is uploaded on the next frame.
  tri->SetColors({Color::Green(), Color::Green(), Color::Green()});
  // With the material white, the green at the centre can come only from the vertex colours.
  red->SetMainColor(Color::White());
  Draw();
  ExpectColor(At(kW / 2, kH / 2), {0, 255, 0, 255}, 4, "tinted");
  EXPECT_EQ(backend->LastFrameStats().meshUploads, 1u);

  // Keywords come from data: one that is not a plain name must not reach the shader text.
  red->EnableKeyword("FOG\n#error injected");
  // Starts with a digit, so it is no GLSL identifier. This one is switched on for all of Graphics,
  // the other for a single material.
  engine->GetGraphics().EnableKeyword("1ST");
  Draw();
  ExpectColor(At(kW / 2, kH / 2), {0, 255, 0, 255}, 4, "odd keywords");
}

TEST_F(OffscreenScene, AColourChangeUploadsOnlyTheColours) {
  auto quad = Quad(1);
  quad->SetColors(std::vector<Color>(4, Color::White()));
  auto m = engine->GetGraphics().CreateMaterial("Unlit/Color");
  AddMesh(quad, m);
  Draw();
  // Copied, not referenced, since the backend's counters change with the next frame.
  const DrawStats first = backend->LastFrameStats();
  EXPECT_EQ(first.channelUploads[static_cast<int>(MeshChannel::Positions)], 1u);
  EXPECT_EQ(first.triangles, 2u);
  quad->SetColors(std::vector<Color>(4, Color::Blue()));
  Draw();
  const DrawStats second = backend->LastFrameStats();
  for (int c = 0; c < static_cast<int>(MeshChannel::Count); ++c)
    EXPECT_EQ(second.channelUploads[c], c == static_cast<int>(MeshChannel::Colors) ? 1u : 0u) << "channel " << c;
  ExpectColor(At(kW / 2, kH / 2), {0, 0, 255, 255}, 4, "recoloured");
  // With nothing changed since the last frame, no mesh data may be sent at all.
  Draw();
  EXPECT_EQ(backend->LastFrameStats().meshUploads, 0u);
}

TEST_F(OffscreenScene, RenderStatesBlendCullAndKeepDepth) {
  auto red = engine->GetGraphics().CreateMaterial("Unlit/Color");
  red->SetMainColor(Color::Red());
  auto glass = engine->GetGraphics().CreateMaterial("Unlit/Color");
  // Half-transparent blue over red leaves half of both: 255 * 0.5 is about 128 in red and in blue,
  // the colour expected below.
  glass->SetMainColor({0, 0, 1, 0.5f});
  glass->SetState(RenderState::Transparent());
  AddMesh(Quad(1), red, {0, 0, 6});
  AddMesh(Quad(0.5f), glass, {0, 0, 5});  // in front, blended over the red
  Draw();
  ExpectColor(At(kW / 2, kH / 2), {128, 0, 128, 255}, 6, "blended");

  // Seen from behind, a back-culled quad vanishes; with culling off it shows.
  auto back = std::make_shared<Mesh>("back");
  // The middle two vertices are swapped compared with Quad, so the same indices wind the other way
  // and the face points away from the camera. It stands at z = 4, nearest of the three, so it
  // would cover the centre with green if it were drawn.
  back->SetVertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
  back->SetIndices({0, 1, 2, 2, 1, 3});
  auto green = engine->GetGraphics().CreateMaterial("Unlit/Color");
  green->SetMainColor(Color::Green());
  Object& o = AddMesh(back, green, {0, 0, 4});
  Draw();
  ExpectColor(At(kW / 2, kH / 2), {128, 0, 128, 255}, 6, "culled");
  RenderState twoSided;
  twoSided.cull = CullMode::Off;
  green->SetState(twoSided);
  Draw();
  ExpectColor(At(kW / 2, kH / 2), {0, 255, 0, 255}, 4, "two-sided");
  o.SetActive(false);

  // A second camera drawing into a corner clears only its rectangle, and only depth
  // when asked: the first camera's picture stays around and under it.
  Object& second = engine->CreateObject("corner camera");
  Camera& corner = second.AddComponent<Camera>();
  // The higher depth makes this camera draw after the first one, over its picture.
  corner.depth = 1;
  // A quarter of each side: 16 by 12 pixels from the bottom left. (2, 2) lies inside it and (62,
  // 2) outside.
  corner.viewport = {0, 0, 0.25f, 0.25f};
  corner.backgroundColor = Color::White();
  Draw();
  ExpectColor(At(2, 2), {255, 255, 255, 255}, 4, "corner cleared");
  ExpectColor(At(kW - 2, 2), {0, 0, 0, 255}, 4, "outside the corner");
  // If this camera still cleared, (2, 2) would turn white as in the frame before.
  corner.clearFlags = CameraClear::Nothing;
  red->SetMainColor(Color::Black());  // nothing drawn by either camera at the corner
  Draw();
  ExpectColor(At(2, 2), {0, 0, 0, 255}, 4, "no clear: the first camera's picture");
}

TEST_F(OffscreenScene, SmallSolidMeshesOfOneMaterialDrawAsOneBatchWhereEachStands) {
  auto red = engine->GetGraphics().CreateMaterial("Unlit/Color");
  red->SetMainColor(Color::Red());
  auto glass = engine->GetGraphics().CreateMaterial("Unlit/Color");
  glass->SetMainColor({0, 0, 1, 0.5f});
  glass->SetState(RenderState::Transparent());
  std::vector<Vec3> spots = {{-2, -1.5f, 5}, {2, -1.5f, 5}, {-2, 1.5f, 5}, {2, 1.5f, 5}};
  for (Vec3 at : spots) AddMesh(Quad(0.4f), red, at);
  Draw();
  // Four quads of two triangles each make the 8 triangles, all in one call.
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 1u);
  EXPECT_EQ(backend->LastFrameStats().batches, 1u);
  EXPECT_EQ(backend->LastFrameStats().triangles, 8u);
  for (Vec3 at : spots) {
    const Vec3 p = camera->WorldToScreenPoint(at);
    ExpectColor(At(static_cast<int>(p.x), static_cast<int>(p.y)), {255, 0, 0, 255}, 4, "batched quad");
  }
  ExpectColor(At(kW / 2, kH / 2), {0, 0, 0, 255}, 4, "between them");
  // Blended ones keep their own order, one draw each.
  for (Vec3 at : spots) AddMesh(Quad(0.2f), glass, at + Vec3{0, 0, -1});
  Draw();
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 1u + spots.size());
}

TEST_F(OffscreenScene, PiecesOfOneMeshAndMaterialCostOneDrawCallAndKeepTheirOwnTints) {
  // One model and one material for pieces of three owners; each renderer carries its
  // owner's colour. Hidden pieces are left out of the batch, one by one.
  auto model = Quad(0.4f);
  auto pieces = engine->GetGraphics().CreateMaterial("Unlit/Texture");
  const Color owners[] = {Color::Red(), Color::Green(), Color::Blue()};
  struct Placed {
    Object* object;
    Vec3 at;
    Color tint;
  };
  std::vector<Placed> placed;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      // The grid runs over x = -3, -1, 1, 3 and y = -2, 0, 2. Row 1, column 2 is placed[6], at (1,
      // 0, 5), with owners[3 % 3], red.
      const Vec3 at{-3 + 2.0f * col, -2 + 2.0f * row, 5};
      const Color tint = owners[(row + col) % 3];
      Object& o = AddMesh(model, pieces, at);
      o.GetComponent<MeshRenderer>()->tint = tint;
      placed.push_back({&o, at, tint});
    }
  // Checks the centre of each piece in the last frame drawn against the list. It knows only
  // whether the object is active, not whether its renderer is enabled.
  auto expect = [&](const std::string& when) {
    for (const Placed& p : placed) {
      const Vec3 s = camera->WorldToScreenPoint(p.at);
      const Color32 want = p.object->ActiveInHierarchy() ? ToColor32(p.tint) : ToColor32(Color::Black());
      ExpectColor(At(static_cast<int>(s.x), static_cast<int>(s.y)), want, 4, when);
    }
  };
  Draw();
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 1u);
  EXPECT_EQ(backend->LastFrameStats().triangles, 2u * placed.size());
  expect("all shown");
  // Standing still, the batch is drawn again as it was sent.
  EXPECT_EQ(backend->LastFrameStats().batchBuilds, 1u);
  Draw();
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 1u);
  EXPECT_EQ(backend->LastFrameStats().batchBuilds, 0u);
  expect("again, unchanged");

  // A piece turned another owner's colour shows it next frame, still in the one draw.
  placed[0].tint = Color::Blue();
  placed[0].object->GetComponent<MeshRenderer>()->tint = Color::Blue();
  placed[5].object->SetActive(false);
  placed[6].object->GetComponent<MeshRenderer>()->SetEnabled(false);
  Draw();
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 1u);
  // Ten of the twelve pieces remain, so 20 triangles: an inactive object and a disabled renderer
  // must both drop out.
  EXPECT_EQ(backend->LastFrameStats().triangles, 2u * (placed.size() - 2));
  placed[6].object->SetActive(false);  // only for the expectation: its renderer is off
  expect("one recoloured, two hidden");
  // The inner assignment updates the expected place first and passes the same value to the
  // transform.
  placed[1].object->GetTransform().SetPosition(placed[1].at = placed[1].at + Vec3{0.5f, 0, 0});
  Draw();
  EXPECT_EQ(backend->LastFrameStats().batchBuilds, 1u);
  expect("one moved");

  // A single piece alone still takes its tint.
  for (std::size_t i = 1; i < placed.size(); ++i) placed[i].object->SetActive(false);
  Draw();
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 1u);
  expect("alone");
}

TEST_F(OffscreenScene, PiecesOfOneMaterialAreInstancedAndAMovedPieceSendsOnlyItsOwnPlacement) {
  // Two models of one material for pieces of three owners, some drawn at half size. Each
  // way of drawing them together shows the same picture; instanced, a piece that moves
  // or changes owner sends its own record and nothing else.
  struct Way {
    PieceBatching batching;
    const char* name;
  };
  const Way ways[] = {{PieceBatching::Instanced, "as drawn by default"},
                      {PieceBatching::PerMesh, "one instanced draw per model"},
                      {PieceBatching::Merged, "merged on the CPU"}};
  constexpr std::size_t kRecord = 80;  // placement and tint of one instance
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    backend->SetBatching(way.batching);
    // Vertex alpha 0: painted in the owner's colour.
    const std::shared_ptr<Mesh> models[] = {Quad(0.4f), Quad(0.4f)};
    for (const auto& m : models) m->SetColors(std::vector<Color>(4, Color{1, 1, 1, 0}));
    auto material = engine->GetGraphics().CreateMaterial("Game/Model");
    const Color owners[] = {Color::Red(), Color::Green(), Color::Blue()};
    struct Placed {
      Object* object;
      Vec3 at;
      Color tint;
      bool small;
    };
    std::vector<Placed> placed;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) {
        const Vec3 at{-3 + 2.0f * col, -2 + 2.0f * row, 5};
        const Color tint = owners[(row + col) % 3];
        Object& o = AddMesh(models[col % 2], material, at);
        o.GetComponent<MeshRenderer>()->tint = tint;
        // The middle row is placed[4] to placed[7], so the pieces moved and hidden below, 5 and 7,
        // are half-size, while the recoloured one, 2, is full-size.
        const bool small = row == 1;
        if (small) o.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
        placed.push_back({&o, at, tint, small});
      }
    // The model shader lights a face towards the camera by this much.
    auto lit = [](Color c) {
      // Comes to about 0.913, so a full channel of 255 is expected near 233.
      const float light = 0.45f + 0.55f / std::sqrt(0.16f + 1.0f + 0.25f);
      return Color{c.r * light, c.g * light, c.b * light, 1};
    };
    auto expect = [&](const std::string& when) {
      for (const Placed& p : placed) {
        const bool shown = p.object->ActiveInHierarchy();
        const Vec3 s = camera->WorldToScreenPoint(p.at);
        ExpectColor(At(static_cast<int>(s.x), static_cast<int>(s.y)),
                    ToColor32(shown ? lit(p.tint) : Color::Black()), 6, when + ", centre");
        // 0.3 from the middle lies on a full-size piece and beside a half-size one.
        const Vec3 edge = camera->WorldToScreenPoint(p.at + Vec3{0.3f, 0, 0});
        ExpectColor(At(static_cast<int>(edge.x), static_cast<int>(edge.y)),
                    ToColor32(shown && !p.small ? lit(p.tint) : Color::Black()), 6, when + ", edge");
      }
    };
    // Without multi-draw, instanced by default means merged.
    const bool instanced = way.batching == PieceBatching::PerMesh ||
                           (way.batching == PieceBatching::Instanced && backend->MultiDraw());
    const std::size_t calls = way.batching == PieceBatching::PerMesh ? 2u : 1u;
    Draw();
    // A reference on purpose: the later checks read the counters of the latest Draw through it. A
    // copy would keep showing the first frame.
    const DrawStats& s = backend->LastFrameStats();
    EXPECT_EQ(s.drawCalls, calls);
    EXPECT_EQ(s.instancedDraws, instanced ? calls : 0u);
    EXPECT_EQ(s.instances, instanced ? placed.size() : 0u);
    EXPECT_EQ(s.triangles, 2u * placed.size());
    // Twelve records of 80 bytes, 960 in all, on the first frame; a single change later may send
    // only 80.
    EXPECT_EQ(s.instanceBytes, instanced ? placed.size() * kRecord : 0u);
    EXPECT_GT(s.batchVertexBytes, 0u);
    expect("first frame");

    Draw();
    EXPECT_EQ(s.batchBuilds, 0u);
    EXPECT_EQ(s.instanceBytes, 0u);
    EXPECT_EQ(s.batchVertexBytes, 0u);
    expect("standing still");

    placed[5].object->GetTransform().SetPosition(placed[5].at = placed[5].at + Vec3{0.6f, 0, 0});
    Draw();
    EXPECT_EQ(s.drawCalls, calls);
    EXPECT_EQ(s.batchBuilds, 1u);
    EXPECT_EQ(s.instanceBytes, instanced ? kRecord : 0u);
    if (instanced) {
      EXPECT_EQ(s.batchVertexBytes, 0u) << "the models are not sent again";
    } else {
      EXPECT_GT(s.batchVertexBytes, 0u) << "the merged batch is placed anew";
    }
    expect("one moved");

    // Yellow is none of the three owners' colours, so a stale picture cannot pass for the new one.
    placed[2].object->GetComponent<MeshRenderer>()->tint = placed[2].tint = Color{1, 1, 0, 1};
    Draw();
    EXPECT_EQ(s.instanceBytes, instanced ? kRecord : 0u);
    expect("one recoloured");

    placed[7].object->SetActive(false);
    Draw();
    EXPECT_EQ(s.drawCalls, calls);
    EXPECT_EQ(s.triangles, 2u * (placed.size() - 1));
    if (instanced) {
      EXPECT_EQ(s.batchVertexBytes, 0u);
    }
    expect("one hidden");

    // Pieces left over would add to the next way's draw calls and triangles, so they are destroyed
    // and a frame is run without them.
    for (const Placed& p : placed) p.object->Destroy();
    Draw();
  }
}

TEST_F(OffscreenScene, TexturedQuadShowsEachTexelWhereExpected) {
  auto tex = std::make_shared<Texture>(2, 2);
  // Point filtering keeps neighbouring texels from mixing, so each quarter of the quad is one
  // plain colour.
  tex->SetFilter(FilterMode::Point);
  tex->SetWrap(WrapMode::Clamp);
  tex->SetPixel(0, 0, Color::Red());
  tex->SetPixel(1, 0, Color::Green());
  tex->SetPixel(0, 1, Color::Blue());
  tex->SetPixel(1, 1, Color::White());
  tex->Apply();
  auto mat = engine->GetGraphics().CreateMaterial("Unlit/Texture");
  mat->SetMainTexture(tex);
  AddMesh(Quad(1), mat);
  Draw();

  Vec3 lo = camera->WorldToScreenPoint({-1, -1, 5}), hi = camera->WorldToScreenPoint({1, 1, 5});
  // Turns a fraction of the quad's width and height into a pixel. 0.25 and 0.75 fall in the middle
  // of a texel, well away from the borders between them.
  auto px = [&](float fx, float fy) {
    return At(static_cast<int>(lo.x + (hi.x - lo.x) * fx), static_cast<int>(lo.y + (hi.y - lo.y) * fy));
  };
  ExpectColor(px(0.25f, 0.25f), {255, 0, 0, 255}, 4, "bottom left");
  ExpectColor(px(0.75f, 0.25f), {0, 255, 0, 255}, 4, "bottom right");
  ExpectColor(px(0.25f, 0.75f), {0, 0, 255, 255}, 4, "top left");
  ExpectColor(px(0.75f, 0.75f), {255, 255, 255, 255}, 4, "top right");
  ExpectColor(At(0, 0), {0, 0, 0, 255}, 4, "outside");

  // Pixel writes show once applied; the texture's offset moves it.
  tex->SetPixel(0, 0, Color::Cyan());
  Draw();
  ExpectColor(px(0.25f, 0.25f), {255, 0, 0, 255}, 4, "not yet applied");
  tex->Apply();
  Draw();
  ExpectColor(px(0.25f, 0.25f), {0, 255, 255, 255}, 4, "applied");
  // The sample at u = 0.25 now reads u = 0.75, the lower right texel, which is green.
  mat->SetTextureOffset(kMainTex, {0.5f, 0});
  Draw();
  ExpectColor(px(0.25f, 0.25f), {0, 255, 0, 255}, 4, "offset");
}

TEST_F(OffscreenScene, WhatIsBehindTheCameraCostsNoDrawCall) {
  auto mat = engine->GetGraphics().CreateMaterial("Unlit/Color");
  AddMesh(Quad(1), mat, {0, 0, -5});
  Draw();
  // The counter is what matters here: a quad behind the camera would leave the picture black even
  // if it were submitted.
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 0u);
  EXPECT_EQ(Count({0, 0, 0, 255}), kW * kH);
}

TEST_F(OffscreenScene, LinesAndScreenQuadsOfOneFrame) {
  Graphics& g = engine->GetGraphics();
  // Screen positions are fractions of the surface. This quad ends at pixel (32, 24), so (16, 12)
  // is inside it and (48, 12) to its right; the line at 0.75 runs near row 36, above it.
  g.DrawScreenQuad({Vec2{0, 0}, Vec2{0, 0.5f}, Vec2{0.5f, 0.5f}, Vec2{0.5f, 0}}, Color::Blue());
  g.DrawScreenLine({0, 0.75f}, {1, 0.75f}, Color::Green());
  Draw();
  ExpectColor(At(kW / 4, kH / 4), {0, 0, 255, 255}, 4, "quad");
  ExpectColor(At(3 * kW / 4, kH / 4), {0, 0, 0, 255}, 4, "beside the quad");
  // Two pixels of slack allow for the ends of the line, which need not be filled.
  EXPECT_GE(Count({0, 255, 0, 255}), kW - 2);
  Draw();  // gone the frame after
  EXPECT_EQ(Count({0, 0, 0, 255}), kW * kH);
}

TEST_F(OffscreenScene, ScreenshotIsThePngOfTheLastFrame) {
  camera->backgroundColor = {0, 0, 1, 1};
  Draw();
  Testing::TempDir dir;
  ASSERT_TRUE(backend->SaveScreenshot(dir / "shot.png"));
  auto text = ReadFile(dir / "shot.png");
  ASSERT_TRUE(text);
  // The file is read into text but holds raw PNG bytes, hence the cast to unsigned bytes.
  auto shot = DecodeImage({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()});
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), kW);
  EXPECT_EQ(shot->Height(), kH);
  EXPECT_EQ(shot->GetPixel(3, 3), Color::Blue());
}

TEST_F(OffscreenScene, BrokenShaderIsLoggedAndSkipped) {
  // The shader is made straight from text that cannot compile, with no asset involved.
  auto bad = std::make_shared<Material>(std::make_shared<Shader>("Broken", "this is not GLSL"));
  AddMesh(Quad(1), bad);
  Draw();
  Draw();
  // Must stop the test on failure, because the next line reads the first entry.
  ASSERT_EQ(capture.errors.size(), 1u);  // once, not every frame
  EXPECT_NE(capture.errors[0].find("Broken"), std::string::npos);
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 0u);
  // The error was wanted here; left in place it would fail TearDown.
  capture.errors.clear();
}

}  // namespace
}  // namespace Kelvarin::Engine
