// Building the level content of the gameplay scene from the level table.
#include "game/gameplay/course_builder.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/goal_zones.h"
#include "game/gameplay/hazard_zones.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/moving_props.h"
#include "game/gameplay/pickups_and_hurdles.h"
#include "game/gameplay/scenery.h"
#include "game/gameplay/spawners.h"
#include "game/loading/scene_flow.h"

namespace curbside {
namespace {

// The timed spot's start window is a bearing of 137..141 degrees seen from its post, between
// 0.5 and 2 m away. The post stands on the bay's left edge, turned so that the line across the
// bay through its centre lies in the middle of that window: any car crossing the centre line
// inside the bay starts the countdown, a car standing elsewhere does not.
constexpr float kSpotBearing = 139;
constexpr float kSpotPostOffset = 1.25f;
constexpr float kBayWidth = 2.8f, kBayLength = 5.6f;
constexpr float kZoneHeight = 2.4f;
// The bay's paint stands clear of any paving under it (roads are 2 cm), so depth alone would
// already tell them apart; its material's marking flag settles the rest.
constexpr float kBayPaintY = 0.035f, kBayPaintThickness = 0.03f;
constexpr char kHurdleClip[] = "hurdle_lift";

Mesh* builtInMesh(const char* name) {
  std::string why;
  Mesh* mesh = Engine::current().assets().find<Mesh>(name, &why);
  if (!mesh) Log::error(std::string("course: no mesh \"") + name + "\": " + why);
  return mesh;
}

GameObject& child(Transform& parent, std::string name, Vector3 localPosition,
                  Quaternion localRotation = {}) {
  GameObject& object = GameObject::create(std::move(name), &parent);
  object.transform().localPosition = localPosition;
  object.transform().localRotation = localRotation;
  return object;
}

// A shape drawn at `scale` on its own object, so colliders elsewhere keep their own sizes.
MeshRenderer& model(GameObject& object, const char* mesh, Vector3 scale, Material* material) {
  object.transform().localScale = scale;
  MeshRenderer& renderer = object.addComponent<MeshRenderer>();
  renderer.mesh = builtInMesh(mesh);
  renderer.sharedMaterial = material;
  return renderer;
}

GameObject& placed(Transform& root, std::string name, const GroundPose& pose, float y = 0) {
  return child(root, std::move(name), pose.position(y), pose.rotation());
}

BoxCollider& box(GameObject& object, Vector3 size, Vector3 center = {}, bool trigger = false) {
  BoxCollider& collider = object.addComponent<BoxCollider>();
  collider.size = size;
  collider.center = center;
  collider.isTrigger = trigger;
  return collider;
}

}  // namespace

GameObject* CourseBuilder::vehicle() const {
  if (vehicles)
    if (GameObject* chosen = vehicles->chosenSlot()) return chosen;
  if (positions && positions->playerHolder && positions->playerHolder->transform().childCount() > 0)
    return &positions->playerHolder->transform().child(0).gameObject();
  return nullptr;
}

void CourseBuilder::awake() {
  if (!table || !positions || !levelsRoot || !markersRoot) {
    Log::error(
        "CourseBuilder: the level table, positions and the level and marker roots must be set");
    return;
  }
  const std::int32_t level = PlayerPositionManager::currentLevel;
  positions->levelItems.clear();
  positions->playerPositions.clear();
  if (objectives) objectives->loadingTips.clear();
  for (std::size_t i = 0; i < table->levels.size(); ++i) {
    const LevelCourse& course = table->levels[i];
    const std::string number = std::to_string(i + 1);
    GameObject& root = GameObject::create("Level " + number, levelsRoot.get());
    root.setActive(false);  // the level setup shows the one being played and removes the rest
    GameObject& marker = placed(*markersRoot, "Start " + number, course.start);
    positions->levelItems.push_back(&root);
    positions->playerPositions.push_back(&marker);
    if (objectives) objectives->loadingTips.push_back(course.objective);
    // Only the level being played gets its content: every other root is removed at once.
    if (static_cast<std::int32_t>(i) == level) buildCourse(course, root.transform());
  }
  if (!table->course(level))
    Log::error("CourseBuilder: level " + std::to_string(level + 1) + " has no course in \"" +
               table->name + "\" (" + std::to_string(table->levels.size()) + " levels)");
}

void CourseBuilder::buildCourse(const LevelCourse& course, Transform& root) {
  if (objective) objective->objectiveText = course.objective;
  for (std::size_t i = 0; i < course.pieces.size(); ++i) buildPiece(course.pieces[i], i, root);
  Scenery::build(course, root);
  if (course.goal == GoalKind::park)
    buildParkingZone(course, root);
  else
    buildTimedSpot(course, root);
  aimActionCamera(course.goalPose);
}

void CourseBuilder::buildPiece(const CoursePiece& piece, std::size_t index, Transform& root) {
  const Vector3 s = piece.size;
  const std::string n = " " + std::to_string(index + 1);
  switch (piece.kind) {
    case PieceKind::wall: {
      GameObject& wall = placed(root, "Wall" + n, piece.pose, s.y / 2);
      model(wall, "Box", s, wallMaterial.get());
      box(wall, {1, 1, 1});  // the object's scale makes it the wall's size
      break;
    }
    case PieceKind::parked: {
      GameObject& car = placed(root, "Parked Car" + n, piece.pose);
      box(car, s, {0, s.y / 2, 0});
      Scenery::car(car.transform(), s, parkedMaterial.get());
      break;
    }
    case PieceKind::cone: {
      GameObject& cone = placed(root, "Cone" + n, piece.pose);
      cone.addComponent<Rigidbody>().mass = 3;
      box(cone, s, {0, s.y / 2, 0});
      Scenery::cone(cone.transform(), s, coneMaterial.get());
      break;
    }
    case PieceKind::hazard: {
      // The mesh sits on the zone's own object: running out of health repaints it.
      GameObject& zone = placed(root, "Hazard" + n, piece.pose, s.y / 2);
      model(zone, "Box", s, hazardMaterial.get());
      const float tall = kZoneHeight / s.y;
      box(zone, {1, tall, 1}, {0, tall / 2, 0}, true);
      hit2& hazard = zone.addComponent<hit2>();
      hazard.game = game;
      hazard.healthbar = hazardBar;
      if (GameObject* car = vehicle()) hazard.player = car->getComponent<Rigidbody>();
      hazard.mMaterial = hazardSpentMaterial;
      AudioSource& alarm = zone.addComponent<AudioSource>();
      alarm.clip = alarmClip;
      alarm.playOnAwake = false;
      hazard.audioSource = &alarm;
      break;
    }
    case PieceKind::hurdle: {
      // A boom barrier: the arm is hinged at the post and lifts when bumped.
      GameObject& hurdle = placed(root, "Hurdle" + n, piece.pose);
      model(child(hurdle.transform(), "Post", {-s.x / 2 - 0.15f, 0.6f, 0}), "Box",
            {0.25f, 1.2f, 0.25f}, wallMaterial.get());
      GameObject& arm = child(hurdle.transform(), "Arm", {-s.x / 2, s.y - 0.2f, 0});
      arm.tag = CarHandler::kHurdlesTag;
      box(arm, {s.x, 0.3f, std::max(s.z, 0.3f)}, {s.x / 2, 0, 0});
      model(child(arm.transform(), "Bar", {s.x / 2, 0, 0}), "Box", {s.x, 0.14f, s.z},
            hurdleMaterial.get());
      Animator& lift = arm.addComponent<Animator>();
      std::string why;
      if (AnimationClip* clip = Engine::current().assets().find<AnimationClip>(kHurdleClip, &why))
        lift.clips.push_back(clip);
      else
        Log::error(std::string("course: no animation \"") + kHurdleClip + "\": " + why);
      lift.setEnabled(false);  // a bump enables it
      break;
    }
    case PieceKind::pickup: {
      // A coin standing on its rim, turning slowly so it catches the eye.
      GameObject& token = placed(root, "Pickup" + n, piece.pose, 0.2f + s.y / 2);
      token.tag = picups::kPickupTag;
      // The coin turns inside a still holder, so its trigger never has to follow it.
      GameObject& spin = child(token.transform(), "Spin", {});
      spin.addComponent<Rotatee>();
      model(child(spin.transform(), "Coin", {}, Quaternion::euler(0, 0, 90)), "Cylinder",
            {s.y, 0.12f, s.x}, pickupMaterial.get());
      SphereCollider& reach = token.addComponent<SphereCollider>();
      reach.radius = 0.8f * s.y;  // a little wider than it looks
      reach.isTrigger = true;
      AudioSource& chime = token.addComponent<AudioSource>();
      chime.clip = pickupClip;
      chime.playOnAwake = false;
      token.addComponent<picups>();
      break;
    }
    case PieceKind::traffic:
      buildTrafficLane(piece, n, root);
      break;
    case PieceKind::finish: {
      GameObject& line = placed(root, "Stop Line" + n, piece.pose, s.y / 2);
      line.tag = CarHandler::kFinishTag;
      model(line, "Box", s, finishMaterial.get());
      const float tall = kZoneHeight / s.y;
      box(line, {1, tall, 1}, {0, tall / 2, 0}, true);
      break;
    }
    case PieceKind::road: {
      GameObject& paving = placed(root, "Road" + n, piece.pose, s.y / 2);
      model(paving, "Box", s, roadMaterial.get()).castShadows = false;
      break;
    }
  }
}

// Cars come on at the lane's start every few seconds, drive its length and are taken away at
// its end. They run beside the course, never across it, so they set the scene without
// standing in a driver's way.
void CourseBuilder::buildTrafficLane(const CoursePiece& piece, const std::string& n,
                                     Transform& root) {
  constexpr float kMetresPerFrame = 0.15f;
  constexpr float kSecondsApart = 4;
  const Vector3 s = piece.size;
  GameObject& lane = placed(root, "Traffic Lane" + n, piece.pose);
  model(child(lane.transform(), "Paving", {0, 0.01f, s.z / 2}), "Box", {s.x + 1.6f, 0.02f, s.z},
        roadMaterial.get())
      .castShadows = false;
  GameObject& car = child(lane.transform(), "Traffic Car", {});
  car.tag = destr::kTrafficTag;
  Rigidbody& body = car.addComponent<Rigidbody>();
  body.isKinematic = true;
  box(car, {s.x, 1.4f, 4.2f}, {0, 0.8f, 0});
  Scenery::car(car.transform(), {s.x, 1.45f, 4.2f}, trafficMaterial.get());
  forward& drive = car.addComponent<forward>();
  drive.whichposition = {0, 0, 1};
  drive.speed = kMetresPerFrame;
  car.setActive(false);  // the template; its copies drive
  GameObject& mark = child(lane.transform(), "Lane Start", {});
  spawner& spawn = lane.addComponent<spawner>();
  spawn.spawnee = &car;
  spawn.cube = &mark.transform();
  spawn.spawntime = 0.5f;
  spawn.spawndelay = kSecondsApart;
  GameObject& sink = child(lane.transform(), "Lane End", {0, 1, s.z});
  box(sink, {s.x + 2, 3, 2}, {}, true);
  sink.addComponent<destr>();
}

void CourseBuilder::buildParkingZone(const LevelCourse& course, Transform& root) {
  GameObject& zone = placed(root, "Parking Zone", course.goalPose);
  box(zone, {kBayWidth, kZoneHeight, kBayLength}, {0, kZoneHeight / 2 + 0.1f, 0}, true);
  MeshRenderer& bay = model(child(zone.transform(), "Bay", {0, kBayPaintY, 0}), "Box",
                            {kBayWidth, kBayPaintThickness, kBayLength}, bayMaterial.get());
  bay.castShadows = false;
  GameObject& circle = child(zone.transform(), "Circle", {0, kBayPaintY + 0.03f, 0});
  model(circle, "Cylinder", {3, 0.02f, 3}, markerMaterial.get());
  circle.setActive(false);
  GameObject& confetti = child(zone.transform(), "Confetti", {0, 2.5f, 0});
  for (int i = 0; i < 8; ++i) {
    const float a = i * 45 * kDegToRad;
    model(child(confetti.transform(), "Bit", {std::sin(a) * 1.5f, (i % 3) * 0.4f, std::cos(a)}),
          "Box", {0.15f, 0.15f, 0.15f}, i % 2 ? pickupMaterial.get() : markerMaterial.get());
  }
  confetti.setActive(false);
  park& goal = zone.addComponent<park>();
  if (GameObject* car = vehicle()) goal.player = car;
  goal.circle = &circle;
  goal.patical = &confetti;
  goal.actioncam = actionCamera;
  goal.chasecam = chaseCamera;
  goal.ctrlcnvs = controls;
  goal.nAudioSource = engineSound;
  goal.mrandrer = &bay;
}

void CourseBuilder::buildTimedSpot(const LevelCourse& course, Transform& root) {
  const GroundPose& bayPose = course.goalPose;
  model(placed(root, "Spot Bay", bayPose, kBayPaintY), "Box",
        {kBayWidth, kBayPaintThickness, kBayLength}, bayMaterial.get())
      .castShadows = false;
  // The post on the left edge, turned so the bay's centre lies at the window's bearing.
  GroundPose post;
  const Vector3 at = bayPose.position() - bayPose.right() * kSpotPostOffset;
  post.at = {at.x, at.z};
  post.heading = bayPose.heading + 90 - kSpotBearing;
  GameObject& spot = placed(root, "Parking Spot", post);
  // The zone covers the bay: its centre seen from the post, in the post's own frame.
  const Vector3 toBay =
      spot.transform().inverseTransformDirection(bayPose.right()) * kSpotPostOffset;
  box(spot, {kBayWidth + 0.6f, kZoneHeight, kBayWidth + 0.6f},
      {toBay.x, kZoneHeight / 2 + 0.1f, toBay.z}, true);
  model(child(spot.transform(), "Post", {0, 0.4f, 0}), "Cylinder", {0.2f, 0.8f, 0.2f},
        markerMaterial.get());
  colider& timer = spot.addComponent<colider>();
  timer.mGameManager = game;
  timer.array.assign(table->levels.size(), Ref<GameObject>());
  const auto level = static_cast<std::size_t>(PlayerPositionManager::currentLevel);
  if (GameObject* car = vehicle(); car && level < timer.array.size()) timer.array[level] = car;
  timer.loading = spotBar;
  timer.parking_p = spotPanel;
  timer.Text = spotText;
}

void CourseBuilder::aimActionCamera(const GroundPose& goal) {
  if (!actionCamera) return;
  const Vector3 bay = goal.position();
  const Vector3 eye = bay - goal.forward() * 7 + goal.right() * 5 + Vector3{0, 4.5f, 0};
  actionCamera->transform().setPositionAndRotation(
      eye, Quaternion::lookRotation(bay + Vector3{0, 0.8f, 0} - eye));
}

void CourseBuilder::reflect(TypeInfo<CourseBuilder>& t) {
  t.field("table", &CourseBuilder::table)
      .field("levelsRoot", &CourseBuilder::levelsRoot)
      .field("markersRoot", &CourseBuilder::markersRoot)
      .field("positions", &CourseBuilder::positions)
      .field("vehicles", &CourseBuilder::vehicles)
      .field("game", &CourseBuilder::game)
      .field("objective", &CourseBuilder::objective)
      .field("objectives", &CourseBuilder::objectives)
      .field("hazardBar", &CourseBuilder::hazardBar)
      .field("spotBar", &CourseBuilder::spotBar)
      .field("spotPanel", &CourseBuilder::spotPanel)
      .field("spotText", &CourseBuilder::spotText)
      .field("actionCamera", &CourseBuilder::actionCamera)
      .field("chaseCamera", &CourseBuilder::chaseCamera)
      .field("controls", &CourseBuilder::controls)
      .field("engineSound", &CourseBuilder::engineSound)
      .field("wallMaterial", &CourseBuilder::wallMaterial)
      .field("parkedMaterial", &CourseBuilder::parkedMaterial)
      .field("coneMaterial", &CourseBuilder::coneMaterial)
      .field("hazardMaterial", &CourseBuilder::hazardMaterial)
      .field("hazardSpentMaterial", &CourseBuilder::hazardSpentMaterial)
      .field("hurdleMaterial", &CourseBuilder::hurdleMaterial)
      .field("pickupMaterial", &CourseBuilder::pickupMaterial)
      .field("finishMaterial", &CourseBuilder::finishMaterial)
      .field("bayMaterial", &CourseBuilder::bayMaterial)
      .field("markerMaterial", &CourseBuilder::markerMaterial)
      .field("roadMaterial", &CourseBuilder::roadMaterial)
      .field("trafficMaterial", &CourseBuilder::trafficMaterial)
      .field("alarmClip", &CourseBuilder::alarmClip)
      .field("pickupClip", &CourseBuilder::pickupClip);
}

}  // namespace curbside
