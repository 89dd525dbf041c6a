// Where a committed preference file goes next. On the desktop the commit itself is durable; in
// the browser the file lives in memory and is written through to the page's persistent storage.
#pragma once

#include <filesystem>

namespace curbside {

// Called after every save that committed to `file`; returns at once (the browser's copy is
// written in the background, in order, and the page reports when it is done).
void writeThroughSavedFile(const std::filesystem::path& file);

}  // namespace curbside
