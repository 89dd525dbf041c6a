// The component index: every component type the game registers, where its class is declared and
// the one line above the class that says what it is, as docs/components.md lists them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace curbside {

struct ComponentEntry {
  std::string name;    // as scene files name it
  std::string folder;  // "game/gameplay"
  std::string file;    // "game/gameplay/goal_zones.h"; empty when no header declares the class
  std::string role;    // the comment above the class, joined into one line; empty when none
};

// The names the game's registration adds to the engine's own, in name order. Registers the
// engine's types and then the game's, so call it once in a process that has registered nothing.
std::vector<std::string> gameComponentNames();

// Finds each name's class under `root`/game and the comment above it.
std::vector<ComponentEntry> describeComponents(const std::vector<std::string>& names,
                                               const std::filesystem::path& root);

// The Markdown page: one table per folder.
std::string componentIndexPage(const std::vector<ComponentEntry>& entries);

}  // namespace curbside
