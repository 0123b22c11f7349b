#pragma once
// CPU particles on the engine's clock (scaled time): emitted for a duration (or looping),
// each living its lifetime, moved by its speed and gravity, growing or shrinking toward
// the end. With a material set, a mesh of camera-facing quads is rebuilt on the system's
// object in the late phase; headless, the particles are only simulated.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace Kelvarin::Engine {

class Material;
class Mesh;

struct ParticleSettings {
  float duration = 1;  // seconds of emission
  bool loop = false;
  float startLifetime = 1;
  float startSize = 1;
  float endSize = 1;  // as a factor of the start size
  float startSpeed = 1;
  Color startColor = Color::White();
  float endAlpha = 0;     // as a factor of the start colour's alpha
  float rate = 10;        // particles per second while emitting
  int burst = 0;          // particles emitted at once when played
  Vec3 gravity{0, 0, 0};  // world units per second squared
  float spread = 1;       // 0: straight along the object's up; 1: any upward direction
  int maxParticles = 500;
};

class ParticleSystem : public Component {
 public:
  ParticleSettings settings;
  // Drawn with this material when set (the mesh's vertex colours carry each particle's).
  std::shared_ptr<Material> material;

  void Play();
  // Stops emitting; with `clear` the living particles go too.
  void Stop(bool clear = false);
  // Emitting, or particles still alive.
  bool IsPlaying() const { return emitting_ || !particles_.empty(); }
  bool IsEmitting() const { return emitting_; }
  float StartSize() const { return settings.startSize; }
  void SetStartSize(float size) { settings.startSize = size; }
  std::size_t ParticleCount() const { return particles_.size(); }
  // World positions, for tests and effects that follow a particle.
  std::vector<Vec3> Positions() const;
  const std::shared_ptr<Mesh>& DrawnMesh() const { return mesh_; }

 protected:
  void OnUpdate() override;
  // The quads are built for the drawn frame only.
  void OnBeforeDraw() override;

 private:
  struct Particle {
    Vec3 position, velocity;
    float age = 0, lifetime = 1, size = 1;
  };
  void Emit(int count);
  float Next();  // in [0, 1); a stream of its own, never the game's

  std::vector<Particle> particles_;
  bool emitting_ = false;
  double elapsed_ = 0;
  double owed_ = 0;  // fractional particles carried to the next frame
  std::uint32_t state_ = 0x9e3779b9u;
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace Kelvarin::Engine
