// Registration of the gameplay components for scene files.
#pragma once

namespace curbside {

// Safe to call again.
void registerGameplayTypes();

// No controller, the countdown held and the default time limit, as at process start.
void resetGameplayStatics();

}  // namespace curbside
