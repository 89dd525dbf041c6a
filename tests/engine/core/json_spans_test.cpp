// Splitting JSON text into the spans of objects and their members without parsing it.
#include "engine/core/json_spans.h"

#include <gtest/gtest.h>

#include <string>

namespace curbside {
namespace {

TEST(JsonSpans, SplitsAnArrayOfObjectsIntoMembersPastStringsThatLookLikeStructure) {
  const std::string text =
      "\xEF\xBB\xBF [ {\"a\": [1, {\"b\": \"]}\\\"[\"}], \"c\" : -2.5e3},\n\t{ }, {\"d\": true} ] ";
  const std::size_t at = jsonSkipSpace(text, 0);
  ASSERT_EQ(at, 4u);  // past the byte order mark and a space
  const auto array = jsonObjectArrayAt(text, at, 8);
  ASSERT_TRUE(array);
  EXPECT_EQ(jsonSkipSpace(text, array->span.end), text.size());
  ASSERT_EQ(array->elements.size(), 3u);
  const auto& first = array->elements[0].members;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].key, "a");
  EXPECT_EQ(first[0].value.in(text), "[1, {\"b\": \"]}\\\"[\"}]");
  EXPECT_EQ(first[1].key, "c");
  EXPECT_EQ(first[1].value.in(text), "-2.5e3");
  EXPECT_TRUE(array->elements[1].members.empty());
  EXPECT_EQ(array->elements[1].span.in(text), "{ }");
  EXPECT_EQ(array->elements[2].members[0].value.in(text), "true");
}

TEST(JsonSpans, TextThatDoesNotSplitGivesNothing) {
  const char* cases[] = {
      R"([{"a": "no end}])",         // unterminated string
      R"([{"a": [1, 2}])",           // brackets that do not match
      R"([{"a": [[[[1]]]]}])",       // deeper than the limit of 4
      R"([{"a": 1,}])",              // a comma with no member after it
      R"([{"a" 1}])",                // no colon
      R"([{"a": }])",                // no value
      R"([{"\u0061": 1}])",          // a key that would have to be decoded
      R"([{"a": 1} {"b": 2}])",      // no comma between elements
      R"([{"a": 1}, 7])",            // an element that is not an object
      "[{\"a\": \"line\nbreak\"}]",  // a raw control character in a string
      R"([{"a": 1})",                // the array never closes
  };
  for (const char* text : cases) EXPECT_FALSE(jsonObjectArrayAt(text, 0, 4)) << text;
  EXPECT_TRUE(jsonObjectArrayAt(R"([{"a": [[1]]}])", 0, 4));
}

}  // namespace
}  // namespace curbside
