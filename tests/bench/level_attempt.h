// An attempt at the busiest of the levels with the countdown held, driven in laps up
// the start lane, for the benchmarks that time whole game frames.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runtime.h"
#include "engine/scene/engine.h"
#include "game/gameplay/course_builder.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_table.h"
#include "game/gameplay/level_timer.h"
#include "game/register_game_types.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside::bench {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kLapFrames = 300;

// Whether a piece moves or sends moving things on: each costs every frame what a still one
// costs once, so it counts twice.
inline bool moves(PieceKind kind) {
  switch (kind) {
    case PieceKind::traffic:
    case PieceKind::walker:
    case PieceKind::crossing:
    case PieceKind::ring:
    case PieceKind::gate_turn:
    case PieceKind::gate_slide:
      return true;
    default:
      return false;
  }
}

// Of all the levels, the one with the most pieces, moving ones counted twice; counted from one.
inline int busiestLevel(Engine& engine) {
  std::string why;
  LevelTable* table = engine.assets().find<LevelTable>("courses", &why);
  if (!table) return 1;
  auto weight = [](const LevelCourse& course) {
    return course.pieces.size() + static_cast<std::size_t>(std::count_if(
                                      course.pieces.begin(), course.pieces.end(),
                                      [](const CoursePiece& p) { return moves(p.kind); }));
  };
  std::int32_t best = 0;
  std::size_t most = 0;
  for (std::int32_t i = 0; static_cast<std::size_t>(i) < table->size(); ++i)
    if (const LevelCourse* course = table->course(i); course && weight(*course) > most) {
      best = i;
      most = weight(*course);
    }
  return best + 1;
}

// An attempt at the busiest level with the countdown held, so no frame ends it.
class Attempt {
 public:
  // `name`: of the scratch data folder, one per benchmark program.
  explicit Attempt(const std::string& name) {
    registerAllTypes();
    resetGameStatics();
    dataDir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dataDir_);
    engine_ = std::make_unique<Engine>(EngineOptions{CURBSIDE_CONTENT_DIR, dataDir_, true});
    installGameLayers(*engine_, true);
    level_ = busiestLevel(*engine_);
    startAtLevel(*engine_, level_);
    for (int i = 0; i < 30; ++i) engine_->frame(kFrame);
    for (objectivecontroler* panel : engine_->world().findObjectsOfType<objectivecontroler>())
      panel->hideObjective();
    TimeManager::isTimerPaused = true;
    car_ = VehicleKit::findVehicleController();
    start_ = car_->transform().position();
    startRotation_ = car_->transform().rotation();
    DrivingInput input;
    input.throttle = 0.6f;
    input.steer = 0.1f;
    DrivingInputs::setAutomation(input);
    engine_->frame(kFrame);  // the controller takes the inputs it keeps applying
  }
  ~Attempt() {
    DrivingInputs::setAutomation(std::nullopt);
    engine_.reset();
    std::filesystem::remove_all(dataDir_);
  }
  // Drives up the start lane and is put back on the start marker every few seconds, so the
  // measured frames move the same bodies the same way however many there are.
  void drive(std::int64_t frame) {
    if (frame % kLapFrames == 0) car_->placeAt(start_, startRotation_);
  }
  Engine& engine() { return *engine_; }
  VehicleController& car() { return *car_; }
  int level() const { return level_; }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<Engine> engine_;
  int level_ = 1;
  VehicleController* car_ = nullptr;
  Vector3 start_;
  Quaternion startRotation_;
};

}  // namespace curbside::bench
