// component_index SOURCE_ROOT OUTPUT: writes the component index of the game under SOURCE_ROOT
// to OUTPUT (docs/components.md). Fails, naming them, when a component has no header or no
// comment above its class.
#include <fstream>
#include <iostream>

#include "component_index.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: component_index SOURCE_ROOT OUTPUT\n";
    return 2;
  }
  const auto entries = curbside::describeComponents(curbside::gameComponentNames(), argv[1]);
  std::ofstream out(argv[2]);
  out << curbside::componentIndexPage(entries);
  if (!out) {
    std::cerr << "component_index: cannot write " << argv[2] << "\n";
    return 1;
  }
  int missing = 0;
  for (const auto& e : entries) {
    if (e.file.empty()) {
      std::cerr << "component_index: no header under game/ declares " << e.name << "\n";
      ++missing;
    } else if (e.role.empty()) {
      std::cerr << "component_index: no comment above class " << e.name << " in " << e.file << "\n";
      ++missing;
    }
  }
  std::cout << "component_index: " << entries.size() << " components written to " << argv[2]
            << "\n";
  return missing == 0 ? 0 : 1;
}
