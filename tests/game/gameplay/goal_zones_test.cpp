// The parking zone, the timed parking spot and the completion hook.
#include "game/gameplay/goal_zones.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/store/pref_store.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

using testing::ZoneFixture;

// A parking zone at the origin facing +z, with its success props.
class ParkingFixture : public ZoneFixture {
 public:
  // The base class has already launched the scene and created the vehicle, so the zone can be
  // built at once. It reaches 3 units to each side, which keeps every distance tried here inside
  // the trigger; a refusal then comes from the goal's own limits.
  ParkingFixture() {
    GameObject& place = zone("Parking", {0, 0, 0}, {6, 2, 6});
    goal = &place.addComponent<park>();
    // Props that success reveals start hidden, and those it hides start visible, so each switch
    // can be observed.
    goal->circle = &hidden("Circle");
    goal->patical = &hidden("Particles");
    goal->actioncam = &hidden("ActionCam");
    goal->chasecam = &GameObject::create("ChaseCam");
    goal->ctrlcnvs = &GameObject::create("Controls");
    goal->mrandrer = &place.addComponent<MeshRenderer>();
  }
  void placeVehicle(float distance, float angle) {
    // This overload hides the base one of the same name, so the base has to be named explicitly.
    // The offset is along x only, which makes it equal to the distance from the centre.
    ZoneFixture::placeVehicle({distance, 0, 0}, angle);
  }
  // The vehicle starts as a dynamic body and success freezes it, so the kinematic flag serves as
  // the sign of success well before the panel appears.
  bool succeeded() { return vehicleBody().isKinematic; }

  park* goal = nullptr;
};

TEST(ParkingGoal, SucceedsOnlyCloseAndAligned) {
  struct Case {
    float distance, angle;
    bool parks;
  };
  // Both limits are exclusive: 0.99 units and 79.9 degrees park, but exactly 1 unit or exactly 80
  // degrees does not. The failing cases break one limit at a time.
  for (auto c : {Case{0.99f, 79.9f, true}, Case{0, 0, true}, Case{1.0f, 10.f, false},
                 Case{0.2f, 80.f, false}, Case{0.2f, 170.f, false}}) {
    // A new fixture for each case is needed because success freezes the vehicle and would carry
    // over into the next one.
    ParkingFixture f;
    f.placeVehicle(c.distance, c.angle);
    f.runFixedSteps(1);
    EXPECT_EQ(f.succeeded(), c.parks) << "distance " << c.distance << ", angle " << c.angle;
  }
}

// Passing through the bay is not parking: the vehicle must stand in it.
TEST(ParkingGoal, SucceedsOnlyWhenStandingStill) {
  struct Case {
    float speed;
    bool parks;
  };
  // The speed has to be below 0.3, with 0.3 itself refused. In one step of 1/60 second even 7.8
  // units per second moves the vehicle only 0.13 units, so it stays within the distance limit and
  // speed alone decides.
  for (auto c : {Case{0, true}, Case{0.29f, true}, Case{0.3f, false}, Case{0.31f, false},
                 Case{7.8f, false}}) {
    ParkingFixture f;
    f.placeVehicle(0, 0);
    f.vehicleBody().setVelocity({0, 0, c.speed});
    f.runFixedSteps(1);
    EXPECT_EQ(f.succeeded(), c.parks) << "speed " << c.speed;
  }
}

TEST(ParkingGoal, AnObjectNotTaggedPlayerNeverParks) {
  ParkingFixture f;
  f.goal->player = &f.vehicle();  // measured, but the tag is wrong
  f.vehicle().tag = "Untagged";
  f.placeVehicle(0, 0);
  // Six seconds outlast the four-second delay between parking and completion, so a late success
  // would show as well.
  f.runSeconds(6);
  EXPECT_FALSE(f.succeeded());
  EXPECT_FALSE(f.shown("Complete"));
}

TEST(ParkingGoal, SuccessFreezesTheVehicleSwitchesCamerasAndCompletesOnceFourSecondsLater) {
  ParkingFixture f;
  f.placeVehicle(0.5f, 30);
  f.runFixedSteps(1);
  EXPECT_TRUE(f.succeeded());
  EXPECT_TRUE(f.shown("Circle"));
  EXPECT_TRUE(f.shown("Particles"));
  EXPECT_TRUE(f.shown("ActionCam"));
  EXPECT_FALSE(f.shown("ChaseCam"));
  EXPECT_FALSE(f.shown("Controls"));
  EXPECT_EQ(f.goal->mrandrer->material().color, Color(0, 1, 0, 1));
  // With the first step this comes to about 3.92 seconds, just short of the delay; the next 0.2
  // seconds carry it past four.
  f.runSeconds(3.9f);
  EXPECT_FALSE(f.shown("Complete"));
  f.runSeconds(0.2f);
  EXPECT_TRUE(f.shown("Complete"));
  EXPECT_EQ(GameClock::timeScale(), 0.0f);
  EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), 1000) << "paid once for all the repeated calls";
  EXPECT_EQ(PrefStore::getInt("levelTwo"), 1);
}

// A timed spot at the origin turned to a yaw, its level's target straight along +z.
class TimedSpotFixture : public ZoneFixture {
 public:
  explicit TimedSpotFixture(float yaw = 139, float targetDistance = 1, int level = 0) {
    // The base constructor has launched already, so the level is set here, before the frame below
    // runs the start hook of the spot.
    PlayerPositionManager::currentLevel = level;
    GameObject& area = zone("Spot", {0, 0, 0}, {8, 2, 8});
    area.transform().setRotation(Quaternion::euler({0, yaw, 0}));
    spot = &area.addComponent<colider>();
    spot->array[0] = &GameObject::create("Target");
    spot->array[0]->transform().setPosition({0, 0, targetDistance});
    spot->mGameManager = &game();
    GameObject& bar = GameObject::create("Bar");
    spot->loading = &bar.addComponent<Image>();
    spot->loading->setFillAmount(0);
    spot->parking_p = &hidden("Progress");
    spot->Text = &GameObject::create("Hint").addComponent<Text>();
    spot->Text->text = "Hold still";
    // The vehicle is created at the origin, inside this zone, and has to leave before the first
    // frame or it would count as an entry.
    moveVehicleAway();
    engine().frame(1.0 / 60);  // start takes the target, the first update measures
  }
  // The box reaches 4 units from its centre to each face, so a point 3 units away lies inside
  // whatever the yaw is.
  void enter() { placeVehicle({3, 0, 0}); }
  bool completed() { return shown("Complete"); }
  float bar() { return spot->loading->fillAmount(); }

  colider* spot = nullptr;
};

TEST(TimedSpot, StartsOnlyWithinItsDistanceAndWholeDegreeWindow) {
  struct Case {
    float yaw, distance;
    bool starts;
  };
  // The distance is from the spot to its target, not to the vehicle, and both ends, 0.5 and 2.0,
  // count as inside. Angles behave as if their fraction were dropped: 137.01 becomes 137 and
  // 141.99 becomes 141, which start, while 136.99 becomes 136 and 142.01 becomes 142, which do
  // not.
  for (auto c : {Case{139, 0.5f, true}, Case{139, 2.0f, true}, Case{139, 0.49f, false},
                 Case{139, 2.01f, false}, Case{137.01f, 1, true}, Case{141.99f, 1, true},
                 Case{142.01f, 1, false}, Case{136.99f, 1, false}}) {
    TimedSpotFixture f(c.yaw, c.distance);
    LogCapture log;
    f.enter();
    f.runFixedSteps(2);
    // This logged line marks the start of a countdown, so counting it tells how often one began.
    EXPECT_EQ(log.countContaining("1234557678"), c.starts ? 1 : 0)
        << "yaw " << c.yaw << ", distance " << c.distance;
    EXPECT_EQ(f.shown("Progress"), false) << "the bar shows 0.2 s after the start";
  }
}

TEST(TimedSpot, StayingCompletesFiveSecondsAfterTheStartWithTheBarFullJustBefore) {
  TimedSpotFixture f;
  LogCapture log;
  f.enter();
  f.runFixedSteps(1);
  EXPECT_EQ(log.countContaining("1234557678"), 1);
  EXPECT_TRUE(log.contains("True")) << "the entry is logged";
  f.runSeconds(0.3f);
  EXPECT_TRUE(f.shown("Progress"));
  // The first tick comes 0.2 seconds after the start and fills a fifth of the bar. The others
  // follow a second apart, so the fifth, at 4.2 seconds, fills it before completion at five.
  EXPECT_FLOAT_EQ(f.bar(), 0.2f);
  f.runSeconds(4.6f);  // 4.9 s in
  EXPECT_FALSE(f.completed());
  EXPECT_FLOAT_EQ(f.bar(), 1.0f);
  f.runSeconds(0.2f);
  EXPECT_TRUE(f.completed());
  EXPECT_EQ(f.bar(), 0.0f);
  EXPECT_EQ(log.countContaining("1234557678"), 1) << "armed once per stay in the zone";
}

TEST(TimedSpot, LeavingAfterTheThirdTickEndsTheCountdownAndReArms) {
  TimedSpotFixture f;
  LogCapture log;
  f.enter();
  f.runFixedSteps(1);
  f.runSeconds(2.5f);  // ticks 5, 4 and 3 have run
  f.moveVehicleAway();
  f.runFixedSteps(1);
  EXPECT_EQ(f.bar(), 0.0f);
  EXPECT_FALSE(f.shown("Progress"));
  EXPECT_EQ(f.spot->Text->text, "");
  // Ticks fall at 0.2, 1.2 and 2.2 seconds, so the next is due at 3.2. Waiting until about 3.5
  // lets the old countdown find the zone empty and end before the vehicle returns.
  f.runSeconds(1);  // the old countdown's next tick finds nobody there
  f.enter();
  f.runFixedSteps(1);
  EXPECT_EQ(log.countContaining("1234557678"), 2) << "a new countdown from 5";
  // Had the first countdown survived, it would have completed about 1.5 seconds after the return,
  // so still being incomplete after 4.9 seconds rules that out.
  f.runSeconds(4.9f);
  EXPECT_FALSE(f.completed()) << "the first countdown did not complete";
  f.runSeconds(0.2f);
  EXPECT_TRUE(f.completed());
}

TEST(TimedSpot, ALevelWithoutATargetNeverStarts) {
  TimedSpotFixture f(139, 1, 12);  // past the spot's list of targets
  LogCapture log;
  f.enter();
  f.runSeconds(7);
  // Without a target the measured distance stays at 0, below the minimum of 0.5, so the start
  // condition cannot be met.
  EXPECT_EQ(f.spot->distanc, 0.0f);
  EXPECT_EQ(log.countContaining("1234557678"), 0);
  EXPECT_FALSE(f.completed());
}

TEST(CompletionHook, CompletesThenSwapsTheSounds) {
  ZoneFixture f;
  GameObject& o = GameObject::create("Cutscene");
  auto& hook = o.addComponent<completetwo>();
  hook.game = &f.game();
  hook.mAudioSource = &f.source("Cheer");
  hook.nAudioSource = &f.source("Engine");
  // The test sources do not play on awake, so this one is started by hand; otherwise finding it
  // silent at the end would prove nothing.
  hook.nAudioSource->play();
  hook.complete();
  // The second call must neither pay again nor disturb the swapped sounds.
  hook.complete();
  EXPECT_TRUE(f.shown("Complete"));
  EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), 1000);
  EXPECT_TRUE(hook.mAudioSource->isPlaying());
  EXPECT_FALSE(hook.nAudioSource->isPlaying());
}

}  // namespace
}  // namespace curbside
