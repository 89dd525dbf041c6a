// Registration of the gameplay components for scene files.
#pragma once

namespace curbside {

// Safe to call again.
void registerGameplayTypes();

}  // namespace curbside
