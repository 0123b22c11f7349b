#pragma once
// A developer's aid for making icons: it photographs the models the rules catalogue
// names, one at a time at the world's origin, into a folder of PNG files — every unit
// type, every city stage of every era, every map resource that has a model. The scene
// that carries it provides the camera and the light; the game never starts it, the
// developers' command `vdn modelise FOLDER` does.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace Kelvarin::Game {
class GameData;
}

namespace Kelvarin::UI {

class UIModelisation : public Engine::Component {
 public:
  // One model to photograph: its template, its turn about the vertical axis, the file.
  struct Shot {
    std::string model;
    float turnDegrees = 0;
    std::string file;
  };

  // Where the pictures go (made when the first one is written).
  std::filesystem::path folder = "ScreenShots";
  // The catalogue photographed; the installed one when unset.
  const Game::GameData* gameData = nullptr;
  // Pictures written and models that could not be placed, over every pass so far.
  int written = 0, failed = 0;

  void GenerateUnitIcons();
  void GenerateCityIcons();
  void GenerateResourceIcons();

  // The passes' lists: units turned 135 degrees and named after the type; cities
  // unturned, "<era>_<stage size>"; resources turned 45 degrees, "<name>_<stamp>",
  // skipping those with no model.
  static std::vector<Shot> UnitShots(const Game::GameData& rules);
  static std::vector<Shot> CityShots(const Game::GameData& rules);
  static std::vector<Shot> ResourceShots(const Game::GameData& rules, const std::string& stamp);
  // The local time as "yyyyMMdd-HHmmss".
  static std::string LocalStamp();

 private:
  const Game::GameData* Rules() const;
  // A model that cannot be placed ends the pass.
  Engine::Routine PlaceAndTakeScreenshots(std::vector<Shot> shots);
};

}  // namespace Kelvarin::UI
