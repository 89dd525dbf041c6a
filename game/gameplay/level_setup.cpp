// Level setup: keeping the level's content, placing the vehicle, the caption and the objective.
#include "game/gameplay/level_setup.h"

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "game/gameplay/level_timer.h"
#include "game/services/analytics.h"
#include "game/vehicle/vehicle_controller.h"

namespace curbside {

// Prepares the scene for the level in currentLevel and holds play back until the objective is
// dismissed. PlayerPositionManager first keeps that level's content and removes the rest, then
// places the vehicle after a short delay. The caption and the analytics event use the same index
// plus one. objectivecontroler types the objective with the controls hidden, and its hideObjective
// operation gives the player the vehicle and starts the clock.
void PlayerPositionManager::start() {
  showHideLevelItems(currentLevel);
  invoke("playerPosition", kPlacementDelay);
}

void PlayerPositionManager::showHideLevelItems(int num) {
  for (std::size_t i = 0; i < levelItems.size(); ++i) {
    GameObject* content = levelItems[i].get();
    if (!content) continue;
    // The position in the list is the level index: 2 keeps levelItems[2] and destroys the others,
    // which cannot be shown again without loading the scene anew. An index outside the list keeps
    // none.
    if (static_cast<int>(i) == num)
      content->setActive(true);
    else
      Engine::current().world().destroy(*content);
  }
}

void PlayerPositionManager::playerPosition() {
  setPlayerPosition(currentLevel);
  // Switched off only after the vehicle has been given its new pose.
  if (blockOut) blockOut->setActive(false);
}

void PlayerPositionManager::setPlayerPosition(int num) {
  for (std::size_t i = 0; i < playerPositions.size(); ++i) {
    GameObject* marker = playerPositions[i].get();
    if (!marker) continue;
    // Other levels' markers are only deactivated, not destroyed, so a later call with another
    // number can still read their pose.
    if (static_cast<int>(i) != num) {
      marker->setActive(false);
      continue;
    }
    // The vehicle has to be the holder's first child. Without one nothing is moved, but the loop
    // goes on to deactivate the remaining markers.
    if (!playerHolder || playerHolder->transform().childCount() == 0) continue;
    Transform& vehicle = playerHolder->transform().child(0);
    Vector3 position = marker->transform().position();
    Quaternion rotation = marker->transform().rotation();
    // The controller also settles its wheels and the chase camera at the new pose.
    if (auto* controller = vehicle.gameObject().getComponent<VehicleController>()) {
      // Preferred over writing the transform, which would move the body alone.
      controller->placeAt(position, rotation);
    } else {
      vehicle.setPosition(position);
      vehicle.setRotation(rotation);
    }
  }
}

void PlayerPositionManager::reflect(TypeInfo<PlayerPositionManager>& t) {
  t.field("playerPositions", &PlayerPositionManager::playerPositions)
      .field("levelItems", &PlayerPositionManager::levelItems)
      .field("playerHolder", &PlayerPositionManager::playerHolder)
      .field("blockOut", &PlayerPositionManager::blockOut);
  t.operation("playerPosition", &PlayerPositionManager::playerPosition)
      .operation("showHideLevelItems", &PlayerPositionManager::showHideLevelItems)
      .operation("setPlayerPosition", &PlayerPositionManager::setPlayerPosition);
}

void showlvlno::start() {
  // Index 0 reads "Level # 1".
  if (levelno) levelno->text = "Level # " + std::to_string(PlayerPositionManager::currentLevel + 1);
  AnalyticsInit::AnalyticsLevelStart("VelmoorLev_Start ", PlayerPositionManager::currentLevel + 1);
}

void showlvlno::reflect(TypeInfo<showlvlno>& t) {
  t.field("levelno", &showlvlno::levelno);
}

void objectivecontroler::start() {
  if (ctrlcnvs) ctrlcnvs->setActive(false);
  if (objpenal) objpenal->setActive(true);
  startRoutine(typeObjective());
}

Routine objectivecontroler::typeObjective() {
  // A copy: the scene may change the field while the routine is typing.
  const std::string objective = objectiveText;
  for (char letter : objective) {
    if (Textcontainer) Textcontainer->text += letter;
    co_await WaitSeconds(kSecondsPerCharacter);
    if (Textcontainer) Log::info(Textcontainer->text);
  }
}

// Undoes what start set up, then releases the vehicle and the clock; until it is called the
// countdown flag stays as it was.
void objectivecontroler::hideObjective() {
  if (objpenal) objpenal->setActive(false);
  if (ctrlcnvs) ctrlcnvs->setActive(true);
  // The vehicle starts disabled, so look past the enabled flag; only live objects count.
  for (VehicleController* controller :
       Engine::current().world().findObjectsOfType<VehicleController>(true)) {
    if (!controller->gameObject().activeInHierarchy()) continue;
    controller->enableControl();
    // Only the first active vehicle found is given control.
    break;
  }
  // Both are needed: the scale lets scaled time run, while the flag releases the countdown and
  // with it the ticks of CountdownWarning.
  GameClock::setTimeScale(1);
  TimeManager::isTimerPaused = false;
}

void objectivecontroler::reflect(TypeInfo<objectivecontroler>& t) {
  t.field("Textcontainer", &objectivecontroler::Textcontainer)
      .field("objectiveText", &objectivecontroler::objectiveText)
      .field("objpenal", &objectivecontroler::objpenal)
      .field("ctrlcnvs", &objectivecontroler::ctrlcnvs);
  t.operation("hideObjective", &objectivecontroler::hideObjective);
}

}  // namespace curbside
