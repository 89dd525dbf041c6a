// A fresh engine with input and physics, scripted input and small scenes built in code.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/control/control_types.h"
#include "game/register_game_types.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside::testing {

class ControlFixture {
 public:
  // A fresh scene of a fresh run; false for a later scene of the same run, which keeps the
  // process-wide values the last one left.
  explicit ControlFixture(bool freshRun = true) {
    if (freshRun) resetGameStatics();
    registerControlTypes();
    installInput(engine);
    installPhysics(engine);
    input = engine.findSystem<Input>()->scripted();
  }

  void frames(int count) { engine.runFrames(count); }
  // Pushes the key down this frame and up the next one.
  void tap(Key key) { input->keyDown(key).nextFrame().keyUp(key); }

  GameObject* find(const std::string& name) { return engine.world().find(name); }

  Engine engine;
  ScriptedInputSource* input = nullptr;
};

inline void expectNear(Vector3 actual, Vector3 expected, const std::string& what,
                       float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace curbside::testing
