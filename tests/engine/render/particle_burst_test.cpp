// ParticleBurst: a burst throws its pieces out around its direction, they fall and shrink, and
// they are all put away once their time is up; a new burst takes them over.
#include "engine/render/particle_burst.h"

#include <gtest/gtest.h>

#include "engine/render/assets_install.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace curbside {
namespace {

// Throws bursts in a real Engine and reads the result back from the burst's child transforms, one
// child per piece. Settings are written to the public fields before emit(), frames are run to move
// time on, and positions, scales and the live count are then checked. The first test follows one
// burst through its life and a second throw; the other compares two bursts piece by piece in world
// space.
TEST(ParticleBurst, PiecesFlyOutFallShrinkAndAreAllPutAway) {
  registerRenderTypes();
  Engine engine;
  auto box = std::make_shared<Mesh>(Mesh::box(Vector3::one()));
  box->name = "Box";
  engine.assets().add(std::move(box));
  ParticleBurst& burst = GameObject::create("Sparks").addComponent<ParticleBurst>();
  burst.count = 10;
  burst.speed = 5;
  burst.spread = 30;
  burst.lifetime = 0.5f;
  burst.size = 0.1f;
  engine.runFrames(1);
  EXPECT_EQ(burst.liveCount(), 0) << "nothing shows before a burst";

  const Vector3 at{2, 1, 0};
  burst.emit(at, {1, 0, 0});
  EXPECT_EQ(burst.liveCount(), 10);
  engine.runFrames(12);  // 0.2 s
  int pieces = 0;
  for (Transform* t : burst.transform().children()) {
    const GameObject& piece = t->gameObject();
    // Pieces that are put away stay as inactive children, so they are left out of the count.
    if (!piece.activeSelf()) continue;
    ++pieces;
    const Vector3 moved = t->position() - at;
    // At speed 5, 0.2 s carries a piece about 1 unit, which the upper bound of 1.1 just allows.
    EXPECT_GT(moved.x, 0.2f) << "thrown along the burst's direction";
    EXPECT_LT(moved.x, 1.1f);
    EXPECT_LT(t->localScale().x, 0.1f) << "shrinking";
    EXPECT_NE(piece.getComponent<MeshRenderer>()->mesh.get(), nullptr);
  }
  EXPECT_EQ(pieces, 10);
  // 12 + 20 frames make about 0.53 s, just past the lifetime of 0.5 s.
  engine.runFrames(20);
  EXPECT_EQ(burst.liveCount(), 0) << "all put away after their lifetime";
  burst.emit(at, Vector3::up());
  EXPECT_EQ(burst.liveCount(), 10);
  EXPECT_EQ(burst.transform().childCount(), 10) << "the same pieces again, none added";
}

TEST(ParticleBurst, PiecesFlyTheSameInTheWorldUnderATurnedScaledParent) {
  registerRenderTypes();
  Engine engine;
  auto box = std::make_shared<Mesh>(Mesh::box(Vector3::one()));
  box->name = "Box";
  engine.assets().add(std::move(box));
  // Two bursts thrown the same way: one alone, one under turned and unevenly scaled parents.
  ParticleBurst& plain = GameObject::create("Plain").addComponent<ParticleBurst>();
  GameObject& outer = GameObject::create("Outer");
  outer.transform().setPositionAndRotation({4, 2, -3}, Quaternion::euler(10, 35, 0));
  outer.transform().setLocalScale({2, 0.5f, 1});
  GameObject& inner = GameObject::create("Inner", &outer.transform());
  inner.transform().setLocalPosition({1, 0, 2});
  inner.transform().setLocalRotation(Quaternion::euler(0, -60, 20));
  inner.transform().setLocalScale({1, 3, 0.25f});
  ParticleBurst& nested = inner.addComponent<ParticleBurst>();
  for (ParticleBurst* b : {&plain, &nested}) {
    b->count = 6;
    b->speed = 4;
    b->lifetime = 1;
    b->emit({1, 1, 1}, {0, 1, 1});
  }
  engine.runFrames(20);
  const auto& a = plain.transform().children();
  const auto& b = nested.transform().children();
  // Fatal on a mismatch, because the loop indexes both lists by a's size.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Without this, two sets of pieces that never left the start would pass the comparison below.
    EXPECT_GT(Vector3::distance(a[i]->position(), {1, 1, 1}), 0.5f) << "moved, piece " << i;
    EXPECT_LT(Vector3::distance(a[i]->position(), b[i]->position()), 1e-3f) << "piece " << i;
  }
}

}  // namespace
}  // namespace curbside
