// The chase camera: cutting into place, smooth following, framing, walls and the ground.
#include "game/vehicle/chase_camera.h"

#include <gmock/gmock.h>

#include <vector>

#include "vehicle_fixture.h"

namespace curbside::testing {
namespace {

class Chasing : public VehicleFixture {
 public:
  Chasing() {
    GameObject& rig = GameObject::create("ChaseCam");
    rig.transform().setPosition({500, 50, 500});
    camera = &rig.addComponent<ChaseCamera>();
  }
  Vector3 at() const { return camera->transform().position(); }
  // Where the framing puts the camera with nothing in the way.
  Vector3 framed(const Transform& t) const {
    Vector3 back = t.forward();
    back.y = 0;
    return t.position() - back.normalized() * camera->distance + Vector3::up() * camera->height;
  }
  void wall(Vector3 center, Vector3 size) {
    GameObject& w = GameObject::create("Wall");
    w.transform().setPosition(center);
    w.addComponent<BoxCollider>().size = size;
  }

  ChaseCamera* camera = nullptr;
};

TEST_F(Chasing, CutsIntoPlaceOnANewTargetAndWhenTheTargetIsPutSomewhere) {
  VehicleController& car = addVehicle();
  frames(1);
  EXPECT_EQ(at(), Vector3(500, 50, 500)) << "nothing to follow yet";
  VehicleKit::setChaseTarget(&car.transform());
  frames(1);
  EXPECT_LT(Vector3::distance(at(), framed(car.transform())), 0.01f) << "no swing in at the start";
  EXPECT_GT(Vector3::dot(camera->transform().forward(), car.transform().forward()), 0.8f)
      << "looking along the vehicle";

  // A restart puts the vehicle back; so does game code setting its transform.
  car.placeAt({100, 0, 100}, Quaternion::euler(0, 90, 0));
  frames(1);
  EXPECT_LT(Vector3::distance(at(), framed(car.transform())), 0.02f);
  car.transform().setPositionAndRotation({-80, 0, 30}, Quaternion::euler(0, 180, 0));
  frames(1);
  EXPECT_LT(Vector3::distance(at(), framed(car.transform())), 0.02f);
}

TEST_F(Chasing, FollowsATurnSmoothlyAndTakesANewFramingAtOnce) {
  VehicleController& car = addVehicle();
  camera->target = &car.transform();
  frames(2);
  car.transform().setRotation(Quaternion::euler(0, 90, 0));
  frames(1);
  const float lag = Vector3::distance(at(), framed(car.transform()));
  EXPECT_GT(lag, 1) << "a turn is followed, not jumped to";
  frames(10);
  EXPECT_LT(Vector3::distance(at(), framed(car.transform())), lag);
  seconds(3);
  EXPECT_LT(Vector3::distance(at(), framed(car.transform())), 0.05f);

  VehicleKit::setChaseDistance(2);
  VehicleKit::setChaseHeight(15);
  frames(1);
  EXPECT_LT(Vector3::distance(at(), framed(car.transform())), 0.02f);
  EXPECT_NEAR(at().y - car.transform().position().y, 15, 0.02f);
}

TEST_F(Chasing, StaysOnTheVehiclesSideOfAWallBehindIt) {
  wall({0, 3, -4.5f}, {20, 6, 1});  // its near face at z = -4
  VehicleController& car = addVehicle();
  camera->target = &car.transform();
  for (int i = 0; i < 120; ++i) {
    frames(1);
    ASSERT_GT(at().z, -4 + 0.3f) << "frame " << i;
  }
  EXPECT_GT(at().y, 1) << "still above the vehicle, pulled in along the view";
  // Reversing up to the wall keeps it in front.
  press(Key::s);
  seconds(4);
  EXPECT_GT(at().z, -4 + 0.3f);
  EXPECT_LT(car.transform().position().z, -1);
}

TEST_F(Chasing, NeverSinksIntoTheGround) {
  struct Case {
    float height;
    Vector3 step;  // a raised block behind the vehicle, top at step.y
  };
  for (Case c : {Case{0.05f, {}}, Case{2.7f, {0, 2.5f, 0}}}) {
    if (c.step.y > 0) wall({0, c.step.y / 2, -12}, {20, c.step.y, 16});  // from z = -20 to -4
    VehicleController& car = addVehicle();
    camera->target = &car.transform();
    camera->height = c.height;
    seconds(1);
    const bool overStep = at().z < -4;
    const float floor = (overStep ? c.step.y : 0) + camera->clearance;
    EXPECT_GE(at().y, floor - 0.01f) << "height " << c.height;
    EXPECT_LT(Vector3::distance(car.transform().position(), at()), 7) << "height " << c.height;
    engine.world().destroy(car.gameObject());
    frames(1);
  }
}

// Frames shorter than a physics step draw the vehicle between steps; the camera must follow
// that picture, or it would stand still for a frame and then jump.
TEST_F(Chasing, FollowsTheVehicleWhereItIsDrawnBetweenPhysicsSteps) {
  PhysicsWorld& physics = *engine.findSystem<PhysicsWorld>();
  physics.setInterpolation(true);
  VehicleController& car = addVehicle();
  VehicleKit::setChaseTarget(&car.transform());
  press(Key::w);
  for (int i = 0; i < 120; ++i) engine.frame(1.0 / 60);
  std::vector<float> gaps;
  for (int i = 0; i < 9; ++i) {
    engine.frame(1.0 / 180);  // three frames to a step
    Vector3 drawn;
    Quaternion turned;
    physics.drawnPose(car.transform(), drawn, turned);
    gaps.push_back(drawn.z - at().z);
  }
  EXPECT_GT(car.speed(), 3);
  for (float gap : gaps) EXPECT_NEAR(gap, gaps.front(), 0.02f) << "the camera kept to the steps";
}

TEST_F(Chasing, TheActiveCameraIsTheLastEnabledAndOutlivesDeactivation) {
  EXPECT_EQ(ChaseCamera::instance(), camera);
  GameObject& other = GameObject::create("Other");
  ChaseCamera& second = other.addComponent<ChaseCamera>();
  EXPECT_EQ(VehicleKit::chaseCamera(), &second);
  other.setActive(false);
  VehicleKit::setChaseDistance(6);
  VehicleKit::setChaseHeight(3.5f);
  EXPECT_EQ(second.height, 3.5f) << "framing set while the rig is hidden";
  engine.world().destroy(other);
  frames(1);
  EXPECT_EQ(ChaseCamera::instance(), nullptr);
  VehicleKit::setChaseHeight(1);  // nothing to set: no harm
  EXPECT_EQ(camera->height, 3);
}

}  // namespace
}  // namespace curbside::testing
