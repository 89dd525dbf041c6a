// The town around a course: at high quality it stands whole, at low quality its farther rows
// (buildings and their windows, trees, fences) are hidden and the kerbs, lamps and road paint
// stay; none of it has a collider, so driving is the same either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/scenery.h"
#include "game/register_game_types.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

struct Seen {
  int far = 0, near = 0, colliders = 0;
};

Seen sceneryOfLevel2(bool farDetail) {
  registerAllTypes();
  resetGameStatics();
  Scenery::farDetail = farDetail;
  const fs::path data =
      fs::temp_directory_path() / ("curbside-scenery-" + std::to_string(::getpid()));
  fs::remove_all(data);
  Seen seen;
  {
    Engine engine(EngineOptions{CURBSIDE_CONTENT_DIR, data, true});
    installGameLayers(engine, true);
    EXPECT_TRUE(startAtLevel(engine, 2));
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60);
    GameObject* town = engine.world().find("Scenery");
    EXPECT_TRUE(town);
    if (!town) return seen;
    engine.world().forEachObject(
        [&](GameObject& o) {
          bool inTown = false;
          for (Transform* t = &o.transform(); t; t = t->parent())
            if (&t->gameObject() == town) inTown = true;
          if (!inTown) return true;
          if (o.getComponent<Collider>()) ++seen.colliders;
          if (!o.getComponent<MeshRenderer>() || !o.activeInHierarchy()) return true;
          const std::string& n = o.name;
          if (n == "Building" || n == "Windows" || n == "Tree Crown" || n == "Fence Rail")
            ++seen.far;
          if (n == "Kerb" || n == "Lamp Post" || n == "Road Line") ++seen.near;
          return true;
        },
        true);
  }
  resetGameStatics();
  fs::remove_all(data);
  return seen;
}

TEST(Scenery, LowQualityHidesTheFartherRowsAndKeepsTheNearOnes) {
  const Seen high = sceneryOfLevel2(true);
  const Seen low = sceneryOfLevel2(false);
  EXPECT_GT(high.far, 20);
  EXPECT_GT(high.near, 10);
  EXPECT_EQ(low.far, 0) << "a far thing still shows at low quality";
  EXPECT_EQ(low.near, high.near);
  EXPECT_EQ(high.colliders, 0);
}

}  // namespace
}  // namespace curbside
