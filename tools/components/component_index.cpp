// The component index: what the registry holds, matched to the headers that declare it.
#include "component_index.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/assets_install.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// Builds the component page in three steps. gameComponentNames picks out the component types that
// the game adds to the registry, describeComponents finds their definitions by scanning the
// headers under game/ as text, and componentIndexPage writes the entries as one Markdown table per
// folder. The scan works line by line without parsing C++, so it depends on how a class and its
// comment are laid out. A name without a matching definition still gets an entry, with its file
// and role empty.
std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank text has to return here, as the substr below needs a valid start.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The first sentence of the comment block that ends just above `line` (template lines between
// them are skipped), joined into one line.
std::string commentAbove(const std::vector<std::string>& lines, std::size_t line) {
  std::size_t end = line;
  while (end > 0 && trimmed(lines[end - 1]).starts_with("template")) --end;
  // With no comment directly above, begin equals end and the result is empty; a blank line between
  // comment and class has the same effect.
  std::size_t begin = end;
  while (begin > 0 && trimmed(lines[begin - 1]).starts_with("//")) --begin;
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    // The loop above let through only lines that start with "//" once trimmed, so dropping two
    // characters is in range.
    std::string part = trimmed(trimmed(lines[i]).substr(2));
    if (part.empty()) break;  // a blank comment line ends the first paragraph
    text += (text.empty() ? "" : " ") + part;
  }
  // One line on the role: up to the end of the first sentence.
  static const std::regex sentenceEnd(R"(\.(\s|$))");
  std::smatch m;
  // The match starts at the full stop, and the +1 keeps it. A stop counts only before a space or
  // the end, so "Waits 0.5 s. Then stops." gives "Waits 0.5 s."
  if (std::regex_search(text, m, sentenceEnd)) text = text.substr(0, m.position(0) + 1);
  return text;
}

// Escapes what would break a table cell.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::vector<std::string> gameComponentNames() {
  registerUiTypes();
  registerAudioTypes();
  registerPhysicsTypes();
  registerRenderTypes();
  registerInputTypes();
  registerAnimTypes();
  // Taken before registerGameTypes, so that the names it adds can be told apart from the engine's.
  const std::vector<std::string> engineNames = TypeRegistry::instance().names();
  registerGameTypes();
  std::vector<std::string> game;
  for (const std::string& name : TypeRegistry::instance().names()) {
    const TypeInfoBase* info = TypeRegistry::instance().find(name);
    // Skips types that aren't components and names the engine had already registered. The binary
    // search relies on names() being sorted.
    if (info && info->isComponent() &&
        !std::binary_search(engineNames.begin(), engineNames.end(), name))
      game.push_back(name);
  }
  return game;
}

std::vector<ComponentEntry> describeComponents(const std::vector<std::string>& names,
                                               const fs::path& root) {
  // Every class or struct definition under game/, by name.
  static const std::regex definition(R"(^(class|struct)\s+(\w+)\b[^;]*$)");
  std::map<std::string, ComponentEntry> found;
  std::vector<fs::path> headers;
  for (const auto& e : fs::recursive_directory_iterator(root / "game"))
    if (e.is_regular_file() && e.path().extension() == ".h") headers.push_back(e.path());
  // Directory order is unspecified and the first definition of a name wins, so sorting makes the
  // choice repeatable.
  std::sort(headers.begin(), headers.end());
  for (const fs::path& header : headers) {
    const std::vector<std::string> lines = readLines(header);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      // The whole line must match, starting in the first column: "class Door : public Component {"
      // gives Door, while "class Door;" and indented nested types are passed over.
      if (!std::regex_match(lines[i], m, definition) || found.count(m[2].str())) continue;
      // Paths are relative to the root and use forward slashes, so the page comes out the same on
      // any machine.
      const fs::path relative = fs::relative(header, root);
      found[m[2].str()] = {m[2].str(), relative.parent_path().generic_string(),
                           relative.generic_string(), commentAbove(lines, i)};
    }
  }
  std::vector<ComponentEntry> entries;
  for (const std::string& name : names) {
    auto it = found.find(name);
    // Keeps the order of `names` and one entry for each; callers recognise an unmatched name by
    // its empty file.
    entries.push_back(it != found.end() ? it->second : ComponentEntry{name, "game", "", ""});
  }
  return entries;
}

std::string componentIndexPage(const std::vector<ComponentEntry>& entries) {
  // The map puts folders in alphabetical order, and entries keep their given order within each.
  // The pointers refer into `entries`, which outlives the map.
  std::map<std::string, std::vector<const ComponentEntry*>> byFolder;
  for (const ComponentEntry& e : entries) byFolder[e.folder].push_back(&e);
  std::ostringstream out;
  out << "# Components\n\n"
         "Every component type the game registers, the names scene files use, by folder. "
         "Generated from\nthe type registrations by `tools/components` "
         "(`cmake --build --preset release --target\ncomponents_doc`); "
         "the line on each is the comment above its class.\n";
  for (const auto& [folder, list] : byFolder) {
    out << "\n## " << folder << "\n\n| component | file | what it is |\n|---|---|---|\n";
    for (const ComponentEntry* e : list)
      out << "| `" << e->name << "` | " << (e->file.empty() ? "" : "`" + e->file + "`") << " | "
          << cell(e->role) << " |\n";
  }
  return out.str();
}

}  // namespace curbside
