/*
 * Draws a frame by passing each camera's render list to the GL renderer, then the screen canvases,
 * then presenting. While the scene is covered, the picture kept from an earlier covered frame
 * replaces the camera passes. StartRenderer has to come before Draw or ReadFrame has any effect.
 */
#include "engine/backend/GlBackend.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Texture.h"

namespace Kelvarin::Engine {

GlBackend::~GlBackend() = default;

void GlBackend::StartRenderer() {
  renderer_ = std::make_unique<GlRenderer>(log_);
  // Settings chosen before the renderer existed are stored in this object and handed over now.
  renderer_->SetBatching(batching_);
  renderer_->SetCountFragments(countFragments_);
}
void GlBackend::StopRenderer() { renderer_.reset(); }

void GlBackend::Draw(Engine& engine) {
  if (!renderer_) return;
  MakeCurrent();
  Graphics& g = engine.GetGraphics();
  renderer_->ResetStats();
  std::vector<Camera*> cameras = g.Cameras();
  if (cameras.empty()) {
    renderer_->Clear(kDefaultBackground, width_, height_);
  } else if (g.SceneCovered() && renderer_->HasKeptScene(width_, height_)) {
    // Covered, the scene cannot have changed to the eye: its last picture stands in.
    renderer_->ShowKeptScene(width_, height_);
  } else {
    // One list reused across frames keeps its storage.
    thread_local RenderList list;
    for (Camera* c : cameras) {
      g.BuildRenderList(*c, list);
      // The renderer resets its viewport to this size after the camera, so the overlay canvases
      // get the whole target.
      list.width = width_;
      list.height = height_;
      renderer_->Draw(list, g.GlobalKeywords());
    }
    // Kept before the overlays are drawn, so the stored picture holds the scene alone.
    if (g.SceneCovered())
      renderer_->KeepScene(width_, height_);
    else
      renderer_->DropKeptScene();
  }
  // Screen canvases cover every camera's picture.
  Mat4 pixels = GlRenderer::PixelProjection(width_, height_);
  for (const CanvasDraw* c : g.OverlayCanvases()) renderer_->DrawCanvas(*c, pixels, false);
  renderer_->EndFrame();
  lastStats_ = renderer_->Stats();
  drewFrame_ = true;
  Present();
}

std::vector<std::uint8_t> GlBackend::ReadFrame() {
  if (!renderer_ || !drewFrame_) return {};
  MakeCurrent();
  return renderer_->ReadPixels(width_, height_);
}

bool GlBackend::SaveScreenshot(const std::filesystem::path& path) {
  std::vector<std::uint8_t> pixels = ReadFrame();
  if (pixels.empty()) return false;
  return WritePng(path, pixels, width_, height_);
}

}  // namespace Kelvarin::Engine
