// Scenery: what stands around a built course so its corridor sits in a town, not on an empty
// plane: kerbs and pavements around it, buildings, trees, lamp posts and fences beyond, and
// lane lines and stop lines painted on its roads. Looks only: nothing here has a collider, so
// driving is the same with or without it.
#pragma once

#include "engine/render/material.h"
#include "engine/scene/transform.h"
#include "game/gameplay/level_table.h"

namespace curbside {

struct Scenery {
  // The farther rows (buildings, trees, fences; under "Scenery/Far") cost frames on a weak
  // machine: the picture's low quality hides them and keeps the kerbs, pavements, lamps and
  // road paint.
  static inline bool farDetail = true;

  // Places the scenery of the course under root, around the footprint of its pieces.
  static void build(const LevelCourse& course, Transform& root);

  // A car's looks under parent, standing on its origin and facing +z: body, cabin, glass,
  // lights, bumpers and four wheels, `size` wide, tall and long, in `paint`.
  static void car(Transform& parent, Vector3 size, Material* paint);
  // A traffic cone under parent, standing on its origin: a square foot, the cone and a band.
  static void cone(Transform& parent, Vector3 size, Material* paint);
};

}  // namespace curbside
