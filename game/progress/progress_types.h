// Registers the progress store's component types, so scene files can place them.
#pragma once

namespace curbside {

void registerProgressTypes();

}  // namespace curbside
