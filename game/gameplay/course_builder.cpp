// Building the level content of the gameplay scene from the level table.
#include "game/gameplay/course_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/prefab.h"
#include "engine/scene/world.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/goal_zones.h"
#include "game/gameplay/hazard_zones.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_timer.h"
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
constexpr float kSpotZone = 3.4f;
// The bay's paint stands clear of any paving under it (roads are 2 cm), so depth alone would
// already tell them apart; its material's marking flag settles the rest.
constexpr float kBayPaintY = 0.035f, kBayPaintThickness = 0.03f;
constexpr float kZoneHeight = 2.4f;
constexpr char kHurdleClip[] = "hurdle_lift";
constexpr float kFlat = 0.05f;

Mesh* builtInMesh(const char* name) {
  std::string why;
  Mesh* mesh = Engine::current().assets().find<Mesh>(name, &why);
  if (!mesh) Log::error(std::string("course: no mesh \"") + name + "\": " + why);
  return mesh;
}

GameObject& child(Transform& parent, std::string name, Vector3 localPosition,
                  Quaternion localRotation = {}) {
  GameObject& object = GameObject::create(std::move(name), &parent);
  object.transform().setLocalPosition(localPosition);
  object.transform().setLocalRotation(localRotation);
  return object;
}

// A shape drawn at `scale` on its own object, so colliders elsewhere keep their own sizes.
MeshRenderer& model(GameObject& object, const char* mesh, Vector3 scale, Material* material) {
  object.transform().setLocalScale(scale);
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
  if (!table || !kit || !positions || !levelsRoot || !markersRoot) {
    Log::error(
        "CourseBuilder: the level table, the course kit, positions and the level and marker roots "
        "must be set");
    return;
  }
  const std::int32_t level = PlayerPositionManager::currentLevel;
  positions->levelItems.clear();
  positions->playerPositions.clear();
  if (objectives) objectives->loadingTips.clear();
  // Every level needs only its summary here; the course itself is read for the one being played.
  const std::vector<LevelSummary>& summaries = table->summaries();
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    const LevelSummary& summary = summaries[i];
    const std::string number = std::to_string(i + 1);
    GameObject& root = GameObject::create("Level " + number, levelsRoot.get());
    root.setActive(false);  // the level setup shows the one being played and removes the rest
    GameObject& marker = placed(*markersRoot, "Start " + number, summary.start);
    positions->levelItems.push_back(&root);
    positions->playerPositions.push_back(&marker);
    if (objectives) objectives->loadingTips.push_back(summary.objective);
    // Only the level being played gets its content: every other root is removed at once.
    if (static_cast<std::int32_t>(i) == level)
      if (const LevelCourse* course = table->course(level)) buildCourse(*course, root.transform());
  }
  if (!table->course(level))
    Log::error("CourseBuilder: level " + std::to_string(level + 1) + " has no course in \"" +
               table->name + "\" (" + std::to_string(table->size()) + " levels)" +
               (table->courseError(level).empty() ? "" : ": the course does not hold together"));
}

void CourseBuilder::buildCourse(const LevelCourse& course, Transform& root) {
  if (objective) objective->objectiveText = course.objective;
  // The countdown text stays as it is while paused, so it is given the limit to show meanwhile.
  if (TimeManager* countdown = game ? game->getComponent<TimeManager>() : nullptr;
      countdown && countdown->timeText)
    countdown->timeText->text = countdown->timeFormater(static_cast<float>(course.timeLimit));
  // The health bar only matters where there is a hazard to drain it.
  if (hazardBar && hazardBar->transform().parent()) {
    const bool hazard =
        std::any_of(course.pieces.begin(), course.pieces.end(),
                    [](const CoursePiece& p) { return p.kind == PieceKind::hazard; });
    hazardBar->transform().parent()->gameObject().setActive(hazard);
  }
  for (std::size_t i = 0; i < course.pieces.size(); ++i) buildPiece(course.pieces[i], i, root);
  Scenery::build(course, root);
  if (course.goal == GoalKind::park)
    buildParkingZone(course, root);
  else
    buildTimedSpot(course, root);
  aimActionCamera(course.goalPose);
}

void CourseBuilder::buildPiece(const CoursePiece& piece, std::size_t index, Transform& root) {
  const KitEntry& entry = kit->entry(piece.kind);
  std::string n = enumNames(PieceKind{})[static_cast<std::size_t>(piece.kind)];
  n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
  GameObject& object = placed(root, n + " " + std::to_string(index + 1), piece.pose);
  switch (entry.behaviour) {
    case PieceBehaviour::none:
      buildPlain(piece, entry, object);
      break;
    case PieceBehaviour::hazard:
      buildHazard(piece, entry, object);
      break;
    case PieceBehaviour::hurdle:
      buildHurdle(piece, entry, object);
      break;
    case PieceBehaviour::pickup:
      buildPickup(piece, entry, object);
      break;
    case PieceBehaviour::finish: {
      const Vector3 s = piece.size;
      object.tag = CarHandler::kFinishTag;
      Vector3 raised = object.transform().localPosition();
      raised.y = s.y / 2;
      object.transform().setLocalPosition(raised);
      model(object, "Box", s, kitMaterial(entry.material));
      const float tall = kZoneHeight / s.y;
      box(object, {1, tall, 1}, {0, tall / 2, 0}, true);
      break;
    }
    case PieceBehaviour::lane:
      buildLane(piece, entry, object);
      break;
    case PieceBehaviour::turn:
    case PieceBehaviour::slide:
      buildMover(piece, entry, object);
      break;
    case PieceBehaviour::circle:
      buildRing(piece, entry, object);
      break;
  }
}

void CourseBuilder::buildPlain(const CoursePiece& piece, const KitEntry& entry,
                               GameObject& object) {
  const Vector3 s = piece.size;
  Material* look = kitMaterial(entry.material);
  if (entry.collider != PieceCollider::none) {
    BoxCollider& solid = box(object, s, {0, s.y / 2, 0}, entry.collider == PieceCollider::trigger);
    solid.friction = entry.friction;
    solid.bounciness = entry.bounciness;
  }
  if (entry.mass > 0) object.addComponent<Rigidbody>().mass = entry.mass;
  switch (entry.shape) {
    case PieceShape::box:
    case PieceShape::cylinder:
      // Flat things (paving, paint) cast no shadow worth drawing.
      model(child(object.transform(), "Model", {0, s.y / 2, 0}),
            entry.shape == PieceShape::box ? "Box" : "Cylinder", s, look)
          .castShadows = s.y > kFlat;
      break;
    case PieceShape::car:
      Scenery::car(object.transform(), s, look);
      break;
    case PieceShape::cone:
      Scenery::cone(object.transform(), s, look);
      break;
    case PieceShape::none:
      break;
  }
}

void CourseBuilder::buildHazard(const CoursePiece& piece, const KitEntry& entry, GameObject& zone) {
  // The mesh sits on the zone's own object: running out of health repaints it.
  const Vector3 s = piece.size;
  Vector3 raised = zone.transform().localPosition();
  raised.y = s.y / 2;
  zone.transform().setLocalPosition(raised);
  model(zone, "Box", s, kitMaterial(entry.material));
  const float tall = kZoneHeight / s.y;
  box(zone, {1, tall, 1}, {0, tall / 2, 0}, true);
  hit2& hazard = zone.addComponent<hit2>();
  hazard.game = game;
  hazard.healthbar = hazardBar;
  if (GameObject* car = vehicle()) hazard.player = car->getComponent<Rigidbody>();
  hazard.mMaterial = kitMaterial(entry.spentMaterial);
  AudioSource& alarm = zone.addComponent<AudioSource>();
  alarm.clip = alarmClip;
  alarm.playOnAwake = false;
  hazard.audioSource = &alarm;
}

void CourseBuilder::buildHurdle(const CoursePiece& piece, const KitEntry& entry,
                                GameObject& hurdle) {
  // A boom barrier: the arm is hinged at the post and lifts when bumped.
  const Vector3 s = piece.size;
  model(child(hurdle.transform(), "Post", {-s.x / 2 - 0.15f, 0.6f, 0}), "Box", {0.25f, 1.2f, 0.25f},
        kitMaterial(kit->entry(PieceKind::wall).material));
  GameObject& arm = child(hurdle.transform(), "Arm", {-s.x / 2, s.y - 0.2f, 0});
  arm.tag = CarHandler::kHurdlesTag;
  box(arm, {s.x, 0.3f, std::max(s.z, 0.3f)}, {s.x / 2, 0, 0});
  model(child(arm.transform(), "Bar", {s.x / 2, 0, 0}), "Box", {s.x, 0.14f, s.z},
        kitMaterial(entry.material));
  Animator& lift = arm.addComponent<Animator>();
  std::string why;
  if (AnimationClip* clip = Engine::current().assets().find<AnimationClip>(kHurdleClip, &why))
    lift.clips.push_back(clip);
  else
    Log::error(std::string("course: no animation \"") + kHurdleClip + "\": " + why);
  lift.setEnabled(false);  // a bump enables it
}

void CourseBuilder::buildPickup(const CoursePiece& piece, const KitEntry& entry,
                                GameObject& token) {
  // A coin standing on its rim, turning slowly so it catches the eye.
  const Vector3 s = piece.size;
  Vector3 raised = token.transform().localPosition();
  raised.y = 0.2f + s.y / 2;
  token.transform().setLocalPosition(raised);
  token.tag = picups::kPickupTag;
  // The coin turns inside a still holder, so its trigger never has to follow it.
  GameObject& spin = child(token.transform(), "Spin", {});
  spin.addComponent<Rotatee>();
  model(child(spin.transform(), "Coin", {}, Quaternion::euler(0, 0, 90)), "Cylinder",
        {s.y, 0.12f, s.x}, kitMaterial(entry.material));
  SphereCollider& reach = token.addComponent<SphereCollider>();
  reach.radius = 0.8f * s.y;  // a little wider than it looks
  reach.isTrigger = true;
  AudioSource& chime = token.addComponent<AudioSource>();
  chime.clip = pickupClip;
  chime.playOnAwake = false;
  token.addComponent<picups>();
}

// Copies of the kit's prefab come on at the lane's start every few seconds, go its length and
// are taken away at its end: cars beside the course, cars across it that halt for the player,
// people on a crossing.
void CourseBuilder::buildLane(const CoursePiece& piece, const KitEntry& entry, GameObject& lane) {
  const Vector3 s = piece.size;
  if (entry.shape != PieceShape::none)
    model(child(lane.transform(), "Paving", {0, 0.01f, s.z / 2}), "Box", {s.x + 1.6f, 0.02f, s.z},
          kitMaterial(entry.material))
        .castShadows = false;
  GameObject* original = kitPrefab(entry.prefab);
  if (!original) return;
  GameObject& mover = Engine::current().world().instantiate(*original, &lane.transform(), true);
  mover.transform().setLocalPosition({});
  mover.transform().setLocalRotation({});
  const float perFrame = pieceSpeed(piece, entry) / 60;  // their motion is per rendered frame
  if (auto* drive = mover.getComponent<forward>()) drive->speed = perFrame;
  if (auto* halting = mover.getComponent<treficcr>()) halting->speed = perFrame;
  if (auto* walking = mover.getComponent<walk>()) walking->sped = perFrame;
  mover.setActive(false);  // the template; its copies move
  GameObject& mark = child(lane.transform(), "Lane Start", {});
  spawner& spawn = lane.addComponent<spawner>();
  spawn.spawnee = &mover;
  spawn.cube = &mark.transform();
  spawn.spawntime = 0.5f;
  spawn.spawndelay = piece.every > 0 ? piece.every : entry.every;
  GameObject& sink = child(lane.transform(), "Lane End", {0, 1, s.z});
  box(sink, {s.x + 2, 3, 2}, {}, true);
  sink.addComponent<destr>();
}

// A gate in the way: a bar turning about its post, or a block sliding across and back.
void CourseBuilder::buildMover(const CoursePiece& piece, const KitEntry& entry, GameObject& gate) {
  GameObject* original = kitPrefab(entry.prefab);
  if (!original) return;
  GameObject& copy = Engine::current().world().instantiate(*original, &gate.transform(), true);
  copy.transform().setLocalPosition({});
  copy.transform().setLocalRotation({});
  const Vector3 s = piece.size;
  const float speed = pieceSpeed(piece, entry);
  Transform* part = copy.transform().find("Part");
  if (!part) {
    Log::error("course: prefab \"" + entry.prefab + "\" has no child \"Part\" to move");
    return;
  }
  part->setLocalScale(s);
  part->setLocalPosition({0, s.y / 2 + 0.05f, 0});
  if (auto* turning = part->gameObject().getComponent<RotateHurdles>())
    turning->yAngle = speed / 60;  // degrees per rendered frame
  if (auto* sliding = part->gameObject().getComponent<Move_AtoB_then_BtoA>()) {
    const float travel = std::max(pieceTravel(piece, entry), 0.1f);
    sliding->pointA = {-travel / 2, s.y / 2 + 0.05f, 0};
    sliding->pointB = {travel / 2, s.y / 2 + 0.05f, 0};
    sliding->speed = speed / travel;  // passes per second
  }
}

// A car going round a roundabout the way the route does (anticlockwise seen from above): its
// hub spins as a tyre would, so it halts while the player's vehicle is in its way.
void CourseBuilder::buildRing(const CoursePiece& piece, const KitEntry& entry, GameObject& ring) {
  GameObject* original = kitPrefab(entry.prefab);
  if (!original) return;
  GameObject& hub = Engine::current().world().instantiate(*original, &ring.transform(), true);
  hub.transform().setLocalPosition({});
  hub.transform().setLocalRotation({});
  const float radius = std::max(piece.size.x / 2, 1.0f);
  if (Transform* car = hub.transform().find("Part")) car->setLocalPosition({radius, 0, 0});
  if (auto* spin = hub.getComponent<treficcr>()) {
    spin->ifTire = true;
    spin->whichposition = {0, -1, 0};
    spin->speed = pieceSpeed(piece, entry) / radius * kRadToDeg / 60;  // degrees a frame
  }
}

Material* CourseBuilder::kitMaterial(const std::string& name) const {
  if (name.empty()) return nullptr;
  std::string why;
  Material* material = Engine::current().assets().find<Material>(name, &why);
  if (!material) Log::error("course: no material \"" + name + "\": " + why);
  return material;
}

GameObject* CourseBuilder::kitPrefab(const std::string& name) const {
  std::string why;
  Prefab* prefab = Engine::current().assets().find<Prefab>(name, &why);
  if (!prefab) {
    Log::error("course: no prefab \"" + name + "\": " + why);
    return nullptr;
  }
  return &prefab->root();
}

void CourseBuilder::buildParkingZone(const LevelCourse& course, Transform& root) {
  const Vector2 size = course.goalSize;
  GameObject& zone = placed(root, "Parking Zone", course.goalPose);
  box(zone, {size.x, kZoneHeight, size.y}, {0, kZoneHeight / 2 + 0.1f, 0}, true);
  MeshRenderer& bay = model(child(zone.transform(), "Bay", {0, kBayPaintY, 0}), "Box",
                            {size.x, kBayPaintThickness, size.y}, bayMaterial.get());
  bay.castShadows = false;
  GameObject& circle = child(zone.transform(), "Circle", {0, kBayPaintY + 0.03f, 0});
  model(circle, "Cylinder", {3, 0.02f, 3}, markerMaterial.get());
  circle.setActive(false);
  GameObject& confetti = child(zone.transform(), "Confetti", {0, 2.5f, 0});
  for (int i = 0; i < 8; ++i) {
    const float a = i * 45 * kDegToRad;
    model(child(confetti.transform(), "Bit", {std::sin(a) * 1.5f, (i % 3) * 0.4f, std::cos(a)}),
          "Box", {0.15f, 0.15f, 0.15f}, i % 2 ? confettiMaterial.get() : markerMaterial.get());
  }
  // Shown on success: a burst and a chime as it appears.
  ParticleBurst& burst = confetti.addComponent<ParticleBurst>();
  burst.material = confettiMaterial;
  burst.count = 24;
  burst.speed = 5;
  burst.spread = 50;
  burst.lifetime = 1.2f;
  burst.size = 0.14f;
  burst.burstOnEnable = true;
  AudioSource& chime = confetti.addComponent<AudioSource>();
  chime.clip = Engine::current().assets().find<AudioClipAsset>("chime");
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
        {course.goalSize.x, kBayPaintThickness, course.goalSize.y}, bayMaterial.get())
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
  box(spot, {kSpotZone, kZoneHeight, kSpotZone}, {toBay.x, kZoneHeight / 2 + 0.1f, toBay.z}, true);
  model(child(spot.transform(), "Post", {0, 0.4f, 0}), "Cylinder", {0.2f, 0.8f, 0.2f},
        markerMaterial.get());
  colider& timer = spot.addComponent<colider>();
  timer.mGameManager = game;
  timer.array.assign(table->size(), Ref<GameObject>());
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
      .field("kit", &CourseBuilder::kit)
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
      .field("bayMaterial", &CourseBuilder::bayMaterial)
      .field("markerMaterial", &CourseBuilder::markerMaterial)
      .field("confettiMaterial", &CourseBuilder::confettiMaterial)
      .field("alarmClip", &CourseBuilder::alarmClip)
      .field("pickupClip", &CourseBuilder::pickupClip);
}

}  // namespace curbside
