// Scenery: what stands around a built course so its corridor sits in a town, not on an empty
// plane: kerbs and pavements around it, buildings, trees, lamp posts and fences beyond, and
// lane lines and stop lines painted on its roads. Looks only: nothing here has a collider, so
// driving is the same with or without it.
#pragma once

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
};

}  // namespace curbside
