// Registers the progress store's component types, so scene files can place them.
#pragma once

namespace curbside {

void registerProgressTypes();

// The level being played, the cash balance (unread again) and the preferences instance, as at
// process start.
void resetProgressStatics();

}  // namespace curbside
