// The renderer on Mesa's software rasteriser under a private Xvfb: known pixels of a small
// scene, batching, uploads and the UI on top.
#include "engine/render/gl/gl_renderer.h"

#include <gtest/gtest.h>

#include "tests/engine/render_gl/scene_fixture.h"

namespace curbside::testing {
namespace {

// Renders small scenes through the RenderWorld fixture and checks single pixels, whole pictures
// and the renderer's counters. world->draw() steps the engine one frame, renders and reads the
// picture back, so a change to the scene shows from the next draw; RenderWorld::at then finds the
// pixel where a world point appears through a camera. The counters are read from stats() after the
// draw they describe. Some tests draw repeatedly on one renderer, since reused shadow maps and
// saved uploads depend on earlier draws, and two create a second renderer with other options for
// the same scene.
TEST_F(RenderTest, RedBoxIsRedAndLitFacesAreBrighterThanShadedOnes) {
  Camera& camera = world->standardScene();
  RgbaImage image = world->draw();
  keep(image, "standard");

  // The middle of the front face: the box is 1 wide around (0, 0.5, 0), so that face lies at z =
  // -0.5.
  Color middle = RenderWorld::at(image, camera, {0, 0.5f, -0.5f});
  EXPECT_GT(middle.r, 0.5f) << middle;
  EXPECT_LT(middle.g, 0.25f) << middle;
  EXPECT_LT(middle.b, 0.25f) << middle;

  // The front faces the sun, the right side faces away from it.
  Color front = RenderWorld::at(image, camera, {0, 0.5f, -0.5f});
  // The light travels towards +x, so the face at x = 0.5 gets none of it directly.
  Color right = RenderWorld::at(image, camera, {0.5f, 0.5f, 0});
  EXPECT_GT(front.r, right.r + 0.2f) << front << " vs " << right;

  // The box's shadow on the ground, against open ground the same distance away.
  Vector3 shadow = Vector3(0, 1, 0) + kSunTravel * (1.0f / -kSunTravel.y) * 0.8f;
  // Scaling by 1 / -y makes the light drop exactly 1, the box's height, so the top's centre would
  // land at (0.6, 0, 0.9). Taking 0.8 of that and flattening it gives (0.48, 0, 0.72), inside the
  // shadow and just behind the box.
  shadow.y = 0;
  Color shaded = RenderWorld::at(image, camera, shadow);
  Color open = RenderWorld::at(image, camera, {-shadow.x - 1.0f, 0, shadow.z});
  EXPECT_LT(RenderWorld::brightness(shaded) + 0.15f, RenderWorld::brightness(open))
      << shaded << " vs " << open;
}

TEST_F(RenderTest, EachMaterialAndMeshPairIsOneDrawAndUploadsHappenOncePerRevision) {
  world->camera({0, 20, -30}, {0, 0, 0});
  world->sun(kSunTravel);
  auto texture = Texture::checker(8, 2, Color::white(), Color::black());
  texture->name = "Checker";
  world->engine.assets().add(texture);
  std::shared_ptr<Material> materials[4];
  for (int i = 0; i < 4; ++i)
    materials[i] = world->material("M" + std::to_string(i), Color::white());
  // Just M0 gets the texture, so the upload count below follows this one texture.
  materials[0]->mainTexture = Ref<Texture>(texture.get());
  for (int i = 0; i < 200; ++i)
    world->box("B" + std::to_string(i),
               {static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20)},
               Vector3::one() * 0.5f, *materials[i % 4]);
  world->draw();
  RenderStats first = world->renderer->stats();
  EXPECT_EQ(first.scene.renderers, 200);
  // The 200 boxes share one mesh and take the four materials in turn, so each draw carries 50
  // instances.
  EXPECT_EQ(first.scene.drawCalls, 4);
  EXPECT_EQ(first.scene.instances, 200);
  EXPECT_EQ(first.scene.shadowDrawCalls, 1) << "the shadow pass needs only the mesh";

  world->draw();
  // The draw before this changes nothing and the one after has one new pixel, so the two together
  // may add a single texture upload and no mesh upload.
  texture->setPixel(0, 0, Color::red());
  world->draw();
  RenderStats later = world->renderer->stats();
  EXPECT_EQ(later.meshUploads, first.meshUploads);
  EXPECT_EQ(later.textureUploads, first.textureUploads + 1);

  // A renderer that gets its own material copy draws apart from the rest.
  world->engine.world().find("B0")->getComponent<MeshRenderer>()->material().color = Color::red();
  world->draw();
  // Four shared batches, M0's now with 49 boxes, and one more for B0 alone.
  EXPECT_EQ(world->renderer->stats().scene.drawCalls, 5);
}

TEST_F(RenderTest, APassHandedToTheDriverInPartsDrawsTheSamePicture) {
  world->standardScene();
  std::shared_ptr<Material> materials[3] = {world->material("A", Color(0.2f, 0.6f, 0.3f)),
                                            world->material("B", Color(0.3f, 0.3f, 0.8f)),
                                            world->material("Glass", Color(1, 1, 1, 0.4f))};
  // Enough spheres for a pass worth handing over in parts; the glass is one batch of boxes, so
  // its blending order is the same either way.
  for (int i = 0; i < 48; ++i)
    world->box("P" + std::to_string(i),
               {static_cast<float>(i % 8) - 4, 0.3f, static_cast<float>(i / 8) - 1},
               Vector3::one() * 0.4f, *materials[i % 3], i % 3 == 2 ? "Box" : "Sphere");
  RgbaImage parts = world->draw();
  // If the pass had gone over whole, the comparison below would set two equal paths against each
  // other and prove nothing.
  ASSERT_GT(world->renderer->stats().scene.handOvers, 0);

  std::string error;
  GlRendererOptions whole;
  whole.passParts = 1;
  auto single = GlRenderer::create(error, whole);
  ASSERT_TRUE(single) << error;
  // Rendered without another engine.frame(), so both renderers see the scene in the same state and
  // the pictures can be compared byte for byte.
  single->render(world->engine, kWidth, kHeight);
  EXPECT_EQ(single->stats().scene.handOvers, 0);
  EXPECT_TRUE(single->readPixels().pixels == parts.pixels);
}

// A white square turned on black: drawn with one sample a pixel its slanted edges have only the
// two colours; smoothed they get the shades between, and the flat areas stay exactly as drawn.
TEST_F(RenderTest, SmoothedEdgesGetShadesBetweenAndFlatAreasStayAsDrawn) {
  Camera& camera = world->camera({0, 0, -5}, {0, 0, 0});
  camera.clearFlags = CameraClear::solidColor;
  camera.backgroundColor = Color::black();
  Material& white = *world->material("White", Color::white());
  // Unlit keeps the square one flat white with no light in the scene, so any grey in the picture
  // comes from its edges.
  white.shader = ShaderKind::unlit;
  world->box("Square", {0, 0, 0}, {2, 2, 0.1f}, white)
      .transform()
      .setLocalRotation(Quaternion::euler(0, 0, 20));
  // Counts pixels clearly neither black nor white. Reading the red byte of each four is enough, as
  // the scene has no colour but greys.
  auto shades = [](const RgbaImage& image) {
    int between = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
      if (image.pixels[i] > 25 && image.pixels[i] < 230) ++between;
    return between;
  };
  const RgbaImage plain = world->draw();
  keep(plain, "edges_plain");
  EXPECT_EQ(shades(plain), 0);

  std::string error;
  GlRendererOptions options;
  options.smoothEdges = true;
  auto smoothing = GlRenderer::create(error, options);
  ASSERT_TRUE(smoothing) << error;
  smoothing->render(world->engine, kWidth, kHeight);
  const RgbaImage smooth = smoothing->readPixels();
  keep(smooth, "edges_smoothed");
  // The square's sides are about 83 pixels long: shades along at least half of its outline.
  EXPECT_GT(shades(smooth), 166);
  // The middle lies well inside the square and (5, 5) well out on the background, so neither is
  // touched by an edge.
  EXPECT_TRUE(smooth.pixel(kWidth / 2, kHeight / 2) == plain.pixel(kWidth / 2, kHeight / 2));
  EXPECT_TRUE(smooth.pixel(5, 5) == plain.pixel(5, 5));
}

TEST_F(RenderTest, ATexturedMaterialShowsItsTexture) {
  Camera& camera = world->standardScene();
  auto texture = Texture::solid(Color::green());
  texture->name = "Green";
  world->engine.assets().add(texture);
  Material& m = *world->material("Crate", Color::white());
  // The material stays white, so the green can come from the texture alone.
  m.mainTexture = Ref<Texture>(texture.get());
  world->box("Crate", {-2, 0.5f, 0}, Vector3::one(), m);
  Color c = RenderWorld::at(world->draw(), camera, {-2, 0.5f, -0.5f});
  EXPECT_GT(c.g, c.r + 0.3f) << c;
  EXPECT_GT(c.g, c.b + 0.3f) << c;
}

TEST_F(RenderTest, AGroundThatReceivesNoShadowsAndABoxThatCastsNoneShowNoShadow) {
  Camera& camera = world->standardScene();
  Vector3 spot = Vector3(0, 1, 0) + kSunTravel * (1.0f / -kSunTravel.y) * 0.8f;
  spot.y = 0;
  const Vector3 open{-spot.x - 1.0f, 0, spot.z};
  MeshRenderer& ground = *world->engine.world().find("Ground")->getComponent<MeshRenderer>();
  MeshRenderer& box = *world->engine.world().find("Red")->getComponent<MeshRenderer>();
  struct Case {
    bool groundReceives, boxCasts, shadowSeen;
  };
  // The first case is the control that shows the shadow can be seen at this spot; the other two
  // each switch off one side of it.
  for (auto c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    ground.receiveShadows = c.groundReceives;
    box.castShadows = c.boxCasts;
    RgbaImage image = world->draw();
    const float shaded = RenderWorld::brightness(RenderWorld::at(image, camera, spot));
    const float lit = RenderWorld::brightness(RenderWorld::at(image, camera, open));
    // Compares two truth values, so a shadow that shows when it should not fails as well as one
    // that is absent.
    EXPECT_EQ(shaded + 0.15f < lit, c.shadowSeen) << "receives " << c.groundReceives << ", casts "
                                                  << c.boxCasts << ": " << shaded << " vs " << lit;
  }
}

TEST_F(RenderTest, AStillSceneKeepsItsShadowMapAndAMovedCasterTakesItsShadowAlong) {
  Camera& camera = world->standardScene();
  // Where the box's shadow falls beside it, for the box at x and at x - 2.
  Vector3 spot = Vector3(0, 1, 0) + kSunTravel * (1.0f / -kSunTravel.y) * 0.8f;
  spot.y = 0;
  // The shadow shifts by as much as the box, 2 to the left. The open spot lies on the sun's side
  // of the box, clear of the shadow in both positions.
  const Vector3 moved = spot - Vector3(2, 0, 0), open{1.5f, 0, -1.5f};
  auto darkAt = [&](const RgbaImage& image, Vector3 p) {
    return RenderWorld::brightness(RenderWorld::at(image, camera, p)) + 0.15f <
           RenderWorld::brightness(RenderWorld::at(image, camera, open));
  };
  world->draw();
  // The first draw has no earlier map to keep; the second, with nothing changed, does.
  EXPECT_FALSE(world->renderer->stats().scene.shadowMapReused);
  RgbaImage still = world->draw();
  EXPECT_TRUE(world->renderer->stats().scene.shadowMapReused);
  EXPECT_TRUE(darkAt(still, spot));

  Transform& red = world->engine.world().find("Red")->transform();
  // Only x changes: another height or depth would put the shadow somewhere other than at moved.
  red.setLocalPosition({-2, red.localPosition().y, red.localPosition().z});
  RgbaImage after = world->draw();
  EXPECT_FALSE(world->renderer->stats().scene.shadowMapReused);
  EXPECT_TRUE(darkAt(after, moved));
  EXPECT_FALSE(darkAt(after, spot));
}

TEST_F(RenderTest, ACameraMovingALittleKeepsTheShadowMapAndFarRedrawsIt) {
  Camera& camera = world->standardScene();
  Vector3 spot = Vector3(0, 1, 0) + kSunTravel * (1.0f / -kSunTravel.y) * 0.8f;
  spot.y = 0;
  world->draw();
  // From 40 m back the shadow is too small to find in the picture; the last case comes back.
  struct Case {
    Vector3 at;
    bool reused, shadowVisible;
  };
  // Each case starts from the map the one before left. The first two stay within a few tenths of
  // the starting place; the third goes 40 m back and replaces the map, so returning has to draw it
  // anew.
  for (auto c : {Case{{2.8f, 3, -5}, true, true}, Case{{2.8f, 3.2f, -5.3f}, true, true},
                 Case{{2.5f, 3, -45}, false, false}, Case{{2.5f, 3, -5}, false, true}}) {
    // The position is set first, because lookAt turns the camera from where it stands.
    camera.transform().setLocalPosition(c.at);
    camera.transform().lookAt({0, 0.3f, 0});
    RgbaImage image = world->draw();
    EXPECT_EQ(world->renderer->stats().scene.shadowMapReused, c.reused) << c.at;
    if (!c.shadowVisible) continue;
    Color shaded = RenderWorld::at(image, camera, spot);
    Color open = RenderWorld::at(image, camera, {-spot.x - 1.0f, 0, spot.z});
    EXPECT_LT(RenderWorld::brightness(shaded) + 0.15f, RenderWorld::brightness(open))
        << c.at << ": " << shaded << " vs " << open;
  }
}

TEST_F(RenderTest, CamerasDrawInDepthOrderIntoTheirViewports) {
  world->standardScene().viewport = Rect(0, 0, 0.5f, 1);
  Camera& overlay = world->camera({0, 3, -5}, {0, 0, 0});
  overlay.depth = 1;
  overlay.viewport = Rect(0.5f, 0, 0.5f, 1);
  overlay.clearFlags = CameraClear::solidColor;
  overlay.backgroundColor = Color::blue();
  overlay.farClipPlane = 1;  // sees nothing but its background
  RgbaImage image = world->draw();
  keep(image, "viewports");
  // x = 240 is the middle of the right half, which spans 160 to 319.
  EXPECT_EQ(image.pixel(kWidth * 3 / 4, 10), Color::blue());
  EXPECT_GT(image.pixel(kWidth / 4, 5).b, 0.6f) << "sky in the left half";
  // The sky is blue too, so this tells it from the overlay's background spilling into the left
  // half.
  EXPECT_NE(image.pixel(kWidth / 4, 5), Color::blue());
}

TEST_F(RenderTest, ACameraClearedOverByALaterOneIsNotDrawn) {
  Camera& under = world->standardScene();
  Camera& top = world->camera({0, 3, -5}, {0, 0, 0});
  top.depth = 1;
  top.backgroundColor = Color::blue();
  top.farClipPlane = 1;  // sees nothing but its background
  struct Case {
    CameraClear topClear;
    Rect topViewport;
    int drawn;
  };
  // A camera can be skipped only if a later one repaints every pixel it would fill. A viewport
  // from -0.1 to 1.1 still covers the screen, but clearing depth alone keeps the colours beneath,
  // and a height of 0.98 leaves a strip of about 5 of the 240 rows uncovered.
  for (auto c : {Case{CameraClear::solidColor, Rect(0, 0, 1, 1), 1},
                 Case{CameraClear::sky, Rect(-0.1f, 0, 1.2f, 1), 1},
                 Case{CameraClear::depthOnly, Rect(0, 0, 1, 1), 2},
                 Case{CameraClear::solidColor, Rect(0, 0, 1, 0.98f), 2}}) {
    top.clearFlags = c.topClear;
    top.viewport = c.topViewport;
    RgbaImage image = world->draw();
    EXPECT_EQ(world->renderer->stats().scene.camerasDrawn, c.drawn)
        << static_cast<int>(c.topClear) << " " << c.topViewport;
    // The picture is what it would be with both drawn: the top's clear, or the box beneath.
    if (c.topClear == CameraClear::solidColor)
      EXPECT_EQ(image.pixel(kWidth / 2, kHeight / 2), Color::blue());
    else if (c.topClear == CameraClear::depthOnly)
      EXPECT_GT(RenderWorld::at(image, under, {0, 0.5f, -0.5f}).r, 0.5f);
  }
}

TEST_F(RenderTest, FogTurnsDistantGroundToTheFogColour) {
  Camera& camera = world->standardScene();
  RenderSettings& settings = GameObject::create("Settings").addComponent<RenderSettings>();
  settings.fog = true;
  // Neither the grey ground nor the red box is green, so strong green with little red can only be
  // fog.
  settings.fogColor = Color(0.0f, 1.0f, 0.0f);
  settings.fogDensity = 0.08f;
  RgbaImage image = world->draw();
  Color near = RenderWorld::at(image, camera, {0, 0.5f, -0.5f});
  // About 18 units from the camera, against about 6 for the box's front.
  Color far = RenderWorld::at(image, camera, {-8, 0, 9});
  EXPECT_GT(far.g, 0.8f) << far;
  EXPECT_LT(far.r, 0.3f) << far;
  EXPECT_GT(near.r, near.g) << near;
}

TEST_F(RenderTest, APoseOverrideMovesWhatIsDrawnAndItsChildrenButNotTheTransform) {
  Camera& camera = world->standardScene();
  GameObject* red = world->engine.world().find("Red");
  MeshRenderer& cap = world->box("Cap", {0, 0, 0}, {0.5f, 0.5f, 0.5f},
                                 *world->material("Blue", Color(0.1f, 0.1f, 0.9f)));
  cap.transform().setParent(&red->transform(), false);
  // Relative to the red box, so the cap must follow the overridden pose: with the box at (-2, 0.5,
  // 0) its centre is at (-2, 1.5, 0) and its front at z = -0.25.
  cap.transform().setLocalPosition({0, 1, 0});
  const Transform* moved = &red->transform();
  world->renderer->setPoseOverride([moved](const Transform& t, Vector3& p, Quaternion& r) {
    // False leaves a transform with its own pose; p and r are filled only for the one that is
    // moved.
    if (&t != moved) return false;
    p = {-2, 0.5f, 0};
    r = Quaternion::identity();
    return true;
  });
  RgbaImage image = world->draw();
  keep(image, "pose_override");
  // Red less green is near zero on grey ground, so brightness alone cannot pass for the box.
  auto redness = [](Color c) { return c.r - c.g; };
  EXPECT_GT(redness(RenderWorld::at(image, camera, {-2, 0.5f, -0.5f})), 0.4f);
  EXPECT_LT(redness(RenderWorld::at(image, camera, {0, 0.5f, -0.5f})), 0.1f) << "nothing left";
  Color top = RenderWorld::at(image, camera, {-2, 1.5f, -0.25f});
  EXPECT_GT(top.b, top.r + 0.3f) << top;
  EXPECT_EQ(red->transform().position(), Vector3(0, 0.5f, 0));
}

}  // namespace
}  // namespace curbside::testing
