// Colliders follow every way a transform above them changes: each setter, a re-parent, and
// transforms that go away after a change, between two steps.
#include <functional>

#include "physics_fixture.h"

namespace curbside::testing {
namespace {

class Watching : public PhysicsFixture {};

// Runs an action after the frame's step, in the late hooks, once.
class AfterStep : public Behaviour {
 public:
  std::function<void()> action;
  void lateUpdate() override {
    if (auto run = std::exchange(action, nullptr)) run();
  }
};

// The collider a ray straight down through `at` meets first, and the height it meets it at.
const Collider* below(const PhysicsWorld& world, Vector3 at, float* height = nullptr) {
  RaycastHit hit;
  if (!world.solidLineCast(at + Vector3{0, 50, 0}, at - Vector3{0, 50, 0}, hit)) return nullptr;
  if (height) *height = hit.point.y;
  return hit.collider;
}

TEST_F(Watching, EveryKindOfWriteHighUpADeepChainMovesTheCollidersBelow) {
  // A static post and a kinematic cart nine levels below the object written, deeper than any
  // course: each write must place both anew at the next step, and nothing stay where they were.
  using Write = std::function<void(Transform & top, Transform & elsewhere)>;
  const Quaternion turn = Quaternion::euler({0, 90, 0});
  const std::vector<std::pair<const char*, Write>> writes = {
      {"setLocalPosition",
       [](Transform& t, Transform&) {
         t.setLocalPosition({0, 0, 10});
       }},
      {"setLocalRotation", [&](Transform& t, Transform&) { t.setLocalRotation(turn); }},
      {"setLocalEulerAngles",
       [](Transform& t, Transform&) {
         t.setLocalEulerAngles({0, 90, 0});
       }},
      {"setLocalScale",
       [](Transform& t, Transform&) {
         t.setLocalScale({2, 2, 2});
       }},
      {"setPosition",
       [](Transform& t, Transform&) {
         t.setPosition({0, 0, 10});
       }},
      {"setRotation", [&](Transform& t, Transform&) { t.setRotation(turn); }},
      {"setEulerAngles",
       [](Transform& t, Transform&) {
         t.setEulerAngles({0, 90, 0});
       }},
      {"setPositionAndRotation",
       [&](Transform& t, Transform&) {
         t.setPositionAndRotation({0, 0, 10}, turn);
       }},
      {"translate",
       [](Transform& t, Transform&) {
         t.translate({0, 0, 10});
       }},
      {"translate in world axes",
       [](Transform& t, Transform&) {
         t.translate({0, 0, 10}, Space::world);
       }},
      {"rotate",
       [](Transform& t, Transform&) {
         t.rotate({0, 90, 0});
       }},
      {"rotate in world axes",
       [](Transform& t, Transform&) {
         t.rotate({0, 90, 0}, Space::world);
       }},
      {"rotate about an axis", [](Transform& t, Transform&) { t.rotate(Vector3::up(), 90); }},
      {"rotateAround",
       [](Transform& t, Transform&) {
         t.rotateAround({0, 0, 0}, Vector3::up(), 90);
       }},
      {"lookAt",
       [](Transform& t, Transform&) {
         t.lookAt(Vector3{1, 0, 0});
       }},
      {"setParent", [](Transform& t, Transform& elsewhere) { t.setParent(&elsewhere, false); }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    Engine local;
    PhysicsWorld& world = installPhysics(local);
    GameObject& top = object("Top", {0, 0, 0});
    Transform* parent = &top.transform();
    for (int level = 0; level < 8; ++level)
      parent = &object("Level" + std::to_string(level), {0, 0, 0}, parent).transform();
    GameObject& post = object("Post", {3, 0, 0}, parent);
    box(post, Vector3::one());
    GameObject& cart = object("Cart", {-3, 0, 0}, parent);
    box(cart, Vector3::one());
    cart.addComponent<Rigidbody>().isKinematic = true;
    GameObject& elsewhere = object("Elsewhere", {20, 0, -4});
    steps(2);
    const Vector3 postWas = post.transform().position(), cartWas = cart.transform().position();
    ASSERT_EQ(below(world, postWas), post.getComponent<BoxCollider>());
    write(top.transform(), elsewhere.transform());
    steps(1);
    for (GameObject* o : {&post, &cart}) {
      const Vector3 at = o->transform().position();
      ASSERT_GT((at - (o == &post ? postWas : cartWas)).magnitude(), 2) << "a real move";
      float height = 0;
      const Collider* hit = below(world, at, &height);
      ASSERT_NE(hit, nullptr) << o->name;
      EXPECT_EQ(&hit->gameObject(), o);
      EXPECT_NEAR(height, at.y + 0.5f * o->transform().lossyScale().y, 1e-3f) << o->name;
      EXPECT_EQ(below(world, o == &post ? postWas : cartWas), nullptr) << o->name << " left";
    }
  }
}

TEST_F(Watching, AChangedTransformThatGoesLeavesTheCollidersItHeld) {
  // Written after the step and destroyed in the same frame: the next step must neither read it
  // nor miss the post re-parented away from it, which moved with the write.
  GameObject& holder = object("Holder", {0, 0, 0});
  GameObject& post = object("Post", {3, 0, 0}, &holder.transform());
  box(post, Vector3::one());
  GameObject& zone = object("Zone", {-3, 0, 0}, &holder.transform());
  box(zone, Vector3::one());
  GameObject& still = object("Still", {0, 0, 8});
  box(still, Vector3::one());
  steps(2);
  auto& late = still.addComponent<AfterStep>();
  late.action = [&] {
    holder.transform().setLocalPosition({0, 0, -10});
    post.transform().setParent(nullptr, true);
    engine.world().destroy(holder);
  };
  steps(1);
  ASSERT_EQ(engine.world().find("Holder"), nullptr);
  ASSERT_EQ(physics.colliderCount(), 2u) << "the zone went with its holder";
  steps(2);
  EXPECT_EQ(below(physics, {3, 0, -10}), post.getComponent<BoxCollider>());
  EXPECT_EQ(below(physics, {3, 0, 0}), nullptr);
  EXPECT_EQ(below(physics, {0, 0, 8}), still.getComponent<BoxCollider>());
  still.transform().setLocalPosition({0, 0, 12});
  steps(1);
  EXPECT_EQ(below(physics, {0, 0, 12}), still.getComponent<BoxCollider>()) << "still watched";
}

TEST_F(Watching, ABodyBelowAMovingBodyFollowsItsWriteBacks) {
  // However the one came to hang below the other, each step the moving body writes its pose
  // back, the kinematic one below it is met where its transform now is.
  enum class Setup { childFirst, parentFirst, reparented };
  for (Setup setup : {Setup::childFirst, Setup::parentFirst, Setup::reparented}) {
    SCOPED_TRACE(static_cast<int>(setup));
    Engine local;
    PhysicsWorld& world = installPhysics(local);
    GameObject& carrier = object("Carrier", {0, 0, 0});
    box(carrier, Vector3::one());
    GameObject& rider =
        object("Rider", {0, 0, 5}, setup == Setup::reparented ? nullptr : &carrier.transform());
    box(rider, Vector3::one());
    auto carry = [&] { mover(carrier, {6, 0, 0}); };
    auto ride = [&] { rider.addComponent<Rigidbody>().isKinematic = true; };
    if (setup == Setup::parentFirst) {
      carry();
      steps(1);
      ride();
    } else {
      ride();
      steps(1);
      carry();
    }
    steps(2);
    if (setup == Setup::reparented) rider.transform().setParent(&carrier.transform(), true);
    steps(10);
    const Vector3 at = rider.transform().position();
    EXPECT_GT(at.x, 0.9f) << "carried along";
    float height = 0;
    EXPECT_EQ(below(world, at, &height), rider.getComponent<BoxCollider>());
    EXPECT_NEAR(height, 0.5f, 1e-3f);
    EXPECT_EQ(below(world, {at.x - 0.9f, 0, 5}), nullptr) << "not left behind";
  }
}

}  // namespace
}  // namespace curbside::testing
