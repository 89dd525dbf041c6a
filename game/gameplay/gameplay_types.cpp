// Registration of the gameplay components for scene files.
#include "game/gameplay/gameplay_types.h"

#include "engine/scene/statics_registry.h"
#include "engine/scene/type_registry.h"
#include "game/gameplay/course_builder.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/goal_zones.h"
#include "game/gameplay/hazard_zones.h"
#include "game/gameplay/hud_feedback.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_text.h"
#include "game/gameplay/level_timer.h"
#include "game/gameplay/moving_props.h"
#include "game/gameplay/parking_aids.h"
#include "game/gameplay/pickups_and_hurdles.h"
#include "game/gameplay/presentation.h"
#include "game/gameplay/scenery.h"
#include "game/gameplay/spawners.h"

namespace curbside {

// Makes the gameplay components known to the type registry under the names that scene files use,
// leaving moving props, spawners and presentation to their own functions. It also publishes three
// static values through lambdas that read the variable when they are called, so a reader gets the
// current value and not the one at registration. resetGameplayStatics writes the shared state back
// to its starting values, two of the published statics among it.
void registerGameplayTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.add<GameManager>("GameManager");
  r.add<TimeManager>("TimeManager");
  r.add<myscore>("myscore");
  r.add<park>("park");
  r.add<colider>("colider");
  r.add<completetwo>("completetwo");
  r.add<ParkingAids>("ParkingAids");
  r.add<hit2>("hit2");
  r.add<stopanimation>("stopanimation");
  r.add<CarHandler>("CarHandler");
  r.add<picups>("picups");
  r.add<onsinghm>("onsinghm");
  r.add<planeslide>("planeslide");
  r.add<PlayerPositionManager>("PlayerPositionManager");
  r.add<showlvlno>("showlvlno");
  r.add<objectivecontroler>("objectivecontroler");
  r.add<texttyper>("texttyper");
  r.add<LevelText>("LevelText");
  r.add<CourseBuilder>("CourseBuilder");
  r.add<CountdownWarning>("CountdownWarning");
  r.add<HealthBarPulse>("HealthBarPulse");
  r.add<TokenCounter>("TokenCounter");
  registerMovingPropTypes();
  registerSpawnerTypes();
  registerPresentationTypes();

  // The index counts from zero, so the first level reads 0 here while its caption says 1.
  StaticsRegistry::add("PlayerPositionManager.currentLevel",
                       [] { return nlohmann::json(PlayerPositionManager::currentLevel); });
  StaticsRegistry::add("TimeManager.isTimerPaused",
                       [] { return nlohmann::json(TimeManager::isTimerPaused); });
  StaticsRegistry::add("TimeManager.maxTime", [] { return nlohmann::json(TimeManager::maxTime); });
}

// currentLevel is left as it is, so the chosen level outlives a reset. park::complete uses
// instance without a test, so a controller must be set again before that runs.
void resetGameplayStatics() {
  GameManager::instance = nullptr;
  // The countdown stays held until objectivecontroler::hideObjective clears this flag.
  TimeManager::isTimerPaused = true;
  TimeManager::maxTime = 120;
  Scenery::farDetail = true;
}

}  // namespace curbside
