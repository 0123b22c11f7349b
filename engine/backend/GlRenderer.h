#pragma once

// Draws render lists with OpenGL 3.3 core on whatever context is current. Keeps GPU
// copies of meshes and textures keyed by their ids and uploads only what changed since
// it last saw them; copies unused for a while are freed. Knows no game types.
//
// Shader conventions: attributes 0 position, 1 normal, 2 colour, 3 uv0, 4 uv1, 5 uv2
// (3D), 6 the renderer's tint (white unless set); uniforms vdn_ObjectToWorld, vdn_MatrixV, vdn_MatrixP, vdn_MatrixVP; every other
// uniform takes the material property of its name. An unset colour "_Color" reads
// white, an unset "<texture>_ST" (1, 1, 0, 0), an unset sampler a white texture. The
// material's RenderState sets blending, face culling and the depth test and write.
// Each camera draws into its viewport and clears it as its clear flags say. Runs of
// small opaque or alpha-tested meshes of one material are drawn as one batch, each with
// its own tint. A shader that mentions VDN_INSTANCED is also built with that macro
// defined, reading vdn_ObjectToWorld as attribute 7 (a mat4, 7 to 10) and the tint as
// per-instance data: where the context has multi-draw, its runs are drawn instanced,
// every model of the run in one call, so a piece that moves sends only its own
// placement again. Other runs are merged on the CPU.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Graphics.h"

namespace Kelvarin::Engine {

class Log;
class Texture;

struct DrawStats {
  std::size_t drawCalls = 0;
  std::size_t meshUploads = 0;  // meshes with at least one array sent
  std::size_t textureUploads = 0;
  std::size_t triangles = 0;
  std::size_t batches = 0;  // draw calls that drew several small meshes of one material
  std::size_t batchBuilds = 0;  // of those, batches that sent something (not drawn as last frame)
  std::size_t instancedDraws = 0;  // draw calls that drew instances
  std::size_t instances = 0;       // pieces those draws placed
  std::size_t instanceBytes = 0;   // per-piece placements and tints sent
  std::size_t batchVertexBytes = 0;  // vertices and indices sent for batches (merged or instanced)
  // Arrays sent, by MeshChannel.
  std::size_t channelUploads[static_cast<int>(MeshChannel::Count)] = {};
  // With fragment counting on: the fragments of the cameras' meshes that passed the depth
  // test, by shader name. A solid shader without discard runs for just these, so they
  // are what its per-fragment work costs.
  std::map<std::string, std::uint64_t, std::less<>> fragments;
};

// How runs of small solid meshes of one material are drawn together.
enum class PieceBatching {
  Instanced,  // one draw for all meshes of the run (merged where the context has no multi-draw)
  PerMesh,    // one instanced draw per mesh, as a context without multi-draw does
  Merged,     // placed in world space on the CPU and drawn as one mesh
};

class GlRenderer {
 public:
  explicit GlRenderer(Log& log);
  ~GlRenderer();  // with its context current
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Clears to `clear` (and the depth buffer) over the whole target.
  void Clear(Color clear, int width, int height);
  // Draws one camera's list into the bound framebuffer, after clearing it.
  void Draw(const RenderList& list, const std::set<std::string, std::less<>>& globalKeywords);
  // Draws a canvas's batches in order with alpha blending; `vp` takes canvas positions
  // (after the canvas's world matrix) to clip space. World canvases test depth without
  // writing it, screen ones draw over everything.
  void DrawCanvas(const CanvasDraw& canvas, const Mat4& vp, bool depthTest);
  // Pixels (origin bottom-left) to clip space over a target of this size.
  static Mat4 PixelProjection(int width, int height);
  // Frees copies unused for the last few frames; once per frame.
  void EndFrame();
  const DrawStats& Stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  // Instanced by default; the other ways are kept to compare them (benchmarks).
  void SetBatching(PieceBatching b) { batching_ = b; }
  PieceBatching Batching() const { return batching_; }
  // Counts DrawStats::fragments; each draw then waits for its count (tests and benches).
  void SetCountFragments(bool on) { countFragments_ = on; }
  // Whether the context draws many meshes' instances in one call (OpenGL 4.3).
  bool MultiDraw() const { return multiDraw_; }

  // The scene's picture kept for frames in which something opaque covers it: KeepScene
  // copies the bound framebuffer's colour as drawn so far, ShowKeptScene puts that copy
  // back (and clears depth) instead of drawing the scene again.
  void KeepScene(int width, int height);
  bool HasKeptScene(int width, int height) const { return kept_ && keptWidth_ == width && keptHeight_ == height; }
  void ShowKeptScene(int width, int height);
  void DropKeptScene() { kept_ = false; }

  // The bound framebuffer's pixels, RGBA, bottom row first.
  std::vector<std::uint8_t> ReadPixels(int width, int height) const;

  // GPU-side records, defined in the .cpp.
  struct GpuMesh;
  struct GpuTexture;
  struct GpuBatch;
  struct GpuInstances;
  struct Program;
  // One mesh of a batch as placed: a batch whose parts are all as before is drawn again
  // from what was sent before.
  struct BatchPart {
    std::uint64_t mesh = 0, version = 0;
    float world[16] = {};
    Color tint;
    bool operator==(const BatchPart&) const;
  };

 private:

  GpuMesh* Upload(const Mesh& mesh);
  GpuTexture* Upload(const Texture& texture);
  Program* ProgramFor(const Material& material, const std::set<std::string, std::less<>>& global,
                      bool instanced = false);
  static bool Instanceable(const Material& material);
  void ApplyMaterial(Program& p, const Material& m);
  void ApplyState(const RenderState& state);
  // Small solid meshes at most this large are drawn together with others of their
  // material, placed in world space on the CPU: one draw call instead of one each.
  static constexpr std::size_t kBatchVertices = 1024;
  // Instanced meshes are sent once, whatever their size: larger ones go along too.
  static constexpr std::size_t kInstanceVertices = 16384;
  static bool Batchable(const RenderItem& item, std::size_t maxVertices);
  static bool SameChannels(const Mesh& a, const Mesh& b);
  void DrawBatch(Program& program, const std::vector<RenderItem>& items, std::size_t begin, std::size_t end);
  void DrawInstanced(const RenderList& list, const std::set<std::string, std::less<>>& global,
                     const std::vector<RenderItem>& items, std::size_t begin, std::size_t end);
  void Fill(GpuBatch& batch, const std::vector<RenderItem>& items, std::size_t begin, std::size_t end);
  void DrawLines(const std::vector<Line>& lines, const Mat4& vp, bool depthTest);
  void DrawScreenQuads(const std::vector<ScreenQuad>& quads);

  Log& log_;
  std::uint64_t frame_ = 0;
  DrawStats stats_;
  bool countFragments_ = false;
  unsigned fragmentQuery_ = 0;
  std::unordered_map<std::uint64_t, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<std::uint64_t, std::unique_ptr<GpuTexture>> textures_;
  std::map<std::string, std::unique_ptr<Program>> programs_;  // shader id + keywords
  std::unique_ptr<Program> lineProgram_;
  std::unique_ptr<Program> uiProgram_;
  int uiTextureLocation_ = -1;
  unsigned lineVao_ = 0, lineVbo_ = 0;
  unsigned whiteTexture_ = 0, whiteArray_ = 0;
  unsigned keptFbo_ = 0, keptColor_ = 0;
  int keptWidth_ = 0, keptHeight_ = 0;
  bool kept_ = false;
  std::vector<std::unique_ptr<GpuBatch>> batches_;
  PieceBatching batching_ = PieceBatching::Instanced;
  bool multiDraw_ = false;
  // Instanced runs by material, channels and which run of the material in the frame.
  std::map<std::tuple<std::uint64_t, unsigned, int>, std::unique_ptr<GpuInstances>> instanced_;
  std::map<std::pair<std::uint64_t, unsigned>, int> runsThisFrame_;
  std::vector<BatchPart> batchParts_;
  std::vector<Vec3> batchPositions_, batchNormals_, batchUv2_;
  std::vector<Color> batchColors_, batchTints_;
  std::vector<Vec2> batchUv0_, batchUv1_;
  std::vector<std::uint32_t> batchIndices_;
};

}  // namespace Kelvarin::Engine
