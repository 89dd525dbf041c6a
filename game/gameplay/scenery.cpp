// Scenery around a course, placed from the footprint of its pieces.
#include "game/gameplay/scenery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace curbside {
namespace {

// Beyond the footprint, in metres: kerb, pavement, lamps on it, then fence, trees, buildings.
constexpr float kKerbAt = 0.6f, kKerbWidth = 0.3f, kPavementWidth = 3.2f;
// Lamps start 4 m along a side, so an edge of 30 m gets them at 4 and 18.
constexpr float kLampInset = 0.7f, kLampSpacing = 14;
// These distances depend on each other: the pavement ends at 0.6 + 0.3 + 3.2 = 4.1 m, just inside
// the fence. The widest crown, 3.6 m, spans 5.7 to 9.3 m and so clears both the fence and the
// building fronts at 12.
constexpr float kFenceAt = 4.6f, kTreeAt = 7.5f, kTreeSpacing = 9;
constexpr float kBuildingAt = 12, kBuildingDepth = 9;
// Road paint: a dashed centre line, solid edge lines and a stop line at the far end.
constexpr float kDash = 2.5f, kDashGap = 3.5f, kLineWidth = 0.15f, kPaintThickness = 0.01f;

// Starts inside out, so it reads as empty until a point is added, and that first point sets all
// four edges.
struct Footprint {
  float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
  bool empty() const { return x1 < x0; }
  void add(float x, float z) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    z0 = std::min(z0, z), z1 = std::max(z1, z);
  }
};

// The same course always gets the same town: a small hash stands in for a random source.
float vary(int i, int salt) {
  // Unsigned arithmetic wraps by definition, so the mixing is repeatable. The salt gives one thing
  // several unrelated values, such as a tree's height and its crown.
  unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // Steps of a thousandth from 0 to 0.999. It never reaches 1, which the count of floors relies
  // on.
  return static_cast<float>(h % 1000) / 1000.0f;
}

// Creates shapes as children of one transform. It keeps only a reference, so that transform must
// outlive it.
class Placer {
 public:
  explicit Placer(Transform& root) : root_(root) {}

  Material* material(const char* name) {
    std::string why;
    Material* m = Engine::current().assets().find<Material>(name, &why);
    // A missing material is logged and handed back as null; the shapes that wanted it are still
    // created.
    if (!m) Log::error(std::string("scenery: no material \"") + name + "\": " + why);
    return m;
  }
  Mesh* mesh(const char* name) {
    std::string why;
    Mesh* m = Engine::current().assets().find<Mesh>(name, &why);
    if (!m) Log::error(std::string("scenery: no mesh \"") + name + "\": " + why);
    return m;
  }
  // A shape centred at `at`, turned `heading` degrees about the vertical.
  MeshRenderer& put(const char* name, const char* meshName, Vector3 at, Vector3 size, Material* m,
                    float heading = 0) {
    // Positions and turns are local to the root, so the scenery moves with it. The renderer is
    // returned so that a caller can switch off the shadow of flat or small things.
    GameObject& object = GameObject::create(name, &root_);
    object.transform().setLocalPosition(at);
    object.transform().setLocalRotation(Quaternion::euler(0, heading, 0));
    object.transform().setLocalScale(size);
    MeshRenderer& r = object.addComponent<MeshRenderer>();
    r.mesh = mesh(meshName);
    r.sharedMaterial = m;
    return r;
  }

 private:
  Transform& root_;
};

Footprint footprintOf(const LevelCourse& course) {
  Footprint f;
  // Takes the four turned corners of a rectangle, from z0 to z1 along the pose's forward direction
  // and hx to either side. Measuring the corners and not just the size keeps a piece at an angle
  // wholly inside.
  auto corners = [&f](const GroundPose& pose, float hx, float z0, float z1) {
    const Vector3 r = pose.right(), fw = pose.forward();
    for (float sx : {-hx, hx})
      for (float sz : {z0, z1})
        f.add(pose.at.x + r.x * sx + fw.x * sz, pose.at.y + r.z * sx + fw.z * sz);
  };
  for (const CoursePiece& p : course.pieces) {
    if (p.kind == PieceKind::traffic)  // a lane runs from its pose along its length
      corners(p.pose, p.size.x / 2 + 1, 0, p.size.z);
    else
      corners(p.pose, p.size.x / 2, -p.size.z / 2, p.size.z / 2);
  }
  // Start and goal each add a patch of 4 by 6 m, so the ring stays clear of a vehicle standing
  // there, and a course with no pieces still has a footprint.
  corners(course.start, 2, -3, 3);
  corners(course.goalPose, 2, -3, 3);
  return f;
}

// One side of the ring: `along` runs from a to b at `out` metres beyond the footprint's edge.
struct Side {
  Vector3 origin;     // the footprint's corner this side starts at, on the ground
  Vector3 along;      // unit, along the side
  Vector3 outwards;   // unit, away from the course
  float length = 0;   // of the footprint's edge
  float heading = 0;  // turns a thing's length (its z) along the side
  // s may be negative or greater than length; that is how rows run on past the corners. y is the
  // height of a shape's centre, so things standing on the ground pass half their height.
  Vector3 at(float s, float out, float y) const {
    return origin + along * s + outwards * out + Vector3{0, y, 0};
  }
};

// Walks the four sides and sets out the same rows on each, working from the kerb outwards. Kerb,
// pavement and lamps go to `place`; fence, trees and buildings go to `far`, so the outer rows can
// be switched off together.
void buildRing(Placer& place, Placer& far, const Footprint& f) {
  const Side sides[] = {
      {{f.x0, 0, f.z0}, {1, 0, 0}, {0, 0, -1}, f.x1 - f.x0, 90},
      {{f.x1, 0, f.z1}, {-1, 0, 0}, {0, 0, 1}, f.x1 - f.x0, 90},
      {{f.x1, 0, f.z0}, {0, 0, 1}, {1, 0, 0}, f.z1 - f.z0, 0},
      {{f.x0, 0, f.z1}, {0, 0, -1}, {-1, 0, 0}, f.z1 - f.z0, 0},
  };
  Material* kerb = place.material("scenery_kerb");
  Material* pavement = place.material("scenery_pavement");
  Material* metal = place.material("scenery_metal");
  Material* lamp = place.material("scenery_lamp");
  Material* fence = place.material("scenery_fence");
  Material* trunk = place.material("scenery_trunk");
  Material* leaves = place.material("scenery_leaves");
  Material* window = place.material("scenery_window");
  Material* walls[] = {place.material("scenery_building_a"), place.material("scenery_building_b"),
                       place.material("scenery_building_c")};
  // Runs on through lamps, trees and buildings and over all four sides, so that no two trees share
  // a number. An extra lamp therefore changes the shape of the trees and buildings after it.
  int n = 0;
  for (const Side& side : sides) {
    // Kerb and pavement reach past the corners so the ring closes.
    const float outer = kKerbAt + kKerbWidth + kPavementWidth;
    // An edge of 30 m gives 30 + 2 * 4.1 = 38.2 m. Centred on the side, the strip runs 4.1 m past
    // each corner, out to the neighbouring pavement's outer edge.
    const float reach = side.length + 2 * outer;
    const float mid = side.length / 2;
    place
        .put("Kerb", "Box", side.at(mid, kKerbAt + kKerbWidth / 2, 0.08f),
             {kKerbWidth, 0.16f, reach}, kerb, side.heading)
        .castShadows = false;
    place
        .put("Pavement", "Box", side.at(mid, kKerbAt + kKerbWidth + kPavementWidth / 2, 0.06f),
             {kPavementWidth, 0.12f, reach}, pavement, side.heading)
        .castShadows = false;
    const float lampOut = kKerbAt + kKerbWidth + kLampInset;
    for (float s = 4; s < side.length; s += kLampSpacing, ++n) {
      place.put("Lamp Post", "Cylinder", side.at(s, lampOut, 2.25f), {0.14f, 4.5f, 0.14f}, metal);
      // The arm is 1.2 m long and centred 0.6 m in from the post, so it runs from 1.6 m out to 0.4
      // m. The lamp hangs near its inner end at 0.45 m. The extra 90 degrees turns the length
      // across the side.
      Vector3 arm = side.at(s, lampOut - 0.6f, 4.45f);
      place.put("Lamp Arm", "Box", arm, {0.08f, 0.08f, 1.2f}, metal, side.heading + 90);
      place
          .put("Lamp", "Box", side.at(s, lampOut - 1.15f, 4.38f), {0.35f, 0.12f, 0.5f}, lamp,
               side.heading + 90)
          .castShadows = false;
    }
    const float fenceReach = side.length + 2 * kFenceAt;
    const float rot = side.heading;
    for (float y : {0.55f, 1.05f})
      far.put("Fence Rail", "Box", side.at(mid, kFenceAt, y), {0.05f, 0.08f, fenceReach}, fence,
              rot);
    // Posts stand every 3 m from one fence corner. On a 30 m edge they run from -4.6 to 34.4, just
    // short of the far corner at 34.6, where the next side's first post stands.
    for (float s = -kFenceAt; s <= side.length + kFenceAt; s += 3)
      far.put("Fence Post", "Box", side.at(s, kFenceAt, 0.6f), {0.08f, 1.2f, 0.08f}, fence);
    for (float s = 2; s < side.length; s += kTreeSpacing, ++n) {
      const float tall = 2.2f + vary(n, 1) * 1.4f, crown = 2.4f + vary(n, 2) * 1.2f;
      far.put("Tree Trunk", "Cylinder", side.at(s, kTreeAt, tall / 2), {0.3f, tall, 0.3f}, trunk);
      // The centre is 0.35 of the crown above the trunk's top while half its height is 0.55, so
      // the trunk's end is buried: by 0.6 m for a crown of 3.
      far.put("Tree Crown", "Sphere", side.at(s, kTreeAt, tall + crown * 0.35f),
              {crown, crown * 1.1f, crown}, leaves);
    }
    // A row of blocks along the side, each its own width, height and colour.
    for (float s = -kBuildingAt; s < side.length + kBuildingAt; ++n) {
      // Blocks are 8 to 14 m wide with 2 to 6 floors: a value of 0.5 gives 2 + floor(2.5) = 4
      // floors, or 12.8 m.
      const float wide = 8 + vary(n, 3) * 6, floors = 2 + std::floor(vary(n, 4) * 5);
      const float tall = floors * 3.2f;
      const Vector3 at = side.at(s + wide / 2, kBuildingAt + kBuildingDepth / 2, tall / 2);
      // The wall is 0.8 m narrower than its plot, which leaves a gap between neighbours.
      far.put("Building", "Box", at, {wide - 0.8f, tall, kBuildingDepth}, walls[n % 3],
              side.heading + 90);
      // A band of windows on each floor of the face towards the course.
      for (int floor = 0; floor < static_cast<int>(floors); ++floor)
        far.put("Windows", "Box", side.at(s + wide / 2, kBuildingAt - 0.03f, 1.7f + floor * 3.2f),
                {wide - 2.4f, 1.3f, 0.1f}, window, side.heading + 90)
            .castShadows = false;
      // The loop has no fixed step; each block moves the row on by its own width, and the last may
      // run past the end.
      s += wide;
    }
  }
}

void paintRoad(Placer& place, const CoursePiece& road, Material* white) {
  const Vector3 s = road.size;
  // The longer side is taken as the way the road runs. A piece of 20 by 6 m with x the longer is
  // painted with its heading turned by 90 degrees, so the rest can treat z as the length.
  const bool lengthwise = s.z >= s.x;
  const float length = lengthwise ? s.z : s.x, width = lengthwise ? s.x : s.z;
  const float heading = road.pose.heading + (lengthwise ? 0 : 90);
  GroundPose axis = road.pose;
  axis.heading = heading;
  const Vector3 fw = axis.forward(), right = axis.right();
  // Half the paint's thickness plus 2 mm keeps its underside just above the height s.y; faces in
  // the same plane would flicker.
  const Vector3 centre = road.pose.position(s.y + kPaintThickness / 2 + 0.002f);
  auto line = [&](float across, float from, float to, float thick) {
    const Vector3 at = centre + right * across + fw * ((from + to) / 2);
    place.put("Road Line", "Box", at, {thick, kPaintThickness, to - from}, white, heading)
        .castShadows = false;
  };
  // On 20 m of road the dashes start at -9, -3 and 3; one at 9 would break the 2 m kept free for
  // the stop line.
  for (float z = -length / 2 + 1; z + kDash < length / 2 - 2; z += kDash + kDashGap)
    line(0, z, z + kDash, kLineWidth);
  for (float side : {-1.0f, 1.0f})
    line(side * (width / 2 - 0.35f), -length / 2 + 0.3f, length / 2 - 0.3f, kLineWidth);
  // The stop line across the far end, on the half a car drives on.
  const Vector3 stop = centre + fw * (length / 2 - 1.2f) + right * (width / 4);
  // For a road 6 m wide the line is 2.5 m long and centred 1.5 m to the right, from 0.25 to 2.75 m
  // off the middle.
  place.put("Stop Line", "Box", stop, {width / 2 - 0.5f, kPaintThickness, 0.4f}, white, heading)
      .castShadows = false;
}

}  // namespace

// Builds a car from simple shapes within roughly the size s: x is width, y height and z length,
// with the nose towards +z and the origin on the ground. Heights are worked out from the wheels
// up.
void Scenery::car(Transform& parent, Vector3 s, Material* paint) {
  Placer place(parent);
  Material* glass = place.material("vehicle_glass");
  Material* tyre = place.material("vehicle_tyre");
  Material* trim = place.material("vehicle_trim");
  Material* front = place.material("vehicle_headlight");
  Material* back = place.material("vehicle_taillight");
  // The wheel radius follows the height but stops at 0.36 m: a car 1.4 m tall gets 0.36, one of
  // 0.8 m gets 0.288.
  const float wheel = std::min(0.36f * s.y, 0.36f), bodyLow = wheel * 0.9f;
  // The cabin takes whatever height is left, so the roof ends at s.y. At 1.4 m that is 0.324 below
  // the body, 0.588 of body and 0.488 of cabin.
  const float bodyTall = s.y * 0.42f, cabinTall = s.y - bodyLow - bodyTall;
  const float bodyY = bodyLow + bodyTall / 2, cabinY = bodyLow + bodyTall + cabinTall / 2;
  place.put("Body", "Box", {0, bodyY, 0}, {s.x, bodyTall, s.z}, paint);
  place.put("Cabin", "Box", {0, cabinY, -s.z * 0.06f}, {s.x * 0.84f, cabinTall, s.z * 0.48f},
            paint);
  // The cabin's front is at -0.06 + 0.24 = 0.18 of the length and its back at -0.30. Both panes
  // use those figures, so they must change with the cabin.
  place
      .put("Windscreen", "Box", {0, cabinY, s.z * 0.18f + 0.01f},
           {s.x * 0.76f, cabinTall * 0.72f, 0.04f}, glass)
      .castShadows = false;
  // One block serves both sides: a hundredth wider than the cabin, it shows through each wall, and
  // being shorter it stays hidden at the ends.
  place
      .put("Windows", "Box", {0, cabinY + cabinTall * 0.05f, -s.z * 0.06f},
           {s.x * 0.85f, cabinTall * 0.5f, s.z * 0.42f}, glass)
      .castShadows = false;
  place
      .put("Rear Window", "Box", {0, cabinY, -s.z * 0.3f - 0.01f},
           {s.x * 0.7f, cabinTall * 0.6f, 0.04f}, glass)
      .castShadows = false;
  for (float side : {-1.0f, 1.0f}) {
    place
        .put("Headlight", "Box", {side * s.x * 0.34f, bodyY + bodyTall * 0.15f, s.z / 2 + 0.01f},
             {s.x * 0.2f, bodyTall * 0.28f, 0.04f}, front)
        .castShadows = false;
    place
        .put("Taillight", "Box", {side * s.x * 0.36f, bodyY + bodyTall * 0.15f, -s.z / 2 - 0.01f},
             {s.x * 0.16f, bodyTall * 0.28f, 0.04f}, back)
        .castShadows = false;
    // The centre is one radius up and the diameter two, so the tyres rest on the ground.
    for (float end : {-1.0f, 1.0f})
      place.put("Wheel", "Wheel", {side * (s.x / 2 - 0.1f), wheel, end * s.z * 0.32f},
                {0.24f / 0.25f, 2 * wheel, 2 * wheel}, tyre);
  }
  // Bumpers reach 0.09 m past each end and are 2% wider than the body, so the drawn car is
  // slightly larger than s.
  for (float end : {-1.0f, 1.0f})
    place.put("Bumper", "Box", {0, bodyLow + 0.08f, end * (s.z / 2 + 0.04f)},
              {s.x * 1.02f, 0.16f, 0.1f}, trim);
}

void Scenery::cone(Transform& parent, Vector3 s, Material* paint) {
  Placer place(parent);
  Material* band = place.material("scenery_cone_band");
  // The cone takes the height above the foot, so s.y must be more than 0.04 m.
  const float foot = 0.04f, tall = s.y - foot;
  place.put("Foot", "Box", {0, foot / 2, 0}, {s.x, foot, s.z}, paint);
  place.put("Cone", "Cone", {0, foot + tall / 2, 0}, {s.x * 0.8f, tall, s.z * 0.8f}, paint);
  // The band sits a little proud of the cone where the cone is that wide.
  const float at = 0.55f, wide = s.x * 0.8f * (1 - at) + 0.02f;
  // The cone narrows evenly, so at 0.55 of its height 0.45 of the base width is left. With s.x 0.4
  // that is 0.32 * 0.45 = 0.144 m, plus 0.02 to stand proud.
  place.put("Band", "Cylinder", {0, foot + tall * at, 0}, {wide, tall * 0.14f, wide}, band)
      .castShadows = false;
}

void Scenery::build(const LevelCourse& course, Transform& root) {
  const Footprint f = footprintOf(course);
  if (f.empty()) return;
  GameObject& holder = GameObject::create("Scenery", &root);
  // A child of the holder, so hiding or removing the holder takes the outer rows with it.
  GameObject& farther = GameObject::create("Far", &holder.transform());
  Placer place(holder.transform()), far(farther.transform());
  buildRing(place, far, f);
  // The outer rows are built whatever farDetail says and then switched on or off, so they can be
  // shown later without building again.
  farther.setActive(farDetail);
  Material* white = place.material("scenery_road_paint");
  for (const CoursePiece& piece : course.pieces)
    if (piece.kind == PieceKind::road) paintRoad(place, piece, white);
}

}  // namespace curbside
