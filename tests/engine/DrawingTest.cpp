/*
 * Covers the data side of drawing, without a window: meshes and their channels, textures and
 * atlases, shaders and materials, cameras, and the render list made from them. The scene fixtures
 * build an engine with a camera at a known place. Renderers register with the engine's Graphics,
 * and BuildRenderList culls and sorts them for one camera into a list that the tests read
 * directly. With recording on, a frame leaves such a list per camera to be looked at afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "tests/engine/Probe.h"
#include "tests/engine/TempDir.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;
using Testing::QuietConfig;

// Compares component by component, so a failure shows which axis is off; the label tells apart
// calls made in a loop.
void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what = {}) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

void ExpectNear(Color a, Color b, float tol, const std::string& what = {}) {
  EXPECT_NEAR(a.r, b.r, tol) << what;
  EXPECT_NEAR(a.g, b.g, tol) << what;
  EXPECT_NEAR(a.b, b.b, tol) << what;
  EXPECT_NEAR(a.a, b.a, tol) << what;
}

std::shared_ptr<Mesh> Cube(float half = 0.5f) {
  auto m = std::make_shared<Mesh>("cube");
  std::vector<Vec3> v;
  // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5, binary 101, is
  // (+half, -half, +half).
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
  m->SetVertices(v);
  // Only the two faces across z get triangles. The scenes here use the cube for its bounds and its
  // place in the list, not for a closed surface.
  m->SetIndices({0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7});
  return m;
}

// ---- meshes ----

TEST(Mesh, NormalsAreFacetedWhereVerticesAreNotShared) {
  // A roof: two triangles meeting at a ridge along x, each with its own vertices.
  Mesh m;
  m.SetVertices({{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0},  // south slope
                 {0, 1, 1}, {0, 0, 2}, {1, 1, 1}, {0, 0, 2}, {1, 0, 2}, {1, 1, 1}});  // north slope
  ASSERT_TRUE(m.SetIndices({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  m.RecalculateNormals();
  // Each slope is at 45 degrees. For the first south triangle the edges (0, 1, 1) and (1, 0, 0)
  // have the cross product (0, 1, -1), which scales to (0, s, -s).
  const float s = std::sqrt(0.5f);
  for (int i = 0; i < 6; ++i) ExpectNear(m.Normals()[i], {0, s, -s}, 1e-5f, "south " + std::to_string(i));
  for (int i = 6; i < 12; ++i) ExpectNear(m.Normals()[i], {0, s, s}, 1e-5f, "north " + std::to_string(i));

  // The same roof with the ridge vertices shared bends their normals between the faces.
  Mesh shared;
  shared.SetVertices({{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}, {0, 0, 2}, {1, 0, 2}});
  ASSERT_TRUE(shared.SetIndices({0, 1, 2, 1, 3, 2, 1, 4, 3, 4, 5, 3}));
  shared.RecalculateNormals();
  // Vertex 1 touches two south triangles and one north one, and vertex 3 the reverse, so the z
  // parts need not cancel fully. The test asks only that the normal is clearly steeper than either
  // face, with y above about 0.81, and has unit length.
  for (int ridge : {1, 3}) {
    EXPECT_GT(shared.Normals()[ridge].y, s + 0.1f) << ridge;
    EXPECT_NEAR(shared.Normals()[ridge].Length(), 1, 1e-5f) << ridge;
  }
}

TEST(Mesh, ChannelsAndIndicesNeverDisagreeWithTheVertices) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  // The refused calls below have to leave the version alone as well as return false, or a reader
  // of the version would see a change that never happened.
  std::uint64_t v0 = m.Version();
  EXPECT_FALSE(m.SetColors({Color::Red()}));
  EXPECT_FALSE(m.SetUv(0, {{0, 0}, {1, 1}}));
  // The count fits the three vertices here; it is the channel number 2 that is refused. The third
  // set is written through SetUv2 and has three components per vertex.
  EXPECT_FALSE(m.SetUv(2, {{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_FALSE(m.SetIndices({0, 1, 3}));  // names no vertex
  EXPECT_FALSE(m.SetIndices({0, 1}));     // not whole triangles
  EXPECT_EQ(m.Version(), v0);
  ASSERT_TRUE(m.SetColors({Color::Red(), Color::Green(), Color::Blue()}));
  ASSERT_TRUE(m.SetUv2({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
  ASSERT_TRUE(m.SetIndices({0, 2, 1}));
  EXPECT_EQ(m.GetBounds(), Bounds::FromMinMax({0, 0, 0}, {1, 0, 1}));

  // Fewer vertices: what no longer fits goes.
  m.SetVertices({{0, 0, 0}, {1, 0, 0}});
  // Three colours and three UVs no longer match two vertices, and the triangle names vertex 2,
  // which is gone.
  EXPECT_TRUE(m.Colors().empty());
  EXPECT_TRUE(m.Uv2().empty());
  EXPECT_TRUE(m.Indices().empty());

  m.Clear();
  EXPECT_EQ(m.VertexCount(), 0u);
  EXPECT_EQ(m.GetBounds(), Bounds{});
}

TEST(Mesh, EachArrayKeepsItsOwnVersion) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  m.SetIndices({0, 2, 1});
  m.SetColors(std::vector<Color>(3, Color::White()));
  m.SetUv(0, {{0, 0}, {1, 0}, {0, 1}});
  auto version = [&](MeshChannel c) { return m.ChannelVersion(c); };
  // Taken before the colours change, so the checks can show that one channel moved and the other
  // three did not.
  const std::uint64_t positions = version(MeshChannel::Positions), indices = version(MeshChannel::Indices),
                      uv = version(MeshChannel::Uv0), colors = version(MeshChannel::Colors);
  m.SetColors(std::vector<Color>(3, Color::Black()));
  EXPECT_GT(version(MeshChannel::Colors), colors);
  EXPECT_EQ(version(MeshChannel::Positions), positions);
  EXPECT_EQ(version(MeshChannel::Indices), indices);
  EXPECT_EQ(version(MeshChannel::Uv0), uv);
  // The version of the whole mesh is that of the channel changed last.
  EXPECT_EQ(m.Version(), version(MeshChannel::Colors));
  // New vertices of another count drop the other arrays, which counts as their change.
  m.SetVertices({{0, 0, 0}, {1, 0, 0}});
  EXPECT_GT(version(MeshChannel::Uv0), uv);
  EXPECT_GT(version(MeshChannel::Indices), indices);
  EXPECT_TRUE(m.Colors().empty());
  Mesh copy(m);
  // A copy has an id of its own, so the two meshes can be told apart even with equal contents.
  EXPECT_NE(copy.Id(), m.Id());
}

TEST(Mesh, CombiningKeepsEachPartsVerticesAsOneRunInOrder) {
  Mesh a("a"), b("b");
  a.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  a.SetIndices({0, 2, 1});
  a.SetColors({Color::Red(), Color::Red(), Color::Red()});
  b.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
  b.SetIndices({0, 2, 1, 1, 2, 3});  // no colours
  // The parts have 3, 4 and 3 vertices, so they start at 0, 3 and 7 in the result. Mesh a is used
  // twice with different placements.
  CombinePart parts[] = {{&a, Mat4::Identity()}, {&b, Mat4::Translation({10, 0, 0})}, {&a, Mat4::Translation({0, 5, 0})}};
  Mesh c = CombineMeshes(parts);
  ASSERT_EQ(c.VertexCount(), 10u);
  EXPECT_EQ(c.Vertices()[3], (Vec3{10, 0, 0}));
  EXPECT_EQ(c.Vertices()[7], (Vec3{0, 5, 0}));
  // Each part's indices are raised by its first vertex: the last part's 0, 2, 1 become 7, 9, 8.
  EXPECT_EQ(c.Indices(), (std::vector<std::uint32_t>{0, 2, 1, 3, 5, 4, 4, 5, 6, 7, 9, 8}));
  ASSERT_EQ(c.Colors().size(), 10u);
  EXPECT_EQ(c.Colors()[2], Color::Red());
  // Mesh b has no colours, yet the result needs one per vertex, so its vertices are filled with
  // white.
  EXPECT_EQ(c.Colors()[3], Color::White());
  // The far corner comes from two parts: x is 10 + 1 from b, and y is 5 from the raised copy of a.
  EXPECT_EQ(c.GetBounds(), Bounds::FromMinMax({0, 0, 0}, {11, 5, 1}));
}

// ---- textures ----

TEST(Texture, PixelsWrapClampAndSampleBilinearly) {
  Texture t(2, 2);
  t.SetPixel(0, 0, Color::Black());
  t.SetPixel(1, 0, Color::White());
  t.SetPixel(0, 1, Color::Red());
  t.SetPixel(1, 1, Color::Blue());
  t.SetPixel(5, 0, Color::Green());  // outside: ignored
  // Layer 1 does not exist in this single-layer texture, so the write is dropped and pixel (0, 0)
  // stays black for the checks below.
  t.SetPixel(0, 0, Color::Green(), 1);
  EXPECT_EQ(t.GetPixel(1, 0), Color::White());

  // Repeat takes the coordinate modulo the size, so x = -1 reads column 1. Clamp moves it to the
  // nearest edge, so (-7, 9) reads (0, 1).
  struct Case {
    WrapMode wrap;
    int x, y;
    Color expected;
  } cases[] = {
      {WrapMode::Repeat, 2, 0, Color::Black()}, {WrapMode::Repeat, -1, 1, Color::Blue()},
      {WrapMode::Clamp, 2, 0, Color::White()},  {WrapMode::Clamp, -7, 9, Color::Red()},
  };
  for (const Case& c : cases) {
    t.SetWrap(c.wrap);
    EXPECT_EQ(t.GetPixel(c.x, c.y), c.expected) << c.x << "," << c.y;
  }

  t.SetWrap(WrapMode::Clamp);
  // Pixel centres lie at half steps: in a texture two wide, column 0 is centred at 0.5 / 2 = 0.25.
  ExpectNear(t.GetPixelBilinear(0.25f, 0.25f), Color::Black(), 1e-5f, "on a pixel centre");
  ExpectNear(t.GetPixelBilinear(0.5f, 0.25f), {0.5f, 0.5f, 0.5f, 1}, 1e-5f, "between two");
  // The mean of black, white, red and blue: red is 2/4, green 1/4 and blue 2/4.
  ExpectNear(t.GetPixelBilinear(0.5f, 0.5f), {0.5f, 0.25f, 0.5f, 1}, 1e-5f, "between four");
  ExpectNear(t.GetPixelBilinear(-3.0f, 0.25f), Color::Black(), 1e-5f, "clamped");
  t.SetWrap(WrapMode::Repeat);
  // Under Repeat the left edge lies midway between column 0 and the wrapped column 1, so black and
  // white mix to grey.
  ExpectNear(t.GetPixelBilinear(0.0f, 0.25f), {0.5f, 0.5f, 0.5f, 1}, 1e-5f, "wrapped edge");
  // Comparing a sample with itself does test something: NaN is not near NaN, so a coordinate this
  // large must still give usable numbers.
  ExpectNear(t.GetPixelBilinear(1e9f, 0.25f), t.GetPixelBilinear(1e9f, 0.25f), 0, "far out is finite");

  Texture a(4, 1, TextureFormat::Alpha8);
  a.SetPixel(2, 0, {0.2f, 0.3f, 0.4f, 0.6f});
  // Alpha8 stores one byte per pixel. Colour is lost and reads back as white, and alpha may be off
  // by the rounding to a byte.
  ExpectNear(a.GetPixel(2, 0), {1, 1, 1, 0.6f}, 1.0f / 255);
  EXPECT_EQ(a.Data().size(), 4u);
}

TEST(Texture, RefusesSizesOutOfRange) {
  EXPECT_THROW(Texture(0, 4), std::invalid_argument);
  EXPECT_THROW(Texture(4, Texture::kMaxSide + 1), std::invalid_argument);
  EXPECT_THROW(Texture(4, 4, TextureFormat::RGBA32, 0), std::invalid_argument);
  Texture arr(2, 2, TextureFormat::RGBA32, 3);
  EXPECT_TRUE(arr.IsArray());
  // A 2 by 2 layer takes exactly four colours, and three layers are numbered 0 to 2; each refused
  // call breaks one of these rules.
  EXPECT_FALSE(arr.SetPixels(std::vector<Color>(3), 0));
  EXPECT_FALSE(arr.SetPixels(std::vector<Color>(4), 3));
  EXPECT_TRUE(arr.SetPixels(std::vector<Color>(4, Color::Red()), 2));
  EXPECT_EQ(arr.GetPixel(1, 1, 2), Color::Red());
  // The neighbouring layer is still clear, so the write went to layer 2 alone.
  EXPECT_EQ(arr.GetPixel(1, 1, 1), Color::Clear());
}

TEST(Texture, AtlasKeepsInputOrder) {
  std::vector<std::unique_ptr<Texture>> sources;
  const Color colors[] = {Color::Red(), Color::Green(), Color::Blue(), Color::White()};
  // The sizes are mixed in shape and not sorted, so a packer that reorders its input has to map
  // the rectangles back to the caller's order.
  const int sizes[][2] = {{16, 8}, {40, 40}, {8, 30}, {64, 4}};
  for (int i = 0; i < 4; ++i) {
    sources.push_back(std::make_unique<Texture>(sizes[i][0], sizes[i][1]));
    sources.back()->SetPixels(std::vector<Color>(sizes[i][0] * sizes[i][1], colors[i]));
  }
  std::vector<const Texture*> ptrs;
  for (auto& s : sources) ptrs.push_back(s.get());
  Texture atlas(1, 1);
  auto rects = atlas.PackTextures(ptrs, 2, 1024);
  ASSERT_TRUE(rects);
  ASSERT_EQ(rects->size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const UvRect& r = (*rects)[i];
    // Rectangles are fractions of the atlas; multiplying by its size gives the pixels back.
    EXPECT_NEAR(r.width * atlas.Width(), sizes[i][0], 1e-3f) << i;
    EXPECT_NEAR(r.height * atlas.Height(), sizes[i][1], 1e-3f) << i;
    // Sampling at the centre proves that the pixels of source i were copied to rectangle i.
    EXPECT_EQ(atlas.GetPixelBilinear(r.x + r.width / 2, r.y + r.height / 2), colors[i]) << i;
    for (int j = 0; j < i; ++j) {
      const UvRect& o = (*rects)[j];
      // Two rectangles are apart if one ends before the other begins on at least one axis. Running
      // j only below i tests each pair once.
      bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y ||
                   o.y + o.height <= r.y;
      EXPECT_TRUE(apart) << i << " overlaps " << j;
    }
  }
  EXPECT_LE(std::max(atlas.Width(), atlas.Height()), 1024);

  Texture small(1, 1);
  // The 40 by 40 source alone exceeds a limit of 32. A failed pack leaves the texture at its old
  // size.
  EXPECT_FALSE(small.PackTextures(ptrs, 2, 32));
  EXPECT_EQ(small.Width(), 1);
  const Texture* withNull[] = {ptrs[0], nullptr};
  EXPECT_FALSE(small.PackTextures(withNull));
}

TEST(Texture, PngRoundTripKeepsTheBottomRowAtTheBottom) {
  Testing::TempDir dir;
  Texture t(3, 2);
  // The two marked pixels sit in opposite corners and differ in colour, so an image mirrored on
  // either axis would not compare equal.
  t.SetPixel(0, 0, Color::Red());
  t.SetPixel(2, 1, {0, 0, 1, 0.5f});
  std::vector<std::uint8_t> rgba;
  // Flattens the pixels to four bytes each in the texture's own row order, the layout passed to
  // WritePng.
  for (Color32 c : t.GetPixels32()) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
  std::filesystem::create_directories(dir.path / "Textures");
  ASSERT_TRUE(WritePng(dir.path / "Textures/Flag.png", rgba, 3, 2));

  Assets assets(dir.path);
  auto loaded = LoadTexture(assets, "Textures/Flag");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(loaded->GetPixels32(), t.GetPixels32());
  EXPECT_EQ(LoadTexture(assets, "Textures/Missing"), nullptr);
  EXPECT_EQ(LoadTexture(assets, "../Textures/Flag"), nullptr);
}

TEST(Texture, ImagesThatAreNotImagesOrTooLargeAreRefused) {
  std::vector<std::uint8_t> png = EncodePng(std::vector<std::uint8_t>(4, 255), 1, 1);
  // The edits below reach byte 19, so the file must be longer than that.
  ASSERT_GT(png.size(), 24u);
  EXPECT_TRUE(DecodeImage(png));
  std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  EXPECT_FALSE(DecodeImage(garbage));
  EXPECT_FALSE(DecodeImage({}));
  // The header's width says 2147483647: refused before any pixel memory is taken.
  std::vector<std::uint8_t> huge = png;
  // In a PNG the width is a big-endian 32-bit number at bytes 16 to 19, after the 8-byte signature
  // and the chunk's length and type.
  huge[16] = 0x7f;
  huge[17] = huge[18] = huge[19] = 0xff;
  EXPECT_FALSE(DecodeImage(huge));
}

// ---- shaders and materials ----

TEST(Material, ShadersByNameFromTheAssetsFolder) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  Graphics& g = engine.GetGraphics();
  // The shaders come from the data folder of the source tree, whose path the build passes in as a
  // macro.
  g.SetAssets(Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
  auto shader = g.FindShader("Unlit/Color");
  ASSERT_TRUE(shader);
  EXPECT_NE(shader->Source().find("#ifdef FRAGMENT"), std::string::npos);
  // A second lookup returns the same object, so materials that ask for one name share one shader.
  EXPECT_EQ(g.FindShader("Unlit/Color"), shader);
  EXPECT_EQ(g.FindShader("Nowhere/Shader"), nullptr);
  EXPECT_EQ(g.FindShader("Nowhere/Shader"), nullptr);
  // Two failed lookups of one name give a single warning: the miss is remembered.
  EXPECT_EQ(capture.warnings.size(), 1u);
  EXPECT_EQ(g.CreateMaterial("Unlit/Texture")->GetShader()->Name(), "Unlit/Texture");
}

TEST(Material, PropertiesByNameWithDefaults) {
  Material m;
  EXPECT_EQ(m.GetMainColor(), Color::White());
  EXPECT_EQ(m.GetTextureScale(kMainTex), (Vec2{1, 1}));
  m.SetTextureOffset(kMainTex, {0.25f, 0.5f});
  m.SetTextureScale(kMainTex, {2, 3});
  // Scale and offset share one vector, scale in x and y and offset in z and w, so setting one must
  // keep the other.
  EXPECT_EQ(m.GetVector("_MainTex_ST"), (Vec4{2, 3, 0.25f, 0.5f}));
  m.SetFloat("_Speed", 2);
  EXPECT_EQ(m.GetFloat("_Speed"), 2);
  EXPECT_EQ(m.GetFloat("_MainTex_ST"), 0);  // a vector is not a float
  m.EnableKeyword("FOG");
  m.EnableKeyword("FOG");
  EXPECT_TRUE(m.IsKeywordEnabled("FOG"));
  // Keywords form a set, not a counter: one disable undoes two enables.
  m.DisableKeyword("FOG");
  EXPECT_FALSE(m.IsKeywordEnabled("FOG"));
}

TEST(Material, PerRendererCopyLeavesTheSharedOneAlone) {
  LogCapture capture;
  Engine engine(QuietConfig(capture));
  auto shared = std::make_shared<Material>();
  shared->SetMainColor(Color::Red());
  shared->EnableKeyword("TINT");
  auto& r1 = engine.CreateObject("a").AddComponent<SkinnedMeshRenderer>();
  auto& r2 = engine.CreateObject("b").AddComponent<SkinnedMeshRenderer>();
  r1.SetSharedMaterial(shared);
  r2.SetSharedMaterial(shared);

  // The first call gives this renderer its own copy, with the colour and keywords of the shared
  // material. Changes to it reach neither the shared material nor r2.
  Material* own = r1.OwnMaterial();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetMainColor(), Color::Red());
  EXPECT_TRUE(own->IsKeywordEnabled("TINT"));
  own->SetMainColor(Color::Blue());
  own->DisableKeyword("TINT");
  EXPECT_EQ(shared->GetMainColor(), Color::Red());
  EXPECT_TRUE(shared->IsKeywordEnabled("TINT"));
  EXPECT_EQ(r2.SharedMaterial(), shared);
  EXPECT_EQ(r1.OwnMaterial(), own);  // one copy per renderer
  EXPECT_NE(own->Id(), shared->Id());
  // The renderer has one material, so slot 3 is empty and yields nullptr.
  EXPECT_EQ(r1.OwnMaterial(3), nullptr);
}

// ---- cameras ----

struct CameraScene {
  // Declared before the engine so that it outlives it: members are destroyed in reverse order, and
  // the engine's configuration is made from this capture.
  LogCapture capture;
  Engine engine{QuietConfig(capture)};
  Camera* camera;
  CameraScene() {
    Object& o = engine.CreateObject("camera");
    // The camera looks from here at the origin, so the origin falls on the middle of the 800 by
    // 600 screen.
    o.GetTransform().SetPosition({3, 10, -20});
    o.GetTransform().LookAt({0, 0, 0});
    camera = &o.AddComponent<Camera>();
    engine.GetGraphics().SetScreenSize(800, 600);
  }
};

TEST(Camera, ScreenToRayAndWorldToScreenAgree) {
  CameraScene s;
  const Camera& c = *s.camera;
  EXPECT_EQ(c.PixelWidth(), 800);
  // The z of a screen point is its depth in world units: √(9 + 100 + 400), about 22.6 here.
  ExpectNear(c.WorldToScreenPoint({0, 0, 0}), {400, 300, Distance({3, 10, -20}, {})}, 1e-2f, "centre");

  const Vec3 points[] = {{0, 0, 0}, {5, 1, 3}, {-8, -2, 10}, {2, 6, -12}};
  for (Vec3 p : points) {
    Vec3 screen = c.WorldToScreenPoint(p);
    Ray ray = c.ScreenPointToRay({screen.x, screen.y});
    // The ray through the point's pixel passes through the point.
    float along = Dot(p - ray.origin, ray.direction);
    // A positive length means that the point lies in front of the camera, not on the ray's
    // backward extension.
    EXPECT_GT(along, 0);
    ExpectNear(ray.GetPoint(along), p, 2e-3f, "ray");
    ExpectNear(c.ScreenToWorldPoint(screen), p, 2e-3f, "back");
  }
  // The origin of the screen is its bottom-left corner.
  Ray bottomLeft = c.ScreenPointToRay({0, 0});
  // In the camera's own axes, left is negative x, down is negative y and forward is positive z,
  // whichever way the camera is turned.
  Vec3 local = s.camera->GetTransform().InverseTransformDirection(bottomLeft.direction);
  EXPECT_LT(local.x, 0);
  EXPECT_LT(local.y, 0);
  EXPECT_GT(local.z, 0);
  EXPECT_NEAR(bottomLeft.direction.Length(), 1, 1e-5f);
  EXPECT_LT(c.WorldToScreenPoint({0, 0, -40}).z, 0);  // behind
}

TEST(Camera, RaysKeepTheirDirectionAMillionUnitsFromTheOrigin) {
  CameraScene s;
  // Between 2^20 and 2^21 neighbouring floats are 0.125 apart. A direction taken as the difference
  // of two such world points would be visibly coarse.
  const Vec3 far{1.7e6f, 0, 1.5e6f};
  s.camera->GetTransform().SetPosition(far + Vec3{0, 420, -420});
  s.camera->GetTransform().LookAt(far);
  const Camera& c = *s.camera;
  // The corners' rays as a camera at the origin casts them, the same view moved away.
  CameraScene home;
  home.camera->GetTransform().SetPosition({0, 420, -420});
  home.camera->GetTransform().LookAt({0, 0, 0});
  for (Vec2 corner : {Vec2{0, 0}, Vec2{800, 0}, Vec2{0, 600}, Vec2{800, 600}, Vec2{400, 300}}) {
    const Ray there = c.ScreenPointToRay(corner), here = home.camera->ScreenPointToRay(corner);
    ExpectNear(there.direction, here.direction, 1e-4f, "direction");
    // Positions this far out cannot be finer than the float spacing, so the origin is allowed
    // 0.25, while directions must agree to 1e-4.
    ExpectNear(there.origin - far, here.origin, 0.25f, "origin");
  }
}

// ---- render list ----

struct DrawScene : CameraScene {
  std::shared_ptr<Mesh> cube = Cube();
  // Builds a complete drawable: a unit cube in a filter and a renderer with one material. The
  // reference lets a test switch the renderer off or destroy its object.
  MeshRenderer& Add(std::string name, Vec3 at, std::shared_ptr<Material> m, int layer = 0) {
    Object& o = engine.CreateObject(std::move(name));
    o.GetTransform().SetPosition(at);
    o.SetLayer(layer);
    o.AddComponent<MeshFilter>().SetSharedMesh(cube);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(m));
    return r;
  }
  // Builds the list directly, without running a frame.
  RenderList List() {
    RenderList l;
    engine.GetGraphics().BuildRenderList(*camera, l);
    return l;
  }
  // Items without a renderer, such as meshes drawn for one frame, show as a dash.
  static std::vector<std::string> Names(const RenderList& l) {
    std::vector<std::string> out;
    for (const RenderItem& i : l.items) out.push_back(i.renderer ? i.renderer->GetObject().Name() : "-");
    return out;
  }
};

TEST(RenderList, CullingDropsWhatTheCameraCannotSee) {
  DrawScene s;
  auto m = std::make_shared<Material>();
  s.Add("front", {0, 0, 0}, m);
  s.Add("behind", {6, 20, -40}, m);
  s.Add("far left", {-300, 0, 0}, m);
  s.Add("beyond far plane", {0, 0, 2000}, m);
  s.Add("other layer", {1, 0, 0}, m, 5);
  // Straddling the camera: its centre is behind, yet part of it is in view.
  Object& big = s.engine.CreateObject("around the camera");
  big.GetTransform().SetPosition({3, 10, -22});
  big.GetTransform().SetLocalScale({20, 20, 20});
  big.AddComponent<MeshFilter>().SetSharedMesh(s.cube);
  big.AddComponent<MeshRenderer>().SetSharedMaterial(m);
  // Clears the bit of layer 5, which hides the object put on that layer.
  s.camera->cullingMask &= ~(1u << 5);

  RenderList l = s.List();
  EXPECT_EQ(DrawScene::Names(l), (std::vector<std::string>{"front", "around the camera"}));
  // Counts the three objects outside the view: behind, far left and beyond the far plane. The one
  // hidden by its layer is not included.
  EXPECT_EQ(l.culled, 3u);
  EXPECT_EQ(l.width, 800);
}

TEST(RenderList, SortedByShaderAndMaterialAndFollowsEnabling) {
  DrawScene s;
  auto shaderA = std::make_shared<Shader>("A", "");
  auto shaderB = std::make_shared<Shader>("B", "");
  auto b1 = std::make_shared<Material>(shaderB), a1 = std::make_shared<Material>(shaderA),
       a2 = std::make_shared<Material>(shaderA);
  s.Add("1", {0, 0, 0}, b1);
  s.Add("2", {1, 0, 0}, a2);
  auto& hidden = s.Add("3", {0, 1, 0}, a1);
  s.Add("4", {0, 0, 1}, b1);
  s.Add("5", {1, 1, 0}, a2);
  // Things group by shader, then by material, and those that share a material keep the order in
  // which they were added: a1 has 3, a2 has 2 and 5, b1 has 1 and 4.
  EXPECT_EQ(DrawScene::Names(s.List()), (std::vector<std::string>{"3", "2", "5", "1", "4"}));

  hidden.SetEnabled(false);
  EXPECT_EQ(DrawScene::Names(s.List()), (std::vector<std::string>{"2", "5", "1", "4"}));
  // Switching the renderer back on is not enough while its object is inactive; both must be on for
  // it to be listed.
  hidden.GetObject().SetActive(false);
  hidden.SetEnabled(true);
  EXPECT_EQ(s.List().items.size(), 4u);
  hidden.GetObject().SetActive(true);
  EXPECT_EQ(DrawScene::Names(s.List()).front(), "3");

  // A mesh renderer without a filter mesh, or without materials, draws nothing.
  s.engine.CreateObject("bare").AddComponent<MeshRenderer>().SetSharedMaterial(a1);
  s.Add("no material", {0, 0, 0}, nullptr);
  // Still the five from before: neither the renderer without a mesh nor the one without a material
  // adds an item.
  EXPECT_EQ(s.List().items.size(), 5u);
}

TEST(RenderList, QueuesDrawInOrderAndTransparentThingsBackToFront) {
  DrawScene s;
  auto shaderA = std::make_shared<Shader>("A", "");
  auto shaderB = std::make_shared<Shader>("B", "");
  auto solid = std::make_shared<Material>(shaderB);
  auto cutout = std::make_shared<Material>(shaderA);
  cutout->SetState(RenderState::AlphaTested());
  auto glass = std::make_shared<Material>(shaderA);
  glass->SetState(RenderState::Transparent());
  auto glassB = std::make_shared<Material>(shaderB);
  glassB->SetState(RenderState::Transparent());
  auto overlay = std::make_shared<Material>(shaderA);
  overlay->SetState(RenderState::OverlayState());
  // The camera stands at (3, 10, -20) looking at the origin.
  s.Add("overlay", {0, 0, 0}, overlay);
  s.Add("near glass", {2, 6, -12}, glass);
  s.Add("far glass", {-2, -2, 12}, glassB);
  s.Add("middle glass", {0, 0, 0}, glass);
  s.Add("cutout", {0, 0, 1}, cutout);
  s.Add("solid", {1, 0, 0}, solid);
  const RenderList l = s.List();
  // The queue decides first, so solid comes before cutout although its shader sorts later. Within
  // the transparent queue distance overrules the shader: far glass is about 34.5 away, middle 22.6
  // and near 9.
  EXPECT_EQ(DrawScene::Names(l), (std::vector<std::string>{"solid", "cutout", "far glass", "middle glass",
                                                           "near glass", "overlay"}));
  EXPECT_EQ(l.items[2].queue, RenderQueue::Transparent);

  // A state change is a change of the material, so backends see it.
  const std::uint64_t v = solid->Version();
  solid->SetState(RenderState::Transparent());
  EXPECT_GT(solid->Version(), v);
  EXPECT_EQ(Material(*solid).State(), RenderState::Transparent());  // copies keep it
}

TEST(Camera, ViewportPlacesScreenPointsAndClearFlagsReachTheList) {
  CameraScene s;
  Camera& c = *s.camera;
  // Kept from the full-screen view to show that a smaller viewport moves the point on the screen
  // but leaves its depth alone.
  const Vec3 centre = c.WorldToScreenPoint({0, 0, 0});
  // The minimap's corner: the upper right quarter of the screen.
  c.viewport = {0.5f, 0.5f, 0.5f, 0.5f};
  c.clearFlags = CameraClear::DepthOnly;
  // Half of 800 by 600, starting at (400, 300). As y counts upward, this is the upper right
  // quarter, and its middle is (600, 450).
  EXPECT_EQ(c.PixelRect(), (Camera::PixelRectangle{400, 300, 400, 300}));
  EXPECT_EQ(c.PixelWidth(), 400);
  ExpectNear(c.WorldToScreenPoint({0, 0, 0}), {600, 450, centre.z}, 1e-2f, "viewport centre");
  for (Vec3 p : {Vec3{5, 1, 3}, Vec3{-8, -2, 10}}) {
    const Vec3 screen = c.WorldToScreenPoint(p);
    const Ray ray = c.ScreenPointToRay({screen.x, screen.y});
    ExpectNear(ray.GetPoint(Dot(p - ray.origin, ray.direction)), p, 2e-3f, "ray in viewport");
  }
  RenderList l;
  s.engine.GetGraphics().BuildRenderList(c, l);
  EXPECT_EQ(l.clear, CameraClear::DepthOnly);
  EXPECT_EQ(l.viewport, (Camera::PixelRectangle{400, 300, 400, 300}));
  // A viewport reaching past the screen is cut to it; a degenerate one keeps a pixel.
  c.viewport = {0.75f, -1, 1, 1.5f};
  // In pixels the request runs from 600 to 1400 across and from -600 to 300 upward. Cut to the
  // screen, that leaves 200 by 300 starting at (600, 0).
  EXPECT_EQ(c.PixelRect(), (Camera::PixelRectangle{600, 0, 200, 300}));
  c.viewport = {0.2f, 0.2f, 0, 0};
  EXPECT_EQ(c.PixelRect().width, 1);
}

TEST(RenderList, RecordedHeadlessWithOneFrameDraws) {
  DrawScene s;
  auto m = std::make_shared<Material>();
  auto& boat = s.engine.CreateObject("boat").AddComponent<SkinnedMeshRenderer>();
  // A skinned renderer holds its mesh itself and needs no MeshFilter.
  boat.SetSharedMesh(s.cube);
  boat.SetSharedMaterial(m);
  Graphics& g = s.engine.GetGraphics();
  // Makes the frame keep its render lists, so they can be read after Frame returns.
  g.SetRecording(true);

  auto marker = Cube(0.1f);
  g.DrawMesh(marker, Mat4::Translation({1, 0, 0}), m);
  g.DrawLine({0, 0, 0}, {1, 1, 1}, Color::Red());
  g.DrawScreenLine({0, 0}, {1, 1}, Color::Green());
  s.engine.Frame();
  // One camera gives one list per frame.
  ASSERT_EQ(g.RecordedFrame().size(), 1u);
  const RenderList& f1 = g.RecordedFrame()[0];
  ASSERT_EQ(f1.items.size(), 2u);
  EXPECT_EQ(f1.items[0].renderer, &boat);
  EXPECT_EQ(f1.items[1].mesh, marker.get());
  // The x translation sits in row 0, column 3 of the world matrix.
  EXPECT_EQ(f1.items[1].world.At(0, 3), 1);
  EXPECT_EQ(f1.lines.size(), 1u);
  EXPECT_EQ(f1.screenLines.size(), 1u);

  boat.SetEnabled(false);  // the boat switch
  s.engine.Frame();
  // Two causes empty this list: the boat is off, and the marker, drawn for one frame, was not
  // carried over.
  EXPECT_TRUE(g.RecordedFrame()[0].items.empty());
  EXPECT_TRUE(g.RecordedFrame()[0].lines.empty());
  boat.SetEnabled(true);
  s.engine.Frame();
  EXPECT_EQ(g.RecordedFrame()[0].items.size(), 1u);
}

TEST(RenderList, DestroyedRenderersAndCamerasLeaveTheLists) {
  DrawScene s;
  auto m = std::make_shared<Material>();
  auto& r = s.Add("gone", {0, 0, 0}, m);
  s.Add("stays", {0, 0, 0}, m);
  r.GetObject().Destroy();
  // The count is read after a frame, so the destroyed renderer has had the chance to leave the
  // engine's list.
  s.engine.Frame();
  EXPECT_EQ(s.engine.GetGraphics().RendererCount(), 1u);
  EXPECT_EQ(DrawScene::Names(s.List()), (std::vector<std::string>{"stays"}));
  s.camera->GetObject().Destroy();
  s.engine.Frame();
  EXPECT_EQ(s.engine.GetGraphics().MainCamera(), nullptr);
}

}  // namespace
}  // namespace Kelvarin::Engine
