// Loaders for meshes, textures, materials and sprites, and the shared content-file checks.
#include "engine/render/assets_install.h"

#include <fstream>
#include <iterator>

#include "engine/core/bounded_json.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/sprite.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

// Turns asset names into meshes, textures, materials and sprites for the engine's asset library.
// installRenderAssets registers one loader per kind; meshes are built in code, while the others
// get a checked path from contentFile and read JSON through readContentJson, which caps size and
// nesting. The loaders walk the keys of a document strictly, so an unknown key or a bad value
// rejects the whole asset. Failures travel as null or an empty optional, with the reason in the
// caller's string. Sprites in turn ask the library for their texture.
constexpr std::size_t kMaxDescriptionBytes = 1024 * 1024;
constexpr int kMaxJsonDepth = 32;

// Matches the name exactly, including case, and builds the shape afresh on each call; keeping one
// shared copy is left to the library. Null means the name is unknown, and the caller writes the
// message. Round shapes take a radius, so 0.5 gives a diameter of 1.
std::shared_ptr<Mesh> builtInMesh(const std::string& name) {
  Mesh mesh;
  if (name == "Box")
    mesh = Mesh::box(Vector3::one());
  else if (name == "Plane")
    mesh = Mesh::plane(1, 1);
  else if (name == "Cylinder")
    mesh = Mesh::cylinder(0.5f, 1.0f);
  else if (name == "Cone")
    mesh = Mesh::cone(0.5f, 1.0f);
  else if (name == "Sphere")
    mesh = Mesh::sphere(0.5f);
  else if (name == "Wheel")
    mesh = Mesh::wheel(0.5f, 0.25f);
  else
    return nullptr;
  return std::make_shared<Mesh>(std::move(mesh));
}

// Decodes one value with the scene files' field rules, errors naming the file and key.
template <class V>
bool decodeValue(const nlohmann::json& j, V& value, const std::string& file, const std::string& key,
                 AssetLibrary& assets, std::string& why) {
  // A fresh context for each value, so failed() speaks of this value alone. Just the first error
  // is passed on, and why stays untouched on success.
  LoadContext ctx(file, &assets);
  ctx.setField(key);
  FieldTraits<V>::decode(j, value, ctx);
  if (ctx.failed()) why = ctx.errors().front();
  return !ctx.failed();
}

std::string keyError(const std::string& file, const std::string& key, const std::string& what) {
  return file + ", field \"" + key + "\": " + what;
}

// Starts from a default Material and overwrites what the file names, so an empty object gives the
// defaults. The material is handed out after the last key has passed, so a half-read one never
// reaches the library.
std::shared_ptr<Asset> loadMaterial(Engine& engine, const std::string& name, std::string& why) {
  auto path = contentFile(engine, name, "materials", ".json", why);
  if (!path) return nullptr;
  auto doc = readContentJson(*path, kMaxDescriptionBytes, why);
  if (!doc) return nullptr;
  const std::string file = path->string();
  if (!doc->is_object()) {
    why = file + ": expected an object of material settings";
    return nullptr;
  }
  AssetLibrary& assets = engine.assets();
  auto material = std::make_shared<Material>();
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& value = it.value();
    bool ok = true;
    if (key == "color") {
      ok = decodeValue(value, material->color, file, key, assets, why);
    } else if (key == "texture") {
      ok = decodeValue(value, material->mainTexture, file, key, assets, why);
    } else if (key == "textureScale") {
      ok = decodeValue(value, material->mainTextureScale, file, key, assets, why);
    } else if (key == "textureOffset") {
      ok = decodeValue(value, material->mainTextureOffset, file, key, assets, why);
    } else if (key == "shader") {
      // Comparing a JSON value of another type with a string gives false and does not throw, so a
      // number here ends in the error branch with a description of what was found.
      if (value == "lit") {
        material->shader = ShaderKind::lit;
      } else if (value == "unlit") {
        material->shader = ShaderKind::unlit;
      } else {
        why = keyError(file, key, "expected \"lit\" or \"unlit\", found " + describeJson(value));
        ok = false;
      }
    } else if (key == "marking") {
      // Checked first because get<bool> throws on a value of another type, while these loaders
      // report errors through why.
      if (!value.is_boolean()) {
        why = keyError(file, key, "expected true or false, found " + describeJson(value));
        ok = false;
      } else {
        material->marking = value.get<bool>();
      }
    } else if (key == "floats" || key == "colors") {
      if (!value.is_object()) {
        why = keyError(file, key, "expected an object of named values");
        return nullptr;
      }
      // Testing ok in the loop condition stops at the first bad entry, so its message is not
      // overwritten by a later one.
      for (auto p = value.begin(); ok && p != value.end(); ++p) {
        // The error then names the nested key: entry "gloss" under "floats" is reported as
        // "floats.gloss".
        std::string entry = key + "." + p.key();
        if (key == "floats") {
          float f = 0;
          ok = decodeValue(p.value(), f, file, entry, assets, why);
          if (ok) material->setFloat(p.key(), f);
        } else {
          Color c;
          ok = decodeValue(p.value(), c, file, entry, assets, why);
          if (ok) material->setColor(p.key(), c);
        }
      }
    } else {
      why = keyError(file, key, "unknown setting");
      ok = false;
    }
    // The single exit for branches that set ok to false; a new setting has to fill why before it
    // does so.
    if (!ok) return nullptr;
  }
  return material;
}

// Loads the PNG, then applies the optional settings file beside it. Without that file the texture
// keeps its default filter, wrap and mipmaps; a settings file that is present but wrong fails the
// whole texture, so a typing error does not pass unnoticed.
std::shared_ptr<Asset> loadTexture(Engine& engine, const std::string& name, std::string& why) {
  auto path = contentFile(engine, name, "textures", ".png", why);
  if (!path) return nullptr;
  auto texture = Texture::loadPng(*path, why);
  if (!texture) return nullptr;

  // The name has already passed contentFile's check above, so the path is joined directly here.
  std::filesystem::path sidecar = engine.options().contentDir / "textures" / (name + ".json");
  std::error_code ec;
  // The error_code form does not throw; if the lookup itself fails, the result is false and the
  // texture is used without settings.
  if (!std::filesystem::exists(sidecar, ec)) return texture;
  auto doc = readContentJson(sidecar, kMaxDescriptionBytes, why);
  if (!doc) return nullptr;
  const std::string file = sidecar.string();
  if (!doc->is_object()) {
    why = file + ": expected an object of texture settings";
    return nullptr;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& value = it.value();
    // Each branch tests key and value together, so a known key with a wrong value falls through to
    // the last-but-one branch. {"filter": "cubic"} and {"mipmaps": 1} are reported as unexpected
    // values, {"filtr": "point"} as an unknown setting. A new key must be added to that branch
    // too.
    if (key == "filter" && value == "point") {
      texture->filter = FilterMode::point;
    } else if (key == "filter" && value == "bilinear") {
      texture->filter = FilterMode::bilinear;
    } else if (key == "filter" && value == "trilinear") {
      texture->filter = FilterMode::trilinear;
    } else if (key == "wrap" && value == "repeat") {
      texture->wrap = TextureWrap::repeat;
    } else if (key == "wrap" && value == "clamp") {
      texture->wrap = TextureWrap::clamp;
    } else if (key == "mipmaps" && value.is_boolean()) {
      texture->mipmaps = value.get<bool>();
    } else if (key == "filter" || key == "wrap" || key == "mipmaps") {
      why = keyError(file, key, "unexpected value " + describeJson(value));
      return nullptr;
    } else {
      why = keyError(file, key, "unknown setting");
      return nullptr;
    }
  }
  return texture;
}

// Has two sources: a JSON description, or, when there is none, the texture of the same name taken
// whole. A description that exists but is wrong is an error and does not fall back to the texture.
std::shared_ptr<Asset> loadSprite(Engine& engine, const std::string& name, std::string& why) {
  auto path = contentFile(engine, name, "sprites", ".json", why);
  if (!path) return nullptr;
  AssetLibrary& assets = engine.assets();
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec)) {
    // No description: the whole texture of the same name.
    std::string textureWhy;
    // The texture's own reason goes into a separate string, so the message below can name both
    // things that were tried.
    Texture* texture = assets.find<Texture>(name, &textureWhy);
    if (!texture) {
      why = "neither " + path->string() + " nor a texture of that name: " + textureWhy;
      return nullptr;
    }
    return Sprite::create(
        *texture,
        Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
        {0.5f, 0.5f});
  }
  auto doc = readContentJson(*path, kMaxDescriptionBytes, why);
  if (!doc) return nullptr;
  const std::string file = path->string();
  // The texture is the one required key, since the rectangle is defaulted and checked against its
  // size after the loop.
  if (!doc->is_object() || !doc->contains("texture")) {
    why = file + ": expected an object with a \"texture\"";
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  // Separates a missing rect, which means the whole texture, from one given in the file, which has
  // to pass the bounds check as written.
  bool rectGiven = false;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    const std::string& key = it.key();
    bool ok = true;
    if (key == "texture")
      ok = decodeValue(it.value(), sprite->texture, file, key, assets, why);
    else if (key == "rect")
      ok = rectGiven = decodeValue(it.value(), sprite->rect, file, key, assets, why);
    else if (key == "pivot")
      ok = decodeValue(it.value(), sprite->pivot, file, key, assets, why);
    else if (key == "pixelsPerUnit")
      ok = decodeValue(it.value(), sprite->pixelsPerUnit, file, key, assets, why);
    else {
      why = keyError(file, key, "unknown setting");
      ok = false;
    }
    if (!ok) return nullptr;
  }
  const Texture& texture = *sprite->texture;
  auto w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
  // This waits until the loop is done because nlohmann::json keeps object keys sorted: "rect" is
  // visited before "texture", when the size is still unknown. For a 64 x 32 texture the default is
  // {0, 0, 64, 32}.
  if (!rectGiven) sprite->rect = {0, 0, w, h};
  const Rect& r = sprite->rect;
  // Touching the edge is allowed: in a texture 64 wide, x 48 with width 16 ends at 64 and passes,
  // while width 17 ends at 65 and is refused. An empty or negative size is refused as well.
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.xMax() > w || r.yMax() > h) {
    why = keyError(file, "rect",
                   "does not lie inside the " + std::to_string(texture.width()) + " x " +
                       std::to_string(texture.height()) + " texture");
    return nullptr;
  }
  return sprite;
}

}  // namespace

std::optional<std::filesystem::path> contentFile(const Engine& engine, const std::string& name,
                                                 const char* folder, const char* extension,
                                                 std::string& why) {
  // The name is checked before it becomes part of a path. The file's existence is not checked
  // here, and loadSprite relies on that to fall back to a texture.
  if (auto problem = assetNameProblem(name)) {
    why = *problem;
    return std::nullopt;
  }
  if (engine.options().contentDir.empty()) {
    why = "there is no content folder to load " + std::string(folder) + " from";
    return std::nullopt;
  }
  // The extension is appended to the name as text, so a dot in the name stays: "brick.old" with
  // ".json" gives "brick.old.json".
  return engine.options().contentDir / folder / (name + extension);
}

std::optional<std::string> readContentText(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& error) {
  const std::string where = path.string() + ": ";
  std::error_code ec;
  // Asking for the size first lets an oversized file be refused before memory is set aside for it.
  // A missing file shows up here as an error code, not an exception.
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = where + "cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  // A file of exactly maxBytes is still accepted.
  if (size > maxBytes) {
    error = where + "the file is larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  // One read of the known size: a byte at a time through stream iterators costs more than
  // parsing the level table.
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A read that comes up short sets the fail and end-of-file bits but not bad, so it is not
  // treated as an error here. A file that could not be opened is caught by is_open.
  if (in.bad() || !in.is_open()) {
    error = where + "cannot be read";
    return std::nullopt;
  }
  // Cuts the text to what was really read, in case the file shrank after its size was taken;
  // otherwise zero bytes would trail it. If the file grew, the read still stops at the measured
  // size, so the limit holds.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::optional<nlohmann::json> readContentJson(const std::filesystem::path& path,
                                              std::size_t maxBytes, std::string& error) {
  const std::optional<std::string> text = readContentText(path, maxBytes, error);
  if (!text) return std::nullopt;
  const std::string where = path.string() + ": ";
  JsonParseResult parsed = parseBoundedJson(*text, kMaxJsonDepth);
  if (!parsed.ok()) {
    // Excess depth gets its own wording, so a document that is merely nested too far is not
    // reported as invalid JSON.
    error = where +
            (parsed.tooDeep ? "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels: "
                            : std::string("not valid JSON: ")) +
            parsed.error;
    return std::nullopt;
  }
  // The value is a member of a local, which return would copy; the move spares copying the whole
  // document.
  return std::move(parsed.value);
}

void installRenderAssets(Engine& engine) {
  AssetLibrary& assets = engine.assets();
  // Captures nothing, since built-in meshes need neither the engine nor a content folder.
  assets.setLoader<Mesh>([](const std::string& name, std::string& why) -> std::shared_ptr<Asset> {
    if (auto mesh = builtInMesh(name)) return mesh;
    why = "no built-in mesh \"" + name + "\" (there are Box, Plane, Cylinder, Sphere and Wheel)";
    return nullptr;
  });
  // The loaders outlive this call and keep this pointer, so the engine must stay at the same
  // address for as long as they can run.
  Engine* e = &engine;
  assets.setLoader<Texture>(
      [e](const std::string& name, std::string& why) { return loadTexture(*e, name, why); });
  assets.setLoader<Material>(
      [e](const std::string& name, std::string& why) { return loadMaterial(*e, name, why); });
  assets.setLoader<Sprite>(
      [e](const std::string& name, std::string& why) { return loadSprite(*e, name, why); });
}

// Adds to the registry from instance(), not to an engine, so this is a separate step from
// installRenderAssets and neither function calls the other.
void registerRenderTypes() {
  TypeRegistry& types = TypeRegistry::instance();
  types.add<MeshRenderer>("MeshRenderer");
  types.add<Camera>("Camera");
  types.add<Light>("Light");
  types.add<ParticleBurst>("ParticleBurst");
  types.add<RenderSettings>("RenderSettings");
}

}  // namespace curbside
