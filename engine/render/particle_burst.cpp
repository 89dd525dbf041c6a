// ParticleBurst: throwing, moving and retiring the pieces.
#include "engine/render/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace curbside {
namespace {

// Any unit vector at right angles to v.
Vector3 across(Vector3 v) {
  // The cross product of nearly parallel vectors is close to zero and has no usable direction, so
  // a steep v is crossed with the x axis instead of up.
  const Vector3 other = std::fabs(v.y) < 0.9f ? Vector3::up() : Vector3{1, 0, 0};
  return Vector3::cross(v, other).normalized();
}

}  // namespace

void ParticleBurst::onEnable() {
  if (burstOnEnable) burst();
}

bool ParticleBurst::makePieces() {
  const int wanted = std::clamp(count, 1, kMaxParticles);
  // Pieces are reused while their number matches the clamped count; a count of 100 asks for 64.
  if (static_cast<int>(pieces_.size()) == wanted) return true;
  if (!mesh) {
    std::string why;
    // The built-in mesh is stored in the field, so later bursts skip the lookup.
    mesh = Engine::current().assets().find<Mesh>("Box", &why);
    if (!mesh) {
      Log::error("ParticleBurst on \"" + gameObject().name + "\": no mesh: " + why);
      return false;
    }
  }
  // A changed count rebuilds the whole set, so the old objects are destroyed before the list
  // forgets them.
  for (Piece& p : pieces_)
    if (GameObject* o = p.object.get()) world().destroy(*o);
  pieces_.clear();
  for (int i = 0; i < wanted; ++i) {
    GameObject& piece = GameObject::create("Piece", &transform());
    MeshRenderer& renderer = piece.addComponent<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.sharedMaterial = material;
    renderer.castShadows = false;
    // Pieces stay inactive until emit places them, which also keeps update and liveCount from
    // treating them as flying.
    piece.setActive(false);
    pieces_.push_back({&piece, {}, 0});
  }
  return true;
}

void ParticleBurst::emit(Vector3 point, Vector3 direction) {
  if (!makePieces()) return;
  // A direction shorter than about 0.001 cannot be normalised reliably, so the burst goes up.
  const Vector3 axis = direction.sqrMagnitude() > 1e-6f ? direction.normalized() : Vector3::up();
  const Vector3 side = across(axis);
  const float cone = std::clamp(spread, 0.0f, 180.0f) * kDegToRad;
  // Fixed for the whole burst, so editing size in flight does not make live pieces jump.
  size_ = size;
  for (Piece& p : pieces_) {
    GameObject* o = p.object.get();
    if (!o) continue;
    // A direction inside the cone, turned a random way round the axis.
    const float tilt = random_.range(0.0f, cone);
    const float turn = random_.range(0.0f, 360.0f);
    const Vector3 out = Quaternion::angleAxis(turn, axis) * side;
    // The axis and out are perpendicular unit vectors, so dir has length one: a tilt of 0 gives
    // the axis, 90 degrees gives out.
    const Vector3 dir = axis * std::cos(tilt) + out * std::sin(tilt);
    // Pieces leave at half to full speed, so a speed of 4 gives 2 to 4 metres per second.
    p.velocity = dir * (speed * random_.range(0.5f, 1.0f));
    p.age = 0;
    o->transform().setPosition(point);
    o->transform().setLocalScale(Vector3::one() * size_);
    o->setActive(true);
  }
  // Without this update would return early and the pieces would hang where they were placed.
  flying_ = static_cast<int>(pieces_.size());
}

void ParticleBurst::burst() {
  emit(transform().position(), Vector3::up());
}

void ParticleBurst::update() {
  const float dt = GameClock::deltaTime();
  if (dt <= 0 || flying_ == 0) return;
  // Keeps the division by life below defined when lifetime is zero or negative.
  const float life = std::max(lifetime, 0.01f);
  // A piece under this object moves by its world move taken into this object's axes; that
  // map is worked out once, at the first live piece, not walked up the tree for every piece.
  Transform& own = transform();
  bool mapped = false;
  Vector3 origin, columns[3];
  // Counted afresh on each pass, so it reaches zero once the last piece has retired and later
  // updates return early.
  flying_ = 0;
  for (Piece& p : pieces_) {
    GameObject* o = p.object.get();
    if (!o || !o->activeSelf()) continue;
    p.age += dt;
    if (p.age >= life) {
      o->setActive(false);
      continue;
    }
    ++flying_;
    // Velocity changes before the move, so this step's gravity already counts in this step's
    // displacement.
    p.velocity.y += gravity * dt;
    Transform& t = o->transform();
    const Vector3 move = p.velocity * dt;
    if (t.parent() == &own) {
      if (!mapped) {
        // Subtracting the mapped origin from each mapped axis cancels this object's position,
        // which must affect points but not moves. The columns then turn any world move into a
        // local one by a weighted sum.
        origin = own.inverseTransformPoint(Vector3::zero());
        columns[0] = own.inverseTransformPoint(Vector3::right()) - origin;
        columns[1] = own.inverseTransformPoint(Vector3::up()) - origin;
        columns[2] = own.inverseTransformPoint(Vector3::forward()) - origin;
        mapped = true;
      }
      t.setLocalPosition(t.localPosition() + columns[0] * move.x + columns[1] * move.y +
                         columns[2] * move.z);
    } else {
      // A piece that has been given another parent cannot use the columns, so it moves in world
      // space.
      t.setPosition(t.position() + move);
    }
    // Shrinks linearly with age: at 0.3 of 0.6 seconds the edge is half of size_. Age is below
    // life here, so the scale stays above zero.
    t.setLocalScale(Vector3::one() * (size_ * (1 - p.age / life)));
  }
}

// Looks at the objects themselves, because flying_ is only recounted in update and would miss a
// piece hidden or destroyed since.
int ParticleBurst::liveCount() const {
  int live = 0;
  for (const Piece& p : pieces_)
    if (const GameObject* o = p.object.get(); o && o->activeSelf()) ++live;
  return live;
}

void ParticleBurst::reflect(TypeInfo<ParticleBurst>& t) {
  t.field("mesh", &ParticleBurst::mesh)
      .field("material", &ParticleBurst::material)
      .field("count", &ParticleBurst::count)
      .field("speed", &ParticleBurst::speed)
      .field("spread", &ParticleBurst::spread)
      .field("lifetime", &ParticleBurst::lifetime)
      .field("size", &ParticleBurst::size)
      .field("gravity", &ParticleBurst::gravity)
      .field("burstOnEnable", &ParticleBurst::burstOnEnable);
  t.operation("burst", &ParticleBurst::burst);
}

}  // namespace curbside
