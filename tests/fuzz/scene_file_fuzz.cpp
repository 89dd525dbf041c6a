// libFuzzer target: a prefab file, then a scene file that may instance it, read by SceneBuilder.
// Whatever the bytes, each is built or refused with errors; nothing crashes or recurses away.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/scene/event.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/type_registry.h"

namespace curbside {
namespace {

// One of every kind of field a scene file can set.
class FuzzPart : public Behaviour {
 public:
  std::string label;
  int count = 0;
  float speed = 0;
  bool flag = false;
  Vector3 offset;
  Color tint;
  Ref<GameObject> target;
  Ref<FuzzPart> partner;
  std::vector<Ref<FuzzPart>> others;
  std::vector<std::string> names;
  Event<> onClick;
  void poke() {}
  void add(int amount) { count += amount; }
  static void reflect(TypeInfo<FuzzPart>& t) {
    t.field("label", &FuzzPart::label)
        .field("count", &FuzzPart::count)
        .field("speed", &FuzzPart::speed)
        .field("flag", &FuzzPart::flag)
        .field("offset", &FuzzPart::offset)
        .field("tint", &FuzzPart::tint)
        .field("target", &FuzzPart::target)
        .field("partner", &FuzzPart::partner)
        .field("others", &FuzzPart::others)
        .field("names", &FuzzPart::names)
        .field("onClick", &FuzzPart::onClick);
    t.operation("poke", &FuzzPart::poke).operation("add", &FuzzPart::add);
  }
};

}  // namespace
}  // namespace curbside

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  curbside::TypeRegistry::instance().add<curbside::FuzzPart>("Part");
  curbside::Log::setConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace curbside;
  // A NUL byte ends the prefab ("P") and starts the scene; without one the input is the scene.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view prefabText = split == std::string_view::npos ? "" : input.substr(0, split);
  const std::string_view sceneText =
      split == std::string_view::npos ? input : input.substr(split + 1);

  DetachedTree prefab;
  if (!prefabText.empty()) {
    SceneBuilder builder = SceneBuilder::fromText(std::string(prefabText), "P.json", nullptr, {});
    if (builder.buildAll()) prefab = builder.take();
  }
  PrefabLookup lookup = [&](const std::string& name, std::string& why) -> const GameObject* {
    if (name == "P" && prefab.roots.size() == 1) return prefab.roots.front();
    why = "no such prefab";
    return nullptr;
  };
  SceneBuilder scene = SceneBuilder::fromText(std::string(sceneText), "fuzz.json", nullptr, lookup);
  const bool built = scene.buildAll();
  if (built == !scene.errors().empty()) __builtin_trap();  // refused exactly when it has errors
  return 0;
}
