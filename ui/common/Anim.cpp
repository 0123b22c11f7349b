/*
 * Plays the animations as engine routines that wait between steps, or as plain per-frame updates
 * for the spin and the look-at. ImageSequence runs two routines over one queue: the loader fills
 * it and the player empties it. SpriteAnimator and SimpleAnimUI stop through a flag that their
 * routine reads at its next step, and a run number tells an old routine that a newer one has taken
 * over. Starting again while the flag is still set does nothing.
 */
#include "ui/common/Anim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Turn.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::Anim {

namespace {
float FrameTime(const Engine::Component& c) { return static_cast<float>(c.GetEngine().Time().deltaTime); }
}  // namespace

// ---- ImageSequence ----

std::string ImageSequence::FrameName(const std::string& path, int frame) {
  // Sixteen bytes hold any int with its sign and end mark. Frame 7 becomes "0007", and 12345 keeps
  // all five digits.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", frame);
  return path + digits;
}

void ImageSequence::OnCreate() {
  if (Engine::Renderer* r = GetObject().GetComponent<Engine::MeshRenderer>()) material_ = r->SharedMaterial();
  // By default one second of frames is kept ahead: a speed of 24 gives a buffer of 24.
  if (buffer == 0 && speed > 0) buffer = static_cast<int>(speed);
}

void ImageSequence::OnStart() {
  // Repeated for a speed that was set after OnCreate ran.
  if (buffer == 0 && speed > 0) buffer = static_cast<int>(speed);
  // Without a speed there is no frame time: nothing plays.
  if (!(speed > 0)) {
    isPlaying = false;
    return;
  }
  isPlaying = true;
  // textureIndex_ is the last frame asked for. A buffer of 24 loads frames 0 to 23 here, and the
  // loader goes on from 24.
  textureIndex_ = buffer - 1;
  for (auto& t : LoadTextures(0, buffer - 1)) textures_.push_back(std::move(t));
  StartRoutine(Play(), "ImageSequence.Play");
  StartRoutine(LoadNextTextures(), "ImageSequence.Load");
}

std::vector<std::shared_ptr<Engine::Texture>> ImageSequence::LoadTextures(int startFrame, int endFrame) {
  std::vector<std::shared_ptr<Engine::Texture>> out;
  for (int i = std::max(startFrame, 0); i <= std::min(endFrame, maxFrame); ++i) {
    const std::string name = FrameName(sequencePath, i);
    std::shared_ptr<Engine::Texture> t =
        loadTexture ? loadTexture(name) : Engine::LoadTexture(GetEngine().GetGraphics().GetAssets(), name);
    // Stops at the first gap, so the frames returned always follow one another.
    if (!t) break;
    out.push_back(std::move(t));
  }
  return out;
}

Engine::Routine ImageSequence::Play() {
  co_await Engine::EndOfFrame();
  const float timePerFrame = 1.0f / speed;
  float accumulated = 0;
  std::shared_ptr<Engine::Texture> current;
  if (!textures_.empty()) {
    current = textures_.front();
    textures_.pop_front();
  }
  while (current) {
    if (!material_)
      if (Engine::Renderer* r = GetObject().GetComponent<Engine::MeshRenderer>()) material_ = r->SharedMaterial();
    if (material_) material_->SetMainTexture(current);
    co_await Engine::EndOfFrame();
    accumulated += FrameTime(*this);
    // Drops as many frames as the time passed covers and carries the rest over. At speed 10, a
    // frame of 0.25 s moves on two textures and leaves 0.05 s.
    while (accumulated >= timePerFrame && current) {
      accumulated -= timePerFrame;
      if (textures_.empty()) {
        // An empty queue ends the play, so the loader has to stay ahead of it. The last texture
        // stays on the material.
        current = nullptr;
      } else {
        current = textures_.front();
        textures_.pop_front();
      }
    }
  }
  isPlaying = false;
}

Engine::Routine ImageSequence::LoadNextTextures() {
  co_await Engine::NextFrame();
  for (;;) {
    const int missing = buffer - static_cast<int>(textures_.size());
    if (missing > 0) {
      std::vector<std::shared_ptr<Engine::Texture>> more = LoadTextures(textureIndex_ + 1, textureIndex_ + missing);
      if (more.empty()) co_return;
      // Advances by the whole request even if maxFrame cut it short. The next request then starts
      // beyond maxFrame, returns nothing and ends the loader.
      textureIndex_ += missing;
      for (auto& t : more) textures_.push_back(std::move(t));
    }
    co_await Engine::NextFrame();
  }
}

// ---- SpriteSheet ----

float SpriteSheet::RunTimeInSeconds() const {
  if (!(FramesPerSecond > 0)) return 0;
  // The default 5 x 5 cells at 10 a second take 2.5 seconds.
  return static_cast<float>(Columns * Rows) / FramesPerSecond;
}

void SpriteSheet::OnStart() {
  if (Engine::Renderer* r = GetObject().GetComponent<Engine::MeshRenderer>())
    if (std::shared_ptr<Engine::Material> shared = r->SharedMaterial()) {
      // The scale and the offset are changed on a copy, or every object sharing the material would
      // flip along.
      materialCopy_ = std::make_shared<Engine::Material>(*shared);
      r->SetSharedMaterial(materialCopy_);
    }
  if (materialCopy_ && Columns > 0 && Rows > 0)
    materialCopy_->SetTextureScale("_MainTex", {1.0f / static_cast<float>(Columns), 1.0f / static_cast<float>(Rows)});
  started_ = true;
  StartRoutine(Tiling(), "SpriteSheet.Tiling");
}

void SpriteSheet::OnEnable() {
  // The first enable comes before the start, which begins the first pass itself.
  if (started_) StartRoutine(Tiling(), "SpriteSheet.Tiling");
}

Engine::Routine SpriteSheet::Tiling() {
  if (!(FramesPerSecond > 0) || Columns <= 0 || Rows <= 0) co_return;
  do {
    // Texture offsets grow upward, so the top row has the largest: with 5 rows the pass starts at
    // 0.8 and ends at 0.
    for (int row = Rows - 1; row >= 0; --row)
      for (int column = 0; column < Columns; ++column) {
        if (materialCopy_)
          materialCopy_->SetTextureOffset("_MainTex", {static_cast<float>(column) / static_cast<float>(Columns),
                                                       static_cast<float>(row) / static_cast<float>(Rows)});
        co_await Engine::Seconds(1.0 / FramesPerSecond);
      }
  } while (!RunOnce);
}

// ---- SpriteAnimator ----

void SpriteAnimator::Anim() {
  if (isRunning_) return;
  isRunning_ = true;
  // Taken again at each start, since the sprites may have been changed after OnStart.
  maxIndex_ = static_cast<int>(sprites.size()) - 1;
  StartRoutine(Cycle(++run_), "SpriteAnimator.Anim");
}

void SpriteAnimator::ShowCurrent() {
  // The last test covers a list that was made shorter while a cycle runs on the old maxIndex_.
  if (index_ < 0 || index_ > maxIndex_ || index_ >= static_cast<int>(sprites.size())) return;
  const Engine::Ui::Sprite& s = sprites[static_cast<std::size_t>(index_)];
  if (Engine::Ui::Image* i = image.Get())
    i->SetSprite(s);
  else if (Engine::Renderer* r = spriteRenderer.Get())
    if (Engine::Material* m = r->OwnMaterial()) m->SetMainTexture(s.texture);
}

Engine::Routine SpriteAnimator::Cycle(std::uint64_t run) {
  ++stepping_;
  // Lowers the count on every way out, including when the engine destroys the routine while it
  // waits.
  struct Leave {
    int& n;
    ~Leave() { --n; }
  } leave{stepping_};
  index_ = 0;
  // Nothing to show, or no frame time: the cycle would index nothing or wait for ever.
  if (maxIndex_ < 0 || !(framePerSecond > 0)) {
    isRunning_ = false;
    co_return;
  }
  for (;;) {
    if (!isRunning_ || run != run_) co_return;
    ShowCurrent();
    co_await Engine::Seconds(1.0 / framePerSecond);
    // Checked before index_ is touched, because after the wait it may belong to a newer cycle.
    if (run != run_) co_return;
    index_ = index_ >= maxIndex_ ? 0 : index_ + 1;
  }
}

// ---- SimpleAnimUI ----

void SimpleAnimUI::Animate() {
  if (isAnimating_) return;
  isAnimating_ = true;
  direction_ = 1;
  // The place and the scale to come back to: both ends of the movement are measured from here, and
  // a stop restores them.
  startPosition_ = GetTransform().LocalPosition();
  startScale_ = GetTransform().LocalScale();
  StartRoutine(Run(++run_), "SimpleAnimUI");
}

Engine::Routine SimpleAnimUI::Run(std::uint64_t run) {
  co_await Engine::EndOfFrame();
  float t = 0;
  for (;;) {
    // A stop and a new start before this routine saw the stop: the new one carries on.
    if (run != run_) co_return;
    Engine::Transform& tr = GetTransform();
    // An interface element is drawn at its new scale once its canvas knows.
    const auto rescaled = [this] {
      if (const Engine::Ui::RectTransform* r = Engine::Ui::RectOf(GetObject())) Engine::Ui::TurnChanged(*r);
    };
    // Stop only clears the flag; the element returns to its start here, at the routine's next
    // step.
    if (!isAnimating_) {
      tr.SetLocalScale(startScale_);
      tr.SetLocalPosition(startPosition_);
      rescaled();
      co_return;
    }
    // t is the share of the current half-cycle. At speed 2 a frame of 0.1 s adds 0.2, so one way
    // takes half a second.
    t += FrameTime(*this) * speed;
    if (t < 1) {
      const bool move = animType != AnimTypeEnum::Scale;
      const bool scale = animType != AnimTypeEnum::Translate;
      if (direction_ == 1) {
        if (move) tr.SetLocalPosition(Engine::Lerp(startPosition_, translatePower, t));
        if (scale) tr.SetLocalScale(Engine::Lerp(startScale_, scalePower, t));
      } else {
        if (move) tr.SetLocalPosition(Engine::Lerp(translatePower, startPosition_, t));
        if (scale) tr.SetLocalScale(Engine::Lerp(scalePower, startScale_, t));
      }
      if (scale) rescaled();
    } else {
      // 1 leads away from the start and 0 leads back. The frame that turns round moves nothing,
      // and the time beyond 1 is dropped.
      direction_ = direction_ == 1 ? 0 : 1;
      t = 0;
    }
    co_await Engine::EndOfFrame();
  }
}

// ---- WireframeProjectorAnimator ----

void WireframeProjectorAnimator::MoveTo(Engine::Vec3 target) {
  // A move under way reads the target afresh each frame, so a new target bends its path and needs
  // no second routine.
  targetRotation_ = target;
  if (isMoving_) return;
  isMoving_ = true;
  StartRoutine(Move(), "WireframeProjector");
}

Engine::Routine WireframeProjectorAnimator::Move() {
  co_await Engine::EndOfFrame();
  // Read once and then tracked here, because angles read back from a rotation can come out as a
  // different triple for the same tilt, above all near 90 degrees about x.
  Engine::Vec3 angles = GetTransform().EulerAngles();
  for (;;) {
    const Engine::Vec3 to = targetRotation_ - angles;
    const float left = to.Length();
    if (left <= 1e-4f) {
      isMoving_ = false;
      co_return;
    }
    const float step = FrameTime(*this) * speed;
    // The last step lands on the target instead of overshooting it. With 30 degrees left and a
    // step of 3, a tenth of the way is covered.
    angles = step >= left ? targetRotation_ : angles + to * (step / left);
    GetTransform().SetEulerAngles(angles);
    co_await Engine::EndOfFrame();
  }
}

// ---- Rotate, LookAtObject ----

void Rotate::OnUpdate() { GetTransform().Rotate(axis, FrameTime(*this) * speed); }

void LookAtObject::OnUpdate() {
  if (Engine::Object* t = target.Get()) GetTransform().LookAt(t->GetTransform().Position());
}

}  // namespace Kelvarin::Anim
