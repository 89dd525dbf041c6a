// ParticleBurst: a handful of small pieces thrown out from a point, falling and shrinking away:
// sparks off a knock, confetti over a parked car.
#pragma once

#include <vector>

#include "engine/core/random.h"
#include "engine/core/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// The pieces are child objects with mesh renderers, made once and hidden between bursts, so an
// idle burst costs the renderer nothing and a busy one no more than `count` small boxes.
class ParticleBurst : public Behaviour {
 public:
  static constexpr int kMaxParticles = 64;

  Ref<Mesh> mesh;  // the built-in "Box" when unset
  Ref<Material> material;
  int count = 12;          // pieces per burst, 1..kMaxParticles
  float speed = 4;         // how fast they leave, metres per second
  float spread = 60;       // degrees either side of the burst's direction
  float lifetime = 0.6f;   // seconds of scaled time
  float size = 0.08f;      // edge of a piece at the start; it shrinks to nothing
  float gravity = -9.81f;  // metres per second squared, along y
  bool burstOnEnable = false;

  void onEnable() override;
  void update() override;

  // A burst from a world point, around a world direction. A new burst takes over the pieces.
  void emit(Vector3 point, Vector3 direction);
  // A burst from the object's own position, upwards.
  void burst();
  // Pieces still flying.
  int liveCount() const;

  static void reflect(TypeInfo<ParticleBurst>& t);

 private:
  struct Piece {
    Ref<GameObject> object;
    Vector3 velocity;
    float age = 0;
  };
  bool makePieces();

  std::vector<Piece> pieces_;
  // Pieces that were flying at the last update (or thrown since): none, and there is nothing
  // to move, so the pieces are not looked at.
  int flying_ = 0;
  float size_ = 0;  // the size the live pieces started at
  RandomGenerator random_{7u};
};

}  // namespace curbside
