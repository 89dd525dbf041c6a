// Frame and physics time. Clock is the engine's own; GameClock is the static face the game uses.
#pragma once

#include <cstdint>

namespace curbside {

class Clock {
 public:
  static constexpr double kFixedDeltaTime = 1.0 / 60.0;
  static constexpr double kMaxFrameTime = 1.0 / 3.0;
  static constexpr int kMaxFixedStepsPerFrame = 8;

  // Starts a frame of the given real duration (capped); returns the fixed steps it owes.
  int beginFrame(double unscaledSeconds);
  void beginFixedStep() {
    inFixedStep_ = true;
    fixedTime_ += kFixedDeltaTime;
  }
  void endFixedStep() { inFixedStep_ = false; }

  float timeScale() const { return timeScale_; }
  // Negative scales are refused: time never runs backwards.
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0.0f : scale; }

  // Inside a fixed step, deltaTime is the fixed step, as physics code expects.
  float deltaTime() const {
    return inFixedStep_ ? static_cast<float>(kFixedDeltaTime) : static_cast<float>(deltaTime_);
  }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaTime_); }
  float fixedDeltaTime() const { return static_cast<float>(kFixedDeltaTime); }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double unscaledTime() const { return unscaledTime_; }
  std::int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }
  // Scaled time left over after this frame's fixed steps, towards the next one (0..1 step).
  double fixedStepRemainder() const { return accumulator_; }

 private:
  float timeScale_ = 1.0f;
  double deltaTime_ = 0, unscaledDeltaTime_ = 0;
  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
  double accumulator_ = 0;
  std::int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

class GameClock {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static float time();
  static float unscaledTime();
  static std::int64_t frameCount();

  // The engine binds its clock while it lives; bindings nest so a test's engine restores the last.
  class Binding {
   public:
    explicit Binding(Clock& clock);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    Clock* previous_;
  };
  static Clock& active();
};

}  // namespace curbside
