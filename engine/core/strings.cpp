// Text helpers over std::string_view; parsing goes through std::from_chars, which never throws.
#include "engine/core/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace curbside {

// Splits, trims, joins, lower-cases, formats and parses text, with no state kept between calls.
// Functions that build text return new strings, while trim hands back a view into the caller's
// characters, which must stay alive as long as the view is used. The parsers report failure as an
// empty optional, and formatFloat does its rounding on decimal digits held as text.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) break;
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  // When the text ends in a separator, start equals text.size(), which substr accepts, so "a,"
  // gives "a" and "".
  parts.emplace_back(text.substr(start));
  return parts;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // The last non-space is sure to exist here, since a first one was found: " ab " has first 1 and
  // last 2, so the length is 2.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

std::string formatFloat(float value, int decimals) {
  decimals = std::clamp(decimals, 0, 9);
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  // Round the shortest text that reads back as this float, not its binary value: 1.005f shows
  // as 1.01, as a person would round the number they see.
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, written.ptr);
  const bool negative = text.starts_with('-');
  if (negative) text.erase(0, 1);
  const size_t point = text.find('.');
  std::string digits =
      point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
  const size_t whole = point == std::string::npos ? text.size() : point;
  // Index of the first digit to drop: 1.005 with two decimals has digits "1005" and whole 1, so
  // keep is 3 and the final '5' rounds "100" up to "101".
  const size_t keep = whole + size_t(decimals);
  if (digits.size() > keep) {
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    // Carries leftwards through nines: 9.99 with one decimal is cut to "99", turns into "00" and
    // gains a leading '1', giving "100".
    for (size_t i = keep; up; --i) {
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        break;
      }
      if (digits[i - 1] == '9') {
        digits[i - 1] = '0';
      } else {
        ++digits[i - 1];
        break;
      }
    }
  }
  digits.resize(std::max(digits.size(), keep), '0');
  // Counted from the end because a carry may have added a digit: "100" with one decimal splits
  // into "10" and "0".
  const size_t wholeDigits = digits.size() - size_t(decimals);
  std::string out = digits.substr(0, wholeDigits);
  if (decimals > 0) out += "." + digits.substr(wholeDigits);
  // "-0.00" reads as a glitch on screen.
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(0, 1, '-');
  return out;
}

std::optional<int> parseInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12px" leaves ptr short of end.
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<float> parseFloat(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars also accepts texts such as "inf" and "nan", hence the finite check.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace curbside
