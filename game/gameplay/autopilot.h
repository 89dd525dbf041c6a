// Autopilot: drives the level being played the way a player would, through the driving inputs
// only: it closes the objective panel, plans its own way to the goal from the course's solid
// pieces and the vehicle's size and steering, follows it, and slows or waits for anything moving
// it sees ahead. With keyboard controls it presses full keys a reaction time late, like a person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/object.h"
#include "game/gameplay/path_follower.h"
#include "game/gameplay/path_planner.h"

namespace curbside {

class CourseBuilder;
class VehicleController;
class objectivecontroler;

// Drives and parks the level being played through the same inputs a player uses.
class Autopilot : public EngineSystem {
 public:
  enum class Outcome { driving, completed, failed, timesUp };
  enum class Controls {
    analog,    // the wheel and pedals anywhere between off and full
    keyboard,  // full left, right or none; pedals on or off; 0.15 s behind
  };

  ~Autopilot() override;

  // Off clears the inputs it fed; on plans from wherever the vehicle is.
  void engage(bool on, Controls controls = Controls::analog);
  bool engaged() const { return engaged_; }
  Controls controls() const { return controls_; }
  // How the level being played has ended so far, from the flow controller's once-only flags.
  Outcome outcome() const;
  // Why the last plan failed ("" while one is being followed); names the level.
  const std::string& refusal() const { return refusal_; }
  // CPU seconds spent planning since the layer was installed, so a run can weigh driving apart
  // from thinking.
  double planningSeconds() const { return planningSeconds_; }

  void beginFrame() override;
  void fixedStep(double seconds) override;

 private:
  // The vehicle, course and panels of the level being played, found once per level.
  bool lookUp();
  bool plan(const VehicleController& vehicle);
  void drive(VehicleController& vehicle, float seconds);
  // The speed that lets the vehicle stop short of something moving on the way ahead.
  float lookOut(const VehicleController& vehicle) const;
  void feed(const DrivingInput& in);
  void stop();

  bool engaged_ = false;
  bool feeding_ = false;  // an automation input is set by us
  Controls controls_ = Controls::analog;
  Ref<VehicleController> vehicle_;
  Ref<CourseBuilder> builder_;
  std::vector<Ref<objectivecontroler>> panels_;
  std::int32_t level_ = -1;
  const LevelCourse* course_ = nullptr;
  PlannerVehicle body_;
  std::vector<ObstacleBox> slow_;
  PathFollower follower_;
  KeyboardHands hands_;
  std::string refusal_;
  bool planned_ = false;
  bool started_ = false;  // the vehicle has stood at the course's start
  float waited_ = 0;      // seconds since the level was looked up
  float stuck_ = 0;       // seconds standing while the plan wants to move
  float arrivedFor_ = 0;  // seconds at the end of the plan without the level completing
  int replans_ = 0;
  double planningSeconds_ = 0;
};

// Adds the autopilot layer, disengaged; reach it with engine.findSystem<Autopilot>().
Autopilot& installAutopilot(Engine& engine);

}  // namespace curbside
