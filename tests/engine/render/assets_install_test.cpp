// Render asset loaders: content files become shared assets once, and bad files are named.
#include "engine/render/assets_install.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// A content folder of its own per test, removed afterwards.
class RenderContent : public ::testing::Test {
 protected:
  // The folders and build.json have to exist before the Engine is built on dir_. The asset files
  // come later, written by each test before it first asks for them.
  RenderContent() {
    std::string pattern = (fs::temp_directory_path() / "curbside-render-XXXXXX").string();
    // mkdtemp replaces the X's in place with a unique suffix, so it needs the string's own
    // writable buffer.
    dir_ = mkdtemp(pattern.data());
    for (const char* sub : {"materials", "textures", "sprites"}) fs::create_directories(dir_ / sub);
    write("build.json", R"({"scenes": []})");
    engine_ = std::make_unique<Engine>(EngineOptions{dir_, {}, true});
    installRenderAssets(*engine_);
    registerRenderTypes();
  }
  // The engine goes first, so nothing is left using the folder when it is deleted.
  ~RenderContent() override {
    engine_.reset();
    fs::remove_all(dir_);
  }

  // Replaces a file that already exists. The temporary stream closes at the end of the statement,
  // so the text is on disk before a loader looks for it. The subfolder must exist, as a failed
  // open is not reported.
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(dir_ / relative, std::ios::binary) << text;
  }
  // A PNG whose pixel (x, y) is (x * 10, y * 10, 200, 255).
  void writePng(const std::string& name, int width, int height) {
    // RGBA32 names the byte order in memory, so p[0] to p[3] below are red, green, blue and alpha
    // on any machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Rows are stepped by pitch, not width * 4, because SDL may pad them.
        auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        p[0] = static_cast<std::uint8_t>(x * 10);
        p[1] = static_cast<std::uint8_t>(y * 10);
        p[2] = 200;
        p[3] = 255;
      }
    // A failed ASSERT leaves only this helper; the calling test carries on without its picture.
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / "textures" / (name + ".png")).c_str()), 0);
    SDL_FreeSurface(s);
  }
  template <class T>
  std::string errorFor(const std::string& name) {
    std::string why;
    EXPECT_EQ(assets().find<T>(name, &why), nullptr) << name;
    return why;
  }
  AssetLibrary& assets() { return engine_->assets(); }

  fs::path dir_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(RenderContent, MaterialWithTextureLoadsOnceAndIsShared) {
  writePng("Checker", 4, 3);
  write("materials/Red.json",
        R"({"color": "#ff0000", "texture": "Checker", "floats": {"gloss": 0.5},
            "colors": {"rim": [0, 0, 1]}, "shader": "unlit", "textureScale": [2, 2]})");
  // The file was written after the loaders were installed, so it is read on demand, here at the
  // first find.
  Material* red = assets().find<Material>("Red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->color, Color::red());
  EXPECT_EQ(red->getFloat("gloss"), 0.5f);
  EXPECT_EQ(red->getColor("rim"), Color::blue());
  EXPECT_EQ(red->shader, ShaderKind::unlit);
  ASSERT_TRUE(red->mainTexture);
  EXPECT_EQ(red->mainTexture->width(), 4);
  EXPECT_EQ(red->mainTexture->height(), 3);
  // Pixel (3, 2) was written as 3 * 10 and 2 * 10. The unequal values would expose swapped axes or
  // flipped rows.
  EXPECT_EQ(red->mainTexture->pixel(3, 2), Color::fromBytes(30, 20, 200));
  // Comparing pointers shows that the material refers to the library's one texture and not to a
  // second copy.
  EXPECT_EQ(red->mainTexture.get(), assets().find<Texture>("Checker"));

  ASSERT_TRUE(engine_->scenes().loadFromText(R"({"objects": [
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "Box", "sharedMaterial": "Red"}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "Box", "sharedMaterial": "Red"}]}]})",
                                             "two"));
  auto* a = engine_->world().find("A")->getComponent<MeshRenderer>();
  auto* b = engine_->world().find("B")->getComponent<MeshRenderer>();
  EXPECT_EQ(a->sharedMaterial.get(), red);
  EXPECT_EQ(b->sharedMaterial.get(), red);
  EXPECT_EQ(a->mesh.get(), b->mesh.get());
  // Six faces of two triangles each.
  EXPECT_EQ(a->mesh->triangleCount(), 12u);
}

TEST_F(RenderContent, BadMaterialFilesAreRefusedNamingFileAndField) {
  struct Case {
    std::string name, text, expected;
  };
  // Each expected text is only a part of the message. Deep is valid JSON, 40 arrays inside one
  // another, so what refuses it is the limit of 32.
  const Case cases[] = {
      {"Broken", R"({"color": [1, 0)", "Broken.json: not valid JSON"},
      {"Typo", R"({"colour": [1, 0, 0]})", "Typo.json, field \"colour\": unknown setting"},
      {"Hue", R"({"color": "red"})", "Hue.json, field \"color\": expected a colour"},
      {"NoTex", R"({"texture": "Nowhere"})", "NoTex.json, field \"texture\": unknown asset"},
      {"Shade", R"({"shader": "toon"})", "Shade.json, field \"shader\": expected \"lit\""},
      {"Floats", R"({"floats": {"gloss": "high"}})", "field \"floats.gloss\": expected a number"},
      {"List", R"([1, 2])", "List.json: expected an object"},
      {"Deep", std::string(40, '[') + std::string(40, ']'), "Deep.json: nested deeper than 32"},
  };
  for (const Case& c : cases) {
    write("materials/" + c.name + ".json", c.text);
    std::string why = errorFor<Material>(c.name);
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.name << ": " << why;
  }
  // For a missing file the message must hold the full path, so that the reader knows where it was
  // looked for.
  std::string missing = errorFor<Material>("Absent");
  EXPECT_NE(missing.find((dir_ / "materials" / "Absent.json").string()), std::string::npos)
      << missing;
}

TEST_F(RenderContent, NamesThatLeaveTheirFolderAreRefusedBeforeAnyFileIsRead) {
  // A valid material one level above the materials folder: if names were simply joined to the
  // path, "../secret" would load it.
  write("secret.json", R"({"color": [1, 1, 1]})");
  for (const char* name : {"../secret", "..", "a/b", "a\\b", ".hidden", "", "bad\nname"}) {
    std::string why = errorFor<Material>(name);
    EXPECT_NE(why.find("an asset name cannot"), std::string::npos) << name << ": " << why;
    EXPECT_FALSE(errorFor<Texture>(name).empty());
  }
}

TEST_F(RenderContent, TexturesAreCheckedBeforeDecoding) {
  // A PNG header claiming 5000 x 10; the rest of the file is missing, so decoding would fail.
  std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\0\x0a", 24);
  // The size is stored big-endian: 0x1388 is 5000 and 0x0a is 10. An error naming these numbers
  // shows that the header is checked before any decoding.
  write("textures/Huge.png", header + std::string(17, '\0'));
  write("textures/Text.png", "not an image at all, just some words");
  // Keeps the signature and the start of the header chunk, then claims 16 x 16. That size is
  // acceptable, so the failure has to come from decoding.
  write("textures/Cut.png", header.substr(0, 16) + std::string("\0\0\0\x10\0\0\0\x10", 8));
  struct Case {
    std::string name, expected;
  };
  writePng("Damaged", 16, 16);
  {
    std::ifstream in(dir_ / "textures/Damaged.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    png[png.find("IDAT") + 6] ^= 0x5A;  // inflating the pixels fails
    write("textures/Damaged.png", png);
  }
  // libpng's own messages belong in the error text, not on stderr past the game's log.
  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  std::fflush(stderr);
  // Keeps the real stderr so that it can be put back. Swapping the descriptor itself also catches
  // what C libraries write, which redirecting std::cerr would miss.
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  for (const Case& c :
       {Case{"Huge", "Huge.png: the image is 5000 x 10"}, Case{"Text", "Text.png: not a PNG image"},
        Case{"Cut", "Cut.png: the PNG image cannot be decoded"},
        Case{"Damaged", "Damaged.png: the PNG image cannot be decoded: IDAT: "},
        Case{"Gone", "Gone.png: cannot be read"}}) {
    std::string why = errorFor<Texture>(c.name);
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.name << ": " << why;
  }
  // Flushed while descriptor 2 still points at the capture, so late output is counted and not sent
  // to the real stderr.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  // At the end of the file the position equals its size, so 0 means that nothing was written.
  std::fseek(capture, 0, SEEK_END);
  EXPECT_EQ(std::ftell(capture), 0) << "bytes on stderr";
  std::fclose(capture);
  writePng("Tiles", 2, 2);
  // The settings sit in a JSON file named after the picture. It must be there before the first
  // find, since a loaded texture is not read again.
  write("textures/Tiles.json", R"({"filter": "point", "wrap": "clamp"})");
  Texture* tiles = assets().find<Texture>("Tiles");
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->filter, FilterMode::point);
  EXPECT_EQ(tiles->wrap, TextureWrap::clamp);
  writePng("Odd", 2, 2);
  write("textures/Odd.json", R"({"wrap": "mirror"})");
  // The error has to name the settings file, not the PNG, which is fine.
  EXPECT_NE(errorFor<Texture>("Odd").find("Odd.json, field \"wrap\""), std::string::npos);
}

TEST_F(RenderContent, BuiltInMeshesAndSprites) {
  Mesh* box = assets().find<Mesh>("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(assets().find<Mesh>("Box"), box);
  for (const char* name : kBuiltInMeshes) EXPECT_NE(assets().find<Mesh>(name), nullptr) << name;
  // An unknown mesh name is answered with the list of names that do exist.
  EXPECT_NE(errorFor<Mesh>("Cube").find("Box, Plane, Cylinder, Sphere and Wheel"),
            std::string::npos);

  writePng("Icon", 8, 4);
  Sprite* whole = assets().find<Sprite>("Icon");
  ASSERT_NE(whole, nullptr);
  // With no file in the sprites folder, the texture of that name serves as a sprite covering all
  // of it.
  EXPECT_EQ(whole->rect, Rect(0, 0, 8, 4));
  write("sprites/Corner.json", R"({"texture": "Icon", "rect": [4, 0, 4, 2], "pivot": [0, 0]})");
  Sprite* corner = assets().find<Sprite>("Corner");
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->texture.get(), assets().find<Texture>("Icon"));
  // The rect counts pixels from the top, the uv from the bottom: u = 4 / 8 = 0.5, v = 1 - (0 + 2)
  // / 4 = 0.5, width 4 / 8 and height 2 / 4.
  EXPECT_EQ(corner->uvRect(), Rect(0.5f, 0.5f, 0.5f, 0.5f));
  // The rect would end at x = 4 + 8 = 12, past the texture's width of 8.
  write("sprites/Outside.json", R"({"texture": "Icon", "rect": [4, 0, 8, 2]})");
  EXPECT_NE(errorFor<Sprite>("Outside").find("does not lie inside the 8 x 4 texture"),
            std::string::npos);
}

}  // namespace
}  // namespace curbside
