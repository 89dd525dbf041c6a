// Registers every game component type with the type registry, so scene files can name them.
#pragma once

namespace curbside {

void registerGameTypes();

}  // namespace curbside
