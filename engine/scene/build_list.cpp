// Reading and checking the build list.
#include "engine/scene/build_list.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/bounded_json.h"

namespace curbside {

std::optional<BuildList> BuildList::load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the build list";
    return std::nullopt;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Scene files are resolved against the folder the list is in, not the working directory, and the
  // list's path becomes the label in front of errors.
  return parse(buffer.str(), file.parent_path(), file.string(), error);
}

std::optional<BuildList> BuildList::parse(std::string_view text,
                                          const std::filesystem::path& baseDir,
                                          const std::string& label, std::string& error) {
  JsonParseResult parsed = parseBoundedJson(text, 16);
  if (!parsed.ok()) {
    error = label + ": " + parsed.error;
    return std::nullopt;
  }
  const nlohmann::json& j = parsed.value;
  // The order matters: contains must pass before the lookup, since indexing a const json object
  // with a missing key is undefined.
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    error = label + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}]}";
    return std::nullopt;
  }
  BuildList list;
  std::set<std::string> names;
  // Base and scene paths are both made canonical, so "..", "." and symbolic links are resolved
  // before they are compared.
  std::filesystem::path base = std::filesystem::weakly_canonical(baseDir);
  for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
    const auto& entry = j["scenes"][i];
    std::string where = label + ": scene " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("file") || !entry["file"].is_string()) {
      error = where + ": expected {\"name\": \"...\", \"file\": \"...\"}";
      // One bad entry rejects the whole list, so a caller never gets a partial one.
      return std::nullopt;
    }
    std::string name = entry["name"].get<std::string>();
    // Names must be unique because indexOf returns the first match and could not reach a second.
    if (!names.insert(name).second) {
      error = where + ": the name \"" + name + "\" is used twice";
      return std::nullopt;
    }
    std::filesystem::path file =
        std::filesystem::weakly_canonical(base / entry["file"].get<std::string>());
    // Compares whole path components, not characters: with base /game/scenes, the file
    // /game/scenes2/a.json differs at the second folder and is refused, though the text begins the
    // same.
    auto [end, _] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (end != base.end()) {
      error = where + ": the file must lie inside " + base.string();
      return std::nullopt;
    }
    // Entries keep the order of the array, so a scene's place in the JSON is its index.
    list.add(std::move(name), std::move(file));
  }
  return list;
}

// Out-of-range indices give null, so the -1 that indexOf returns for an unknown name can be passed
// straight in.
const BuildEntry* BuildList::at(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return &scenes_[index];
}

int BuildList::indexOf(std::string_view name) const {
  for (int i = 0; i < size(); ++i)
    if (scenes_[i].name == name) return i;
  return -1;
}

}  // namespace curbside
