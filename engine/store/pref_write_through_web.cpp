// The browser's write-through: the page copies the saves folder into IndexedDB (see the page's
// storage script), one copy at a time, with one more queued when a save lands during a copy.
#include <emscripten/emscripten.h>

#include "engine/store/pref_write_through.h"

namespace curbside {

void writeThroughSavedFile(const std::filesystem::path& file) {
  // clang-format off
  EM_ASM({
    if (Module.curbsideWriteThrough) Module.curbsideWriteThrough(UTF8ToString($0));
  }, file.string().c_str());
  // clang-format on
}

}  // namespace curbside
