// Small text helpers: split, trim, join, ASCII lower case, fixed-decimal floats, number parsing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

// Empty fields are kept: "a,,b" gives three parts, "" gives one empty part.
std::vector<std::string> split(std::string_view text, char separator);
// Strips ASCII whitespace at both ends.
std::string_view trim(std::string_view text);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// ASCII only; other bytes (UTF-8 included) pass through unchanged.
std::string toLower(std::string_view text);
// Fixed notation, decimals clamped to 0..9, halves rounded away from zero; a value that rounds to
// zero prints without a sign.
std::string formatFloat(float value, int decimals);
// The whole text must be the number (no spaces, no trailing characters, no leading '+'); nullopt
// otherwise, and for a float that is out of range, infinite or not a number.
std::optional<int> parseInt(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

}  // namespace curbside
