#pragma once
// Short texts floating over an object of the map, the damage numbers of a fight: each
// grows in, waits, rises and fades, and is removed once its movement is over; several on
// one object stack upwards, the one that started moving last lowest. Ages are counted in
// real time, so a slowed or paused game still clears its numbers.
#include <string>
#include <vector>

#include "ai/CombatEffects.h"
#include "engine/Animation.h"
#include "engine/Handle.h"

namespace Kelvarin::Engine {
class Engine;
namespace Ui {
class Text;
}
}  // namespace Kelvarin::Engine

namespace Kelvarin::UI {

class UIHUDText : public Anim::FloatingText {
 public:
  struct Entry {
    double time = 0;   // real time it was added
    float stay = 0;    // seconds it waits before it moves
    float offset = 0;  // its current rise
    Engine::Handle<Engine::Ui::Text> text;
    double MovementStart() const { return time + stay; }
  };

  // The rise, the opacity and the scale of a text by its age.
  Engine::Curve offsetCurve{0, 0, 3, 10};
  Engine::Curve alphaCurve{1, 1, 3, 0};
  Engine::Curve scaleCurve{0, 0, 0.25f, 0.2f};
  // Movement age after which a text goes.
  float totalDuration = 2;
  // Live texts, by the time they start to move.
  std::vector<Entry> entries;

  void Add(const std::string& text, Engine::Color color, int fontSize, float duration) override;
  void Delete(std::size_t index);
  // Removes every text and this component.
  void DestroyMySelf();

  // The smallest scale a text takes (a zero scale would lose its orientation).
  static constexpr float kMinScale = 0.001f;

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  double Now() const;
};

// The template the fights place over a hit unit or city (the combat system's
// `hudTextTemplate`).
inline constexpr const char* kHUDTextTemplate = "UI/HUDText";
void RegisterHUDText(Engine::Engine& engine);

}  // namespace Kelvarin::UI
