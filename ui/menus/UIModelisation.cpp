/*
 * Makes icon pictures by placing models in the scene one at a time and saving a screenshot of
 * each. The Generate methods turn the game's rules into a list of shots (model, turn, file name)
 * and hand it to one routine, which works through it over many frames and counts the results in
 * written and failed.
 */
#include "ui/menus/UIModelisation.h"

#include <ctime>
#include <system_error>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "model/rules/GameData.h"

namespace Kelvarin::UI {

std::vector<UIModelisation::Shot> UIModelisation::UnitShots(const Game::GameData& rules) {
  std::vector<Shot> out;
  for (const Game::UnitType& type : rules.unitTypes) out.push_back({type.modelFile, 135, type.name + ".png"});
  return out;
}

std::vector<UIModelisation::Shot> UIModelisation::CityShots(const Game::GameData& rules) {
  std::vector<Shot> out;
  // One shot per era and city size, named by both: an era "Bronze" with size 3 gives
  // "Bronze_3.png".
  for (const Game::Era& era : rules.eras)
    for (const Game::CitySize& stage : era.citySizes)
      out.push_back({stage.modelFile, 0, era.name + "_" + std::to_string(stage.size) + ".png"});
  return out;
}

std::vector<UIModelisation::Shot> UIModelisation::ResourceShots(const Game::GameData& rules, const std::string& stamp) {
  std::vector<Shot> out;
  // Resources without a model are left out here, since a shot whose model cannot be made ends the
  // whole run.
  for (const Game::ResourceType& r : rules.resourceTypes)
    if (!r.modelFile.empty()) out.push_back({r.modelFile, 45, r.name + "_" + stamp + ".png"});
  return out;
}

std::string UIModelisation::LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp has 15 characters, such as "20300102-030405", and fits with its terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

const Game::GameData* UIModelisation::Rules() const {
  // Rules set on this object go before the shared ones; with neither the result is null and the
  // Generate methods do nothing.
  return gameData ? gameData : Game::GameData::instance.get();
}

void UIModelisation::GenerateUnitIcons() {
  if (const Game::GameData* rules = Rules()) StartRoutine(PlaceAndTakeScreenshots(UnitShots(*rules)), "UnitIcons");
}

void UIModelisation::GenerateCityIcons() {
  if (const Game::GameData* rules = Rules()) StartRoutine(PlaceAndTakeScreenshots(CityShots(*rules)), "CityIcons");
}

void UIModelisation::GenerateResourceIcons() {
  // The stamp is taken once, so all files of one run share it.
  if (const Game::GameData* rules = Rules())
    StartRoutine(PlaceAndTakeScreenshots(ResourceShots(*rules, LocalStamp())), "ResourceIcons");
}

// The list is taken by value because the routine outlives the call that starts it.
Engine::Routine UIModelisation::PlaceAndTakeScreenshots(std::vector<Shot> shots) {
  Engine::Engine& engine = GetEngine();
  co_await Engine::EndOfFrame{};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const Shot& shot : shots) {
    Engine::ObjectHandle model =
        engine.Instantiate(shot.model, {0, 0, 0}, Engine::Quat::AxisAngle(Engine::Vec3::Up(), shot.turnDegrees));
    // A model that could not be made counts as failed and ends the run; the remaining shots are
    // not taken.
    if (!model) {
      ++failed;
      co_return;
    }
    // Two frames for the model to be drawn.
    co_await Engine::EndOfFrame{};
    co_await Engine::EndOfFrame{};
    if (engine.GetBackend().SaveScreenshot(folder / shot.file))
      ++written;
    else
      engine.GetLog().Warning("icons: could not write " + (folder / shot.file).string());
    co_await Engine::EndOfFrame{};
    // Asked for again through the handle, as the object may have gone during the frames waited.
    if (Engine::Object* o = model.Get()) {
      // Out of the picture now, gone at the end of the frame.
      o->SetActive(false);
      o->Destroy();
    }
    // Lets the removed model leave the picture before the next one is placed at the same spot.
    co_await Engine::EndOfFrame{};
    co_await Engine::EndOfFrame{};
  }
}

}  // namespace Kelvarin::UI
