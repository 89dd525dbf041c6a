// Level setup: the process-wide level index, keeping the level's content and placing the
// vehicle on its start marker, the level caption and the objective panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/routines.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"
#include "game/progress/level_in_play.h"

namespace curbside {

// Keeps the current level's content and puts the vehicle on its start marker.
class PlayerPositionManager : public Behaviour {
 public:
  // The level being played (zero-based); its storage sits with the progress.
  static inline std::int32_t& currentLevel = LevelInPlay::index;
  static constexpr float kPlacementDelay = 0.2f;

  std::vector<Ref<GameObject>> playerPositions;  // start marker per level index
  std::vector<Ref<GameObject>> levelItems;       // content root per level index
  Ref<GameObject> playerHolder;                  // its first child is the vehicle
  Ref<GameObject> blockOut;                      // covers the view until the vehicle is placed

  void start() override;
  // Keeps level `num`'s content and destroys every other level's.
  void showHideLevelItems(int num);
  void playerPosition();
  // Moves the vehicle onto marker `num` and deactivates the other markers.
  void setPlayerPosition(int num);

  static void reflect(TypeInfo<PlayerPositionManager>& t);
};

// The level caption; also reports the level start.
class showlvlno : public Behaviour {
 public:
  Ref<Text> levelno;

  void start() override;
  static void reflect(TypeInfo<showlvlno>& t);
};

// The objective panel: typed out at the start, and closing it hands the vehicle to the player.
class objectivecontroler : public Behaviour {
 public:
  static constexpr double kSecondsPerCharacter = 0.09;

  Ref<Text> Textcontainer;
  std::string objectiveText;
  Ref<GameObject> objpenal;
  Ref<GameObject> ctrlcnvs;

  void start() override;
  void hideObjective();

  static void reflect(TypeInfo<objectivecontroler>& t);

 private:
  Routine typeObjective();
};

}  // namespace curbside
