// The stored keys that unlock levels 2 to 200, one table shared by completion and level selection.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace curbside {

// Entry j names level j + 2 (counted from one): "levelTwo", "levelThere", ... "level200".
// The second key really is spelt "levelThere"; stored progress uses these exact names.
inline constexpr int kUnlockKeyCount = 199;
const std::array<std::string, kUnlockKeyCount>& levelUnlockKeys();

// The key a completed level (zero-based index) unlocks, or nothing for indices outside 0..198.
std::optional<std::string> unlockKeyAfterLevel(int completedIndex);

}  // namespace curbside
