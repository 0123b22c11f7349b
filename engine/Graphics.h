#pragma once

// The engine's drawing state, one per Engine: the listed cameras and renderers, shaders
// by name, global shader keywords, the screen size and the one-frame draws. Each frame
// the backend asks for one render list per camera and draws it; the game never talks to
// the drawing API itself.
//
// A render list is flat: every visible (mesh, material, world matrix) of the scene,
// culled by its world bounds against the camera and sorted by the material's queue,
// then by shader and material so that the backend switches state as little as
// possible; transparent queues instead go back to front by the distance of each
// item's bounds centre from the camera, so blended things show what lies behind them. Headless, nothing is drawn,
// but the lists of each frame can be recorded for tests to inspect.

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace Kelvarin::Engine {

class Camera;
class Engine;
class Log;
class Renderer;

struct RenderItem {
  // For the current frame only; recorded lists keep them for identification.
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  const Renderer* renderer = nullptr;  // nullptr for one-frame draws
  Mat4 world;
  int layer = 0;
  RenderQueue queue = RenderQueue::Opaque;
  Color tint = Color::White();  // the renderer's
};

struct Line {
  Vec3 a, b;
  Color color;
};

struct ScreenQuad {
  std::array<Vec2, 4> corners;  // normalised screen coordinates, in drawing order
  Color color;
};

class Texture;

// One batch of an interface canvas: quads of one texture (none: white), with
// positions in canvas units, colours and uv0.
struct CanvasBatch {
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<Texture> texture;
  // A mask's rectangle in canvas units (pixels, origin bottom-left, on a screen
  // canvas): nothing of the batch shows outside it.
  bool clipped = false;
  float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

// Where a root canvas stands among the others: canvases draw from the least place up and
// pointers hit them from the greatest down, so what is seen on top is what takes the tap.
// A raised canvas is over every one not raised (the last raised on top), then the higher
// sorting order is over the lower, then the canvas made later over the earlier.
struct CanvasPlace {
  std::uint64_t raised = 0;  // the raise that put it over the others; 0: not raised
  int sortingOrder = 0;
  std::uint64_t made = 0;
  auto operator<=>(const CanvasPlace&) const = default;
};

// What a canvas draws this frame, batches in drawing order. A screen canvas's
// positions are pixels (origin bottom-left) drawn over every camera; a world canvas's
// are placed by `world` and drawn by the cameras that see `layer`.
struct CanvasDraw {
  bool overlay = true;
  CanvasPlace place;
  int layer = 0;
  Mat4 world;
  std::vector<CanvasBatch> batches;
};

struct RenderList {
  const Camera* camera = nullptr;
  Mat4 view, projection;
  Color clearColor;
  CameraClear clear = CameraClear::ColorAndDepth;
  // The camera's viewport in pixels of the whole target.
  Camera::PixelRectangle viewport;
  int width = 0, height = 0;  // the whole target
  std::vector<RenderItem> items;
  std::vector<Line> lines;            // world space
  std::vector<Line> screenLines;      // normalised screen coordinates (0..1, origin bottom-left)
  std::vector<ScreenQuad> screenQuads;
  std::vector<CanvasDraw> worldCanvases;  // drawn after the scene, by their places
  std::size_t culled = 0;             // renderers dropped by the bounds test
};

class Graphics {
 public:
  explicit Graphics(Log& log);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // ---- shaders and materials ----
  // Where shaders/<name>.glsl are found.
  void SetAssets(Assets assets);
  const Assets& GetAssets() const { return assets_; }
  // The named shader, read once; nullptr (logged once) when its file is missing.
  std::shared_ptr<const Shader> FindShader(std::string_view name);
  // A new material of the named shader (with no shader when it is missing).
  std::shared_ptr<Material> CreateMaterial(std::string_view shaderName);

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }
  const std::set<std::string, std::less<>>& GlobalKeywords() const { return keywords_; }

  // ---- screen ----
  int ScreenWidth() const { return width_; }
  int ScreenHeight() const { return height_; }
  // Backends report their surface; sizes below 1 become 1.
  void SetScreenSize(int width, int height);

  // ---- one-frame draws: drawn by this frame's draw phase, then forgotten ----
  void DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& world,
                std::shared_ptr<const Material> material, int layer = 0);
  void DrawLine(Vec3 a, Vec3 b, Color color);
  void DrawScreenLine(Vec2 a, Vec2 b, Color color);
  void DrawScreenQuad(const std::array<Vec2, 4>& corners, Color color);

  // ---- interface canvases: one-frame, drawn after the cameras' scenes ----
  void DrawCanvas(CanvasDraw draw);
  // This frame's screen canvases, lowest sorting order first (drawn in that order).
  std::vector<const CanvasDraw*> OverlayCanvases() const;
  // The screen canvases of the last recorded frame, in drawing order.
  const std::vector<CanvasDraw>& RecordedOverlays() const { return recordedOverlays_; }

  // ---- render lists ----
  // Enabled cameras on active objects, lowest depth first (ties: listing order).
  std::vector<Camera*> Cameras() const;
  Camera* MainCamera() const;
  std::size_t RendererCount() const { return renderers_.size(); }
  // Fills `out` (reusing its storage) with what `camera` sees.
  void BuildRenderList(const Camera& camera, RenderList& out) const;

  // Recording keeps the lists of the last frame drawn, one per camera.
  void SetRecording(bool on) { recording_ = on; }
  bool Recording() const { return recording_; }
  const std::vector<RenderList>& RecordedFrame() const { return recorded_; }

  // ---- whether a frame needs drawing ----
  // For this frame only: something opaque covers every camera's picture (a screen over
  // the whole map), so the backend shows the picture it drew before instead of drawing
  // the scene again. The scene's objects are updated all the same.
  void CoverScene() { sceneCovered_ = true; }
  bool SceneCovered() const { return sceneCovered_; }
  // For this frame only: draw it even if nothing drawn seems to have changed.
  void RequestFrame() { frameRequested_ = true; }
  bool FrameRequested() const { return frameRequested_; }
  // Whether the picture moves by itself: a camera draws a scene not covered (animated
  // water and clouds, one-frame draws), so every frame is drawn.
  bool SceneLive() const { return !cameras_.empty() && !sceneCovered_; }
  // A digest of what this frame's screen canvases draw (meshes and textures with their
  // versions, places, clips), the screen size and whether the scene is live or covered:
  // equal digests draw equal pictures when the scene is not live.
  std::uint64_t StillFrameDigest() const;
  // The draw phase's choice: whether this frame shows something not shown yet (then it
  // is drawn, and counted) or only the picture already shown (then it is skipped, and a
  // windowed backend waits for input or the next frame's time instead of spinning).
  bool FrameNeedsDrawing(bool inputCame) const;
  void FrameDrawn() {
    ++drawnFrames_;
    lastDrawnDigest_ = StillFrameDigest();
    lastFrameSkipped_ = false;
  }
  void FrameSkipped() { lastFrameSkipped_ = true; }
  bool LastFrameSkipped() const { return lastFrameSkipped_; }
  // Frames drawn (a still screen's frames are not drawn again).
  std::uint64_t DrawnFrameCount() const { return drawnFrames_; }

  // The end of the draw phase: records the frame when asked, drops one-frame draws.
  void EndFrame();

 private:
  friend class Renderer;
  friend class Camera;
  void List(Renderer& r);
  void Unlist(Renderer& r);
  void List(Camera& c);
  void Unlist(Camera& c);

  struct OneFrameMesh {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> material;
    Mat4 world;
    int layer;
  };

  Log& log_;
  Assets assets_;
  std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders_;
  std::set<std::string, std::less<>> missingShaders_;
  std::set<std::string, std::less<>> keywords_;
  int width_ = 1280, height_ = 720;

  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::uint64_t nextSerial_ = 0;

  std::vector<OneFrameMesh> meshes_;
  std::vector<Line> lines_, screenLines_;
  std::vector<ScreenQuad> screenQuads_;
  std::vector<CanvasDraw> canvases_;

  bool sceneCovered_ = false;
  bool frameRequested_ = false;
  bool lastFrameSkipped_ = false;
  std::uint64_t drawnFrames_ = 0;
  std::uint64_t lastDrawnDigest_ = 0;
  bool recording_ = false;
  std::vector<RenderList> recorded_;
  std::vector<OneFrameMesh> recordedKeep_;
  std::vector<CanvasDraw> recordedOverlays_;  // keeps recorded one-frame meshes alive
};

}  // namespace Kelvarin::Engine
