// Cost of one fixed physics step: 20 cubes crossing a field of 1,000 trigger boxes with hooks
// counting each crossing, against plain Bullet stepping the same bodies with no dispatch (goals:
// 1.15x without the field, 1.1x with it, as x_plain); and what cones resting on the ground cost a
// step (one 1/60 s frame), at 100, 350 and 1,000 of them, each against the same course without
// cones (goal: us_per_cone, everything a cone costs the engine's step, under 0.1 µs and the same
// at every count; plain_us_per_cone is what plain Bullet spends on one, for scale).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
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

// Engine and plain Bullet stepped by turns in one run, fastest of several rounds each: the ratio
// the goals are read from.
template <class EngineStep, class PlainStep>
double ratioInOneRun(EngineStep&& engineStep, PlainStep&& plainStep, int steps) {
  auto time = [steps](auto&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double engine = 1e9, plain = 1e9;
  for (int round = 0; round < 5; ++round) {
    engine = std::min(engine, time(engineStep));
    plain = std::min(plain, time(plainStep));
  }
  return engine / plain;
}

// The 20 cubes, with the field of 1,000 triggers or without, against plain Bullet.
void BM_StepAgainstPlainBullet(benchmark::State& state) {
  registerPhysicsTypes();
  const bool triggers = state.range(0) != 0;
  EngineScene engine(triggers);
  PlainScene plain(triggers);
  for (auto _ : state) {
    engine.turnAtTheEdges();
    engine.physics.fixedStep(kStep);
  }
  state.counters["x_plain"] = ratioInOneRun(
      [&] {
        engine.turnAtTheEdges();
        engine.physics.fixedStep(kStep);
      },
      [&] {
        plain.turnAtTheEdges();
        plain.world.stepSimulation(kStep, 2, kStep / 2);
      },
      2000);
}
BENCHMARK(BM_StepAgainstPlainBullet)->ArgName("triggers")->Arg(0)->Arg(1);

// ---- resting cones ----

// A course: the ground, ten parking bays (triggers) and `cones` cones of 3 kg in rows 2 m apart,
// one in five inside a bay, stepped until every cone has come to rest.
constexpr int kBays = 10;
constexpr int kSettleSteps = 600;
Vector3 conePosition(int k) {
  // Every fifth cone stands in a bay; the rest in rows away from them.
  if (k % 5 == 0)
    return {(k / 5 % kBays) * 20.0f + (k / 50 % 3 - 1) * 1.2f, 0.4f, (k / 150 % 3 - 1) * 1.2f};
  return {(k % 50) * 2.0f, 0.4f, 10.0f + (k / 50) * 2.0f};
}

struct ConeCourse {
  explicit ConeCourse(int cones) : physics(installPhysics(engine)) {
    GameObject& ground = GameObject::create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {400, 1, 400};
    for (int i = 0; i < kBays; ++i) {
      GameObject& bay = GameObject::create("Bay");
      bay.transform().setPosition({i * 20.0f, 1, 0});
      auto& zone = bay.addComponent<BoxCollider>();
      zone.isTrigger = true;
      zone.size = {4, 2, 4};
      auto& counter = bay.addComponent<CrossingCounter>();
      counter.enters = &enters;
      counter.exits = &exits;
    }
    for (int k = 0; k < cones; ++k) {
      GameObject& cone = GameObject::create("Cone");
      cone.transform().setPosition(conePosition(k));
      cone.addComponent<BoxCollider>().size = {0.4f, 0.8f, 0.4f};
      Rigidbody& body = cone.addComponent<Rigidbody>();
      body.mass = 3;
      bodies.push_back(&body);
    }
    for (int i = 0; i < kSettleSteps && !allAsleep(); ++i) engine.frame(kStep);
  }
  bool allAsleep() const {
    return std::all_of(bodies.begin(), bodies.end(), [](Rigidbody* b) { return b->isSleeping(); });
  }
  Engine engine;
  PhysicsWorld& physics;
  std::vector<Rigidbody*> bodies;
  std::int64_t enters = 0, exits = 0;
};

// The same course in plain Bullet (the bays are left out: plain Bullet has no trigger pass).
struct PlainConeCourse {
  explicit PlainConeCourse(int cones) {
    world.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));
    world.setForceUpdateAllAabbs(false);
    ground.setCollisionShape(&groundShape);
    ground.getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground.setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&ground);
    btVector3 inertia;
    coneShape.calculateLocalInertia(3, inertia);
    for (int k = 0; k < cones; ++k) {
      btRigidBody::btRigidBodyConstructionInfo info(3, nullptr, &coneShape, inertia);
      const Vector3 at = conePosition(k);
      info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
      auto& cone = bodies.emplace_back(std::make_unique<btRigidBody>(info));
      cone->setSleepingThresholds(0.05f, 0.05f);  // as the engine's bodies
      world.addRigidBody(cone.get());
    }
    for (int i = 0; i < kSettleSteps; ++i) step();
  }
  ~PlainConeCourse() {
    for (auto& cone : bodies) world.removeRigidBody(cone.get());
    world.removeCollisionObject(&ground);
  }
  void step() { world.stepSimulation(kStep, 2, kStep / 2); }
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btBoxShape groundShape{btVector3(200, 0.5f, 200)};
  btBoxShape coneShape{btVector3(0.2f, 0.4f, 0.2f)};
  btCollisionObject ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// Seconds a step, fastest of five rounds of `steps`.
template <class Step>
double secondsPerStep(Step&& step, int steps) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) step();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best / steps;
}

// What each resting cone adds to a step, in the engine and in plain Bullet, measured by turns in
// one run against the same course without cones.
void BM_RestingCones(benchmark::State& state) {
  registerPhysicsTypes();
  const int cones = static_cast<int>(state.range(0));
  ConeCourse course(cones), bare(0);
  PlainConeCourse plain(cones), plainBare(0);
  if (!course.allAsleep()) state.SkipWithError("the cones did not come to rest");
  const std::int64_t enters = course.enters, exits = course.exits;
  for (auto _ : state) course.physics.fixedStep(kStep);
  const int steps = 400;
  const double engineCone = (secondsPerStep([&] { course.physics.fixedStep(kStep); }, steps) -
                             secondsPerStep([&] { bare.physics.fixedStep(kStep); }, steps)) /
                            cones;
  const double plainCone = (secondsPerStep([&] { plain.step(); }, steps) -
                            secondsPerStep([&] { plainBare.step(); }, steps)) /
                           cones;
  state.counters["us_per_cone"] = engineCone * 1e6;
  state.counters["plain_us_per_cone"] = plainCone * 1e6;
  // Negative when the engine spends less on a cone than plain Bullet does.
  state.counters["engine_us_per_cone"] = (engineCone - plainCone) * 1e6;
  state.counters["asleep"] = course.allAsleep() ? 1 : 0;
  // Cones at rest in a bay stay in it: no enters or exits while measured.
  state.counters["bay_changes"] =
      static_cast<double>(course.enters - enters + course.exits - exits);
}
BENCHMARK(BM_RestingCones)->ArgName("cones")->Arg(100)->Arg(350)->Arg(1000);

}  // namespace
}  // namespace curbside
