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
// its own tint.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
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
  std::size_t batchBuilds = 0;  // of those, batches placed and sent anew (not as last frame)
  // Arrays sent, by MeshChannel.
  std::size_t channelUploads[static_cast<int>(MeshChannel::Count)] = {};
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
  Program* ProgramFor(const Material& material, const std::set<std::string, std::less<>>& global);
  void ApplyMaterial(Program& p, const Material& m);
  void ApplyState(const RenderState& state);
  // Small solid meshes at most this large are drawn together with others of their
  // material, placed in world space on the CPU: one draw call instead of one each.
  static constexpr std::size_t kBatchVertices = 1024;
  static bool Batchable(const RenderItem& item);
  static bool SameChannels(const Mesh& a, const Mesh& b);
  void DrawBatch(Program& program, const std::vector<RenderItem>& items, std::size_t begin, std::size_t end);
  void Fill(GpuBatch& batch, const std::vector<RenderItem>& items, std::size_t begin, std::size_t end);
  void DrawLines(const std::vector<Line>& lines, const Mat4& vp, bool depthTest);
  void DrawScreenQuads(const std::vector<ScreenQuad>& quads);

  Log& log_;
  std::uint64_t frame_ = 0;
  DrawStats stats_;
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
  std::vector<BatchPart> batchParts_;
  std::vector<Vec3> batchPositions_, batchNormals_, batchUv2_;
  std::vector<Color> batchColors_, batchTints_;
  std::vector<Vec2> batchUv0_, batchUv1_;
  std::vector<std::uint32_t> batchIndices_;
};

}  // namespace Kelvarin::Engine
