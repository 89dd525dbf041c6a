// Registers the services' component types, so scene files can place them.
#pragma once

namespace curbside {

void registerServicesTypes();

}  // namespace curbside
