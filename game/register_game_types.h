// Registers every game component type with the type registry, so scene files can name them.
#pragma once

namespace curbside {

void registerGameTypes();

// Every process-wide value of the game back to how the process starts, folder by folder, so
// each test begins from the same place whatever ran before it. The daily-reward screens' own
// instances are weak handles that read none once their scene has ended.
void resetGameStatics();

}  // namespace curbside
