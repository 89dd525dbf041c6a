// libFuzzer target: the level table read as the game reads content/levels/courses.json, through
// the depth-checked parser, then LevelTable::fromJson. Refused or read; every course read lies
// within the table's bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/bounded_json.h"
#include "game/gameplay/level_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace curbside;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const JsonParseResult json = parseBoundedJson(text, 32);
  if (!json.ok()) return 0;
  std::string error;
  const auto table = LevelTable::fromJson(json.value, "courses.json", error);
  if (!table) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  for (const LevelCourse& course : table->levels) {
    if (course.pieces.size() > LevelTable::kMaxPieces) __builtin_trap();
    for (const CoursePiece& piece : course.pieces)
      if (!std::isfinite(piece.pose.at.x) || !std::isfinite(piece.pose.at.y)) __builtin_trap();
  }
  return 0;
}
