// Registration of the vehicle-control and camera components, and of their process-wide values.
#pragma once

namespace curbside {

// Also registers the vehicle package's types these build on. Safe to call again.
void registerControlTypes();

// The first vehicle chosen and the camera pose not yet recorded, as at process start.
void resetControlStatics();

}  // namespace curbside
