// Registers the services' component types, so scene files can place them.
#pragma once

namespace curbside {

void registerServicesTypes();

// No promotion feed instance, and not quitting, as at process start.
void resetServicesStatics();

}  // namespace curbside
