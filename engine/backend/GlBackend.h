#pragma once

// What the windowed and the off-screen backends share: drawing every camera's render
// list with the GL renderer, and reading the finished frame back (screenshots).

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Backend.h"
#include "engine/backend/GlRenderer.h"

namespace Kelvarin::Engine {

class GlBackend : public Backend {
 public:
  ~GlBackend() override;

  void Draw(Engine& engine) override;
  bool Draws() const override { return true; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Draw calls and uploads of the last frame: none for a frame that was not drawn (it
  // showed the picture already shown).
  const DrawStats& LastFrameStats() const { return lastStats_; }
  // How runs of small meshes of one material are drawn: instanced unless set otherwise
  // (the other ways are kept to compare them).
  void SetBatching(PieceBatching b) {
    batching_ = b;
    if (renderer_) renderer_->SetBatching(b);
  }
  // Counts, from the next frame, the fragments each shader drew (LastFrameStats().fragments).
  void SetCountFragments(bool on) {
    countFragments_ = on;
    if (renderer_) renderer_->SetCountFragments(on);
  }
  // Whether one call draws the instances of many meshes here.
  bool MultiDraw() const { return renderer_ && renderer_->MultiDraw(); }
  // The last frame drawn, RGBA, bottom row first (Width() × Height()).
  std::vector<std::uint8_t> ReadFrame();
  // Writes the last frame as PNG, atomically; false on failure.
  bool SaveScreenshot(const std::filesystem::path& path) override;

 protected:
  explicit GlBackend(Log& log) : log_(log) {}
  // Makes the context current and binds the surface drawn to.
  virtual void MakeCurrent() = 0;
  virtual void Present() {}
  // At the start of each frame: it has drawn nothing yet.
  void ForgetLastStats() { lastStats_ = {}; }
  // After the context exists and is current.
  void StartRenderer();
  void StopRenderer();  // with the context current, before it goes

  Log& log_;
  int width_ = 1, height_ = 1;

 private:
  std::unique_ptr<GlRenderer> renderer_;
  DrawStats lastStats_;
  PieceBatching batching_ = PieceBatching::Instanced;
  bool countFragments_ = false;
  bool drewFrame_ = false;
};

}  // namespace Kelvarin::Engine
