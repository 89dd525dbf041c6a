// docs/components.md lists every component the game registers, each with its header and the
// comment above its class.
#include "component_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace curbside {
namespace {

// Checks the component page and the headers against the type registry. One test looks for each
// registered name in the page, the other for a header and a class comment behind each name. Both
// gather all the failures into one string, so a single run shows everything that needs attention.
constexpr char kRegenerate[] =
    "; regenerate it with "
    "`cmake --build --preset release --target components_doc`";

TEST(ComponentIndex, ListsEveryRegisteredComponent) {
  const std::vector<std::string> names = gameComponentNames();
  // With no names the loop below would pass without checking anything.
  ASSERT_FALSE(names.empty());
  std::ifstream in(std::string(CURBSIDE_SOURCE_DIR) + "/docs/components.md");
  ASSERT_TRUE(in) << "no docs/components.md" << kRegenerate;
  std::stringstream page;
  page << in.rdbuf();
  std::string missing;
  for (const std::string& name : names)
    if (page.str().find("| `" + name + "` |") == std::string::npos) missing += " " + name;
  EXPECT_TRUE(missing.empty()) << "missing from docs/components.md:" << missing << kRegenerate;
}

TEST(ComponentIndex, EveryComponentHasAHeaderAndALineOnWhatItIs) {
  std::string lacking;
  for (const ComponentEntry& e : describeComponents(gameComponentNames(), CURBSIDE_SOURCE_DIR)) {
    // An empty file means no class definition was found, so the missing comment is reported only
    // when there is a header to add it to.
    if (e.file.empty())
      lacking += " " + e.name + " (no header under game/)";
    else if (e.role.empty())
      lacking += " " + e.name + " (no comment above the class)";
  }
  EXPECT_TRUE(lacking.empty()) << lacking;
}

}  // namespace
}  // namespace curbside
