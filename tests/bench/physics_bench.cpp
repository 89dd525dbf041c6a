// Cost of one fixed physics step: 20 cubes crossing a field of 1,000 trigger boxes with hooks
// counting each crossing, against plain Bullet stepping the same bodies with no dispatch.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"

namespace curbside {
namespace {

constexpr int kColumns = 40, kRows = 25;  // trigger boxes every 2 m
constexpr int kCubes = 20;
constexpr float kSpeed = 2.0f;
constexpr float kTurnAt = kColumns * 2.0f;  // the cubes run back and forth across the field
constexpr double kStep = 1.0 / 60.0;

// On a shared machine the fastest repetition is the steadiest figure to compare.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

class CrossingCounter : public Behaviour {
 public:
  std::int64_t* enters = nullptr;
  std::int64_t* exits = nullptr;
  void onTriggerEnter(Collider&) override { ++*enters; }
  void onTriggerExit(Collider&) override { ++*exits; }
};

struct EngineScene {
  explicit EngineScene(bool withTriggers) : physics(installPhysics(engine)) {
    if (withTriggers) {
      for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j < kRows; ++j) {
          GameObject& zone = GameObject::create("Zone");
          zone.transform().setPosition({i * 2.0f, 0, j * 2.0f});
          zone.addComponent<BoxCollider>().isTrigger = true;
          auto& counter = zone.addComponent<CrossingCounter>();
          counter.enters = &enters;
          counter.exits = &exits;
        }
      }
    }
    for (int k = 0; k < kCubes; ++k) {
      GameObject& cube = GameObject::create("Cube");
      cube.transform().setPosition({-2.0f, 0, k * 2.0f});
      cube.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
      Rigidbody& body = cube.addComponent<Rigidbody>();
      body.useGravity = false;
      body.setVelocity({kSpeed, 0, 0});
      cubes.push_back(&body);
    }
    engine.frame(kStep);  // builds everything and starts the components
  }
  void turnAtTheEdges() {
    float x = cubes.front()->transform().position().x;
    float vx = cubes.front()->velocity().x;
    if ((x > kTurnAt && vx > 0) || (x < -2.0f && vx < 0))
      for (Rigidbody* body : cubes) body->setVelocity({-vx, 0, 0});
  }
  Engine engine;
  PhysicsWorld& physics;
  std::vector<Rigidbody*> cubes;
  std::int64_t enters = 0, exits = 0;
};

struct PlainScene {
  explicit PlainScene(bool withTriggers) {
    world.setGravity(btVector3(0, 0, 0));
    world.setForceUpdateAllAabbs(false);
    if (withTriggers) {
      for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j < kRows; ++j) {
          auto& zone = zones.emplace_back(std::make_unique<btCollisionObject>());
          zone->setCollisionShape(&zoneShape);
          zone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
          zone->getWorldTransform().setOrigin(btVector3(i * 2.0f, 0, j * 2.0f));
          zone->setActivationState(ISLAND_SLEEPING);
          world.addCollisionObject(zone.get());
        }
      }
    }
    btVector3 inertia;
    cubeShape.calculateLocalInertia(1, inertia);
    for (int k = 0; k < kCubes; ++k) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &cubeShape, inertia);
      info.m_startWorldTransform.setOrigin(btVector3(-2.0f, 0, k * 2.0f));
      auto& cube = cubes.emplace_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(cube.get());
      cube->setGravity(btVector3(0, 0, 0));
      cube->setLinearVelocity(btVector3(kSpeed, 0, 0));
    }
    world.stepSimulation(kStep, 2, kStep / 2);
  }
  ~PlainScene() {
    for (auto& cube : cubes) world.removeRigidBody(cube.get());
    for (auto& zone : zones) world.removeCollisionObject(zone.get());
  }
  void turnAtTheEdges() {
    float x = cubes.front()->getWorldTransform().getOrigin().x();
    float vx = cubes.front()->getLinearVelocity().x();
    if ((x > kTurnAt && vx > 0) || (x < -2.0f && vx < 0))
      for (auto& cube : cubes) cube->setLinearVelocity(btVector3(-vx, 0, 0));
  }
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btBoxShape zoneShape{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape cubeShape{btVector3(0.25f, 0.25f, 0.25f)};
  std::vector<std::unique_ptr<btCollisionObject>> zones;
  std::vector<std::unique_ptr<btRigidBody>> cubes;
};

void BM_PlainBulletStep(benchmark::State& state) {
  PlainScene scene(state.range(0) != 0);
  for (auto _ : state) {
    scene.turnAtTheEdges();
    scene.world.stepSimulation(kStep, 2, kStep / 2);
  }
}
BENCHMARK(BM_PlainBulletStep)
    ->ArgName("triggers")
    ->Arg(1)
    ->Arg(0)
    ->ComputeStatistics("min", fastest);

void BM_PhysicsWorldStep(benchmark::State& state) {
  registerPhysicsTypes();
  EngineScene scene(state.range(0) != 0);
  const std::int64_t enters = scene.enters, exits = scene.exits;
  for (auto _ : state) {
    scene.turnAtTheEdges();
    scene.physics.fixedStep(kStep);
  }
  const double steps = static_cast<double>(state.iterations());
  state.counters["enters/s"] = static_cast<double>(scene.enters - enters) / steps * 60;
  state.counters["exits/s"] = static_cast<double>(scene.exits - exits) / steps * 60;
}
BENCHMARK(BM_PhysicsWorldStep)
    ->ArgName("triggers")
    ->Arg(1)
    ->Arg(0)
    ->ComputeStatistics("min", fastest);

// The whole frame around the step, for scale: the frame loop's own walks add to it.
void BM_EngineFrameWithField(benchmark::State& state) {
  EngineScene scene(true);
  for (auto _ : state) {
    scene.turnAtTheEdges();
    scene.engine.frame(kStep);
  }
}
BENCHMARK(BM_EngineFrameWithField)->ComputeStatistics("min", fastest);

// The check every step makes of 1,000 unmoved static zones and 20 bodies, without the step.
void BM_SyncUnmovedZones(benchmark::State& state) {
  registerPhysicsTypes();
  EngineScene scene(true);
  for (auto _ : state) scene.physics.syncTransforms();
}
BENCHMARK(BM_SyncUnmovedZones)->ComputeStatistics("min", fastest);

}  // namespace
}  // namespace curbside
