// Frame time accounting and the fixed-step accumulator.
#include "engine/scene/game_clock.h"

#include <algorithm>

#include "engine/core/engine_error.h"

namespace curbside {
namespace {
Clock* activeClock = nullptr;
}

int Clock::beginFrame(double unscaledSeconds) {
  unscaledSeconds = std::clamp(unscaledSeconds, 0.0, kMaxFrameTime);
  ++frameCount_;
  unscaledDeltaTime_ = unscaledSeconds;
  deltaTime_ = unscaledSeconds * timeScale_;
  unscaledTime_ += unscaledDeltaTime_;
  time_ += deltaTime_;
  accumulator_ += deltaTime_;
  // A tiny tolerance keeps 1/60 s frames from drifting into skipped or doubled steps.
  int steps = 0;
  while (accumulator_ + 1e-9 >= kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
    accumulator_ -= kFixedDeltaTime;
    ++steps;
  }
  // Past the cap the backlog is dropped rather than carried into a spiral of catching up.
  if (steps == kMaxFixedStepsPerFrame) accumulator_ = std::min(accumulator_, kFixedDeltaTime);
  if (accumulator_ < 0) accumulator_ = 0;
  return steps;
}

GameClock::Binding::Binding(Clock& clock) : previous_(activeClock) {
  activeClock = &clock;
}
GameClock::Binding::~Binding() {
  activeClock = previous_;
}

Clock& GameClock::active() {
  if (!activeClock) throw EngineError("GameClock used with no running engine");
  return *activeClock;
}

float GameClock::deltaTime() {
  return active().deltaTime();
}
float GameClock::unscaledDeltaTime() {
  return active().unscaledDeltaTime();
}
float GameClock::fixedDeltaTime() {
  return active().fixedDeltaTime();
}
float GameClock::timeScale() {
  return active().timeScale();
}
void GameClock::setTimeScale(float scale) {
  active().setTimeScale(scale);
}
float GameClock::time() {
  return static_cast<float>(active().time());
}
float GameClock::unscaledTime() {
  return static_cast<float>(active().unscaledTime());
}
std::int64_t GameClock::frameCount() {
  return active().frameCount();
}

}  // namespace curbside
