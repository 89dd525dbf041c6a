// The build list: which scenes the game has, by index and name, and where their files are.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

struct BuildEntry {
  std::string name;
  std::filesystem::path file;  // absolute
};

class BuildList {
 public:
  // Reads {"scenes": [{"name": "Consent", "file": "scenes/consent.json"}, ...]}; file paths are
  // relative to the list's folder and must stay inside it. Returns nullopt with the reason.
  static std::optional<BuildList> load(const std::filesystem::path& file, std::string& error);
  static std::optional<BuildList> parse(std::string_view text, const std::filesystem::path& baseDir,
                                        const std::string& label, std::string& error);

  void add(std::string name, std::filesystem::path file) {
    scenes_.push_back({std::move(name), std::move(file)});
  }
  int size() const { return static_cast<int>(scenes_.size()); }
  const BuildEntry* at(int index) const;
  // -1 when no scene has that name.
  int indexOf(std::string_view name) const;

 private:
  std::vector<BuildEntry> scenes_;
};

}  // namespace curbside
