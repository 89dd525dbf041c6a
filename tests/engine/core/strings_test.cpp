// Text helpers: field splitting, trimming, number text for the UI and for stored values.
#include "engine/core/strings.h"

#include <gtest/gtest.h>

namespace curbside {
namespace {

// Covers splitting and joining, trimming, lower case, and number text in both directions.
// Formatting rounds to a fixed number of decimals, while parsing returns nullopt unless the entire
// text is one number in range.
TEST(Strings, SplitKeepsEmptyFieldsAndJoinUndoesIt) {
  using Parts = std::vector<std::string>;
  struct Case {
    std::string_view text;
    Parts parts;
  };
  // Empty text is one empty field, not none; that lets join restore it.
  for (const auto& c : {Case{"a,b,c", {"a", "b", "c"}}, Case{"a,,b", {"a", "", "b"}},
                        Case{"", {""}}, Case{",", {"", ""}}, Case{"abc", {"abc"}}}) {
    EXPECT_EQ(split(c.text, ','), c.parts) << c.text;
    EXPECT_EQ(join(c.parts, ","), c.text);
  }
}

TEST(Strings, TrimAndLowerCase) {
  EXPECT_EQ(trim("  \tpark here\r\n"), "park here");
  EXPECT_EQ(trim(" \n "), "");
  // Only ASCII letters change; the Ä stays as it is.
  EXPECT_EQ(toLower("Main 1 ÄB"), "main 1 Äb");
}

TEST(Strings, FormatFloatRoundsToFixedDecimals) {
  struct Case {
    float value;
    int decimals;
    std::string_view text;
  };
  // Ties round away from zero. 1.005f is stored slightly below 1.005 yet must give 1.01, so
  // rounding the exact binary value would fail. A result of zero loses its minus sign, and
  // negative decimals count as 0.
  for (auto c :
       {Case{3.14159f, 2, "3.14"}, Case{2.5f, 0, "3"}, Case{-2.5f, 0, "-3"},
        Case{1.005f, 2, "1.01"}, Case{9.996f, 2, "10.00"}, Case{0.95f, 1, "1.0"},
        Case{-0.001f, 2, "0.00"}, Case{12.0f, 3, "12.000"}, Case{0.0f, 0, "0"},
        Case{1e-7f, 9, "0.000000100"}, Case{1.5f, -4, "2"}, Case{123456.0f, 0, "123456"}}) {
    EXPECT_EQ(formatFloat(c.value, c.decimals), c.text) << c.value << " @" << c.decimals;
  }
}

TEST(Strings, ParseNumbersRejectsAnythingButTheWholeNumber) {
  EXPECT_EQ(parseInt("42"), 42);
  EXPECT_EQ(parseInt("-7"), -7);
  for (std::string_view bad : {"", " 1", "1 ", "1x", "+1", "99999999999", "1.5"}) {
    EXPECT_EQ(parseInt(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(parseFloat("0.25"), 0.25f);
  for (std::string_view bad : {"", "nan", "inf", "1e99", "0.5f", ".", "-"}) {
    EXPECT_EQ(parseFloat(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace curbside
