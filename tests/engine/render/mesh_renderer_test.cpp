// MeshRenderer's own material: painting one renderer leaves the shared asset and the others alone.
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/assets_install.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

// Checks when a renderer draws the shared material and when it draws a copy of its own. The
// fixture puts one textured grey material in the asset library and gives it to two renderers. The
// tests then call material() on the first, which makes the copy, and use the second to see that
// the shared asset is untouched.
class Renderers : public ::testing::Test {
 protected:
  Renderers() {
    registerRenderTypes();
    auto body = std::make_shared<Material>();
    body->name = "Body";
    body->color = Color::grey();
    body->mainTexture =
        Ref<Texture>(engine.assets().add(Texture::checker(4, 1, Color::white(), Color::black())));
    shared = &engine.assets().add(std::move(body));
    // Looping over the addresses of the members lets the body fill in both pointers.
    for (MeshRenderer** r : {&first, &second}) {
      *r = &GameObject::create("Car").addComponent<MeshRenderer>();
      (*r)->sharedMaterial = Ref<Material>(shared);
    }
  }
  Engine engine;
  Material* shared = nullptr;
  MeshRenderer* first = nullptr;
  MeshRenderer* second = nullptr;
};

TEST_F(Renderers, MaterialMakesOnePrivateCopyAndLeavesTheSharedOneAlone) {
  EXPECT_FALSE(first->hasOwnMaterial());
  EXPECT_EQ(first->drawnMaterial(), shared);

  Material& own = first->material();
  own.color = Color::red();
  EXPECT_EQ(&first->material(), &own) << "a second call must not copy again";
  EXPECT_NE(&own, shared);
  // The copy is shallow: it has its own colour but refers to the same texture.
  EXPECT_EQ(own.mainTexture.get(), shared->mainTexture.get());
  EXPECT_EQ(first->drawnMaterial(), &own);
  EXPECT_EQ(first->drawnMaterial()->color, Color::red());
  EXPECT_EQ(shared->color, Color::grey());
  EXPECT_EQ(second->drawnMaterial(), shared);

  // A skin swap on the shared asset still reaches renderers that were never painted.
  shared->mainTexture = Ref<Texture>(engine.assets().add(Texture::solid(Color::blue())));
  EXPECT_EQ(second->drawnMaterial()->mainTexture.get(), shared->mainTexture.get());
}

TEST_F(Renderers, AssigningAnotherSharedMaterialDropsTheCopy) {
  first->material().color = Color::red();
  auto other = std::make_shared<Material>();
  other->name = "Glass";
  first->sharedMaterial = Ref<Material>(&engine.assets().add(std::move(other)));
  // Assigning the field was enough; no call was needed to drop the red copy.
  EXPECT_FALSE(first->hasOwnMaterial());
  EXPECT_EQ(first->drawnMaterial()->name, "Glass");
  // The new copy takes its name from Glass, so it was made from the material now assigned and not
  // from the dropped one.
  EXPECT_EQ(first->material().name, "Glass (Instance)");

  // Without a shared material there is nothing to draw, but material() still gives a usable white
  // one to paint.
  MeshRenderer& bare = GameObject::create("Bare").addComponent<MeshRenderer>();
  EXPECT_EQ(bare.drawnMaterial(), nullptr);
  EXPECT_EQ(bare.material().color, Color::white());
}

TEST_F(Renderers, WorldBoundsFollowThePose) {
  first->mesh = Ref<Mesh>(engine.assets().add(std::make_shared<Mesh>(Mesh::box({2, 2, 2}))));
  first->transform().setLocalPosition({10, 0, 0});
  first->transform().setLocalScale({1, 3, 1});
  Bounds b = first->worldBounds();
  EXPECT_NEAR(b.center.x, 10, 1e-5f);
  // The box is 2 high, so half of it is 1, and the y scale of 3 makes the extent 3.
  EXPECT_NEAR(b.extents.y, 3, 1e-5f);
  // The second renderer never got a mesh, so its bounds are empty rather than an error.
  EXPECT_EQ(second->worldBounds(), Bounds{});
}

}  // namespace
}  // namespace curbside
