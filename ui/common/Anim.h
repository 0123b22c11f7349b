#pragma once

// Small scripts that animate one object each without touching the game: a numbered
// texture sequence played on a material, a flip-book over a texture sheet, a list of
// sprites cycled on an image (the loading spinners), a back-and-forth move or scaling
// of an interface element (the pulsing leader icon), a tilt between two angles, a
// constant spin and a turn toward another object. Times are the engine's frame time.
//
// A speed of 0 or less plays nothing (it would divide by zero); an empty sprite list
// shows nothing.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::Engine {
class Material;
class Renderer;
class Texture;
}  // namespace Kelvarin::Engine

namespace Kelvarin::Anim {

// Frames "<sequencePath>0000", "<sequencePath>0001" ... up to maxFrame, `speed` a second;
// `buffer` frames are loaded ahead of the one shown. A slow frame rate skips frames to
// hold the speed.
class ImageSequence : public Engine::Component {
 public:
  std::string sequencePath;
  int maxFrame = 0;
  float speed = 0;
  int buffer = 0;
  bool isPlaying = false;
  // Where the frames come from (the engine's textures by default; tests count loads).
  std::function<std::shared_ptr<Engine::Texture>(const std::string& path)> loadTexture;

  // The existing frames from `startFrame` to min(endFrame, maxFrame), up to the first
  // missing one.
  std::vector<std::shared_ptr<Engine::Texture>> LoadTextures(int startFrame, int endFrame);
  Engine::Routine Play();
  Engine::Routine LoadNextTextures();
  // The frame name of a number: at least four digits.
  static std::string FrameName(const std::string& path, int frame);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  std::shared_ptr<Engine::Material> material_;
  std::deque<std::shared_ptr<Engine::Texture>> textures_;
  int textureIndex_ = 0;
};

// A flip-book over Columns x Rows cells, read from the top-left cell row by row.
class SpriteSheet : public Engine::Component {
 public:
  int Columns = 5;
  int Rows = 5;
  float FramesPerSecond = 10;
  bool RunOnce = true;
  // One pass; 0 when the speed is 0 or less.
  float RunTimeInSeconds() const;
  Engine::Material* MaterialCopy() const { return materialCopy_.get(); }

 protected:
  void OnStart() override;
  void OnEnable() override;

 private:
  Engine::Routine Tiling();
  std::shared_ptr<Engine::Material> materialCopy_;
  bool started_ = false;
};

// Cycles its sprites on `image` (else on `spriteRenderer`), `framePerSecond` a second.
class SpriteAnimator : public Engine::Component {
 public:
  std::vector<Engine::Ui::Sprite> sprites;
  // A 3D sprite: its own material's main texture.
  Engine::Handle<Engine::Renderer> spriteRenderer;
  Engine::Handle<Engine::Ui::Image> image;
  float framePerSecond = 20;

  // Nothing when already running.
  void Anim();
  // The cycle ends at its next step, leaving the last sprite shown.
  void Stop() { isRunning_ = false; }
  bool IsRunning() const { return isRunning_; }
  int Index() const { return index_; }
  // Cycles started so far that are still stepping (one at most).
  int CyclesStepping() const { return stepping_; }

 protected:
  void OnStart() override { maxIndex_ = static_cast<int>(sprites.size()) - 1; }
  void OnDisable() override { isRunning_ = false; }

 private:
  Engine::Routine Cycle(std::uint64_t run);
  void ShowCurrent();
  int index_ = 0;
  int maxIndex_ = -1;
  bool isRunning_ = false;
  // A cycle stopped and then started again before it saw the stop ends at once: only the
  // newest one steps.
  std::uint64_t run_ = 0;
  int stepping_ = 0;
};

// Moves and/or scales its element toward `translatePower` / `scalePower` and back,
// `speed` half-cycles a second, until stopped (then back to where it started).
class SimpleAnimUI : public Engine::Component {
 public:
  enum class AnimTypeEnum { Translate = 0, Scale = 1, TranslateAndScale = 2 };
  AnimTypeEnum animType = AnimTypeEnum::Translate;
  float speed = 1;
  Engine::Vec3 translatePower{};
  Engine::Vec3 scalePower{1, 1, 1};

  void Animate();
  void Stop() { isAnimating_ = false; }
  bool IsAnimating() const { return isAnimating_; }

 private:
  Engine::Routine Run(std::uint64_t run);
  Engine::Vec3 startPosition_{}, startScale_{1, 1, 1};
  bool isAnimating_ = false;
  int direction_ = 1;
  std::uint64_t run_ = 0;
};

// Tilts its object to 60 degrees about x (up) or 90 (down), `speed` degrees a second.
class WireframeProjectorAnimator : public Engine::Component {
 public:
  float speed = 30;
  void MoveUp() { MoveTo({60, 0, 0}); }
  void MoveDown() { MoveTo({90, 0, 0}); }
  bool IsMoving() const { return isMoving_; }
  Engine::Vec3 TargetRotation() const { return targetRotation_; }

 private:
  void MoveTo(Engine::Vec3 target);
  Engine::Routine Move();
  bool isMoving_ = false;
  Engine::Vec3 targetRotation_{};
};

// Spins its object about `axis` (its own space), `speed` degrees a second.
class Rotate : public Engine::Component {
 public:
  float speed = 0;
  Engine::Vec3 axis{0, 1, 0};

 protected:
  void OnUpdate() override;
};

// Keeps its object's forward axis on `target`.
class LookAtObject : public Engine::Component {
 public:
  Engine::ObjectHandle target;

 protected:
  void OnUpdate() override;
};

}  // namespace Kelvarin::Anim
