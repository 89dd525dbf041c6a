// The desktop's write-through: nothing, the file on disk is already where it lasts.
#include "engine/store/pref_write_through.h"

namespace curbside {

void writeThroughSavedFile(const std::filesystem::path&) {}

}  // namespace curbside
