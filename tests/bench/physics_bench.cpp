// Cost of one fixed physics step: 20 cubes crossing a field of 1,000 trigger boxes with hooks
// counting each crossing, against plain Bullet stepping the same bodies with no dispatch (goals:
// 1.15x without the field, 1.1x with it); and what cones resting on the ground cost a step, at
// 100, 350 and 1,000 of them, each against the same course without cones (goal: under 0.1 µs a
// cone, the same at every count).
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

// ---- resting cones ----

// A course: the ground, ten parking bays (triggers) and `cones` cones of 3 kg in rows 2 m apart,
// one in five inside a bay, stepped until every cone has come to rest.
constexpr int kBays = 10;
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
      // Every fifth cone stands in a bay; the rest in rows away from them.
      const Vector3 at = k % 5 == 0 ? Vector3{(k / 5 % kBays) * 20.0f + (k / 50 % 3 - 1) * 1.2f,
                                              0.4f, (k / 150 % 3 - 1) * 1.2f}
                                    : Vector3{(k % 50) * 2.0f, 0.4f, 10.0f + (k / 50) * 2.0f};
      cone.transform().setPosition(at);
      cone.addComponent<BoxCollider>().size = {0.4f, 0.8f, 0.4f};
      Rigidbody& body = cone.addComponent<Rigidbody>();
      body.mass = 3;
      bodies.push_back(&body);
    }
    for (int i = 0; i < 600 && !allAsleep(); ++i) engine.frame(kStep);
  }
  bool allAsleep() const {
    return std::all_of(bodies.begin(), bodies.end(), [](Rigidbody* b) { return b->isSleeping(); });
  }
  Engine engine;
  PhysicsWorld& physics;
  std::vector<Rigidbody*> bodies;
  std::int64_t enters = 0, exits = 0;
};

template <class Clock = std::chrono::steady_clock>
double secondsPerStep(PhysicsWorld& physics, int steps) {
  const auto start = Clock::now();
  for (int i = 0; i < steps; ++i) physics.fixedStep(kStep);
  return std::chrono::duration<double>(Clock::now() - start).count() / steps;
}

void BM_RestingCones(benchmark::State& state) {
  registerPhysicsTypes();
  const int cones = static_cast<int>(state.range(0));
  ConeCourse course(cones);
  ConeCourse bare(0);
  if (!course.allAsleep()) state.SkipWithError("the cones did not come to rest");
  const std::int64_t enters = course.enters, exits = course.exits;
  for (auto _ : state) course.physics.fixedStep(kStep);
  // The course without cones, stepped in the same run, is what each cone is weighed against.
  const int steps = static_cast<int>(std::min<std::int64_t>(state.iterations(), 20000));
  double withCones = secondsPerStep(course.physics, steps);
  double without = secondsPerStep(bare.physics, steps);
  withCones = std::min(withCones, secondsPerStep(course.physics, steps));
  without = std::min(without, secondsPerStep(bare.physics, steps));
  state.counters["us_per_cone"] = (withCones - without) / cones * 1e6;
  state.counters["us_without"] = without * 1e6;
  state.counters["asleep"] = course.allAsleep() ? 1 : 0;
  // Cones at rest in a bay stay in it: no enters or exits while measured.
  state.counters["bay_changes"] =
      static_cast<double>(course.enters - enters + course.exits - exits);
}
BENCHMARK(BM_RestingCones)->ArgName("cones")->Arg(100)->Arg(350)->Arg(1000);

// The same cones in plain Bullet: what Bullet itself spends on bodies asleep.
void BM_PlainRestingCones(benchmark::State& state) {
  const int cones = static_cast<int>(state.range(0));
  auto build = [](int count, PlainScene& scene, std::vector<std::unique_ptr<btRigidBody>>& owned,
                  btBoxShape& coneShape, btBoxShape& groundShape,
                  std::unique_ptr<btCollisionObject>& ground) {
    scene.world.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));
    ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(&groundShape);
    ground->getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground->setActivationState(ISLAND_SLEEPING);
    scene.world.addCollisionObject(ground.get());
    btVector3 inertia;
    coneShape.calculateLocalInertia(3, inertia);
    for (int k = 0; k < count; ++k) {
      btRigidBody::btRigidBodyConstructionInfo info(3, nullptr, &coneShape, inertia);
      info.m_startWorldTransform.setOrigin(
          btVector3((k % 50) * 2.0f, 0.4f, 10.0f + (k / 50) * 2.0f));
      auto& cone = owned.emplace_back(std::make_unique<btRigidBody>(info));
      cone->setSleepingThresholds(0.05f, 0.05f);
      scene.world.addRigidBody(cone.get());
    }
    for (int i = 0; i < 600; ++i) scene.world.stepSimulation(kStep, 2, kStep / 2);
  };
  btBoxShape coneShape(btVector3(0.2f, 0.4f, 0.2f)), groundShape(btVector3(200, 0.5f, 200));
  PlainScene scene(false), bare(false);
  for (auto& cube : scene.cubes) scene.world.removeRigidBody(cube.get());
  for (auto& cube : bare.cubes) bare.world.removeRigidBody(cube.get());
  scene.cubes.clear();
  bare.cubes.clear();
  std::vector<std::unique_ptr<btRigidBody>> cones1, cones0;
  std::unique_ptr<btCollisionObject> ground1, ground0;
  build(cones, scene, cones1, coneShape, groundShape, ground1);
  build(0, bare, cones0, coneShape, groundShape, ground0);
  for (auto _ : state) scene.world.stepSimulation(kStep, 2, kStep / 2);
  auto perStep = [](PlainScene& s, int steps) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) s.world.stepSimulation(kStep, 2, kStep / 2);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / steps;
  };
  const int steps = static_cast<int>(std::min<std::int64_t>(state.iterations(), 20000));
  const double withCones = std::min(perStep(scene, steps), perStep(scene, steps));
  const double without = std::min(perStep(bare, steps), perStep(bare, steps));
  state.counters["us_per_cone"] = (withCones - without) / cones * 1e6;
  state.counters["us_without"] = without * 1e6;
  int asleep = 0;
  for (auto& cone : cones1) asleep += cone->getActivationState() == ISLAND_SLEEPING;
  state.counters["asleep"] = static_cast<double>(asleep) / cones;
  for (auto& cone : cones1) scene.world.removeRigidBody(cone.get());
  scene.world.removeCollisionObject(ground1.get());
  bare.world.removeCollisionObject(ground0.get());
}
BENCHMARK(BM_PlainRestingCones)->ArgName("cones")->Arg(100)->Arg(350)->Arg(1000);

}  // namespace
}  // namespace curbside
