// Bounded JSON: nesting refused past the limit before parsing, and nothing thrown for bad input.
#include "engine/core/bounded_json.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace curbside {
namespace {

// Runs parseBoundedJson over accepted and refused text and reads the outcome from its result:
// ok(), error, value and tooDeep. Two builders make text of an exact depth for the cases at the
// limit. Later tests pass their own limit and check the path that closes the error text.
std::string nestedArrays(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Each level adds five bytes, so the 65th brace sits at byte 64 * 5 = 320, the position the table
// expects.
std::string nestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  return text + std::string(depth, '}');
}

TEST(ParseBoundedJson, LimitsNestingAndRefusesGarbage) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // expected start of the error text; empty when it parses
  };
  const Case cases[] = {
      {"arrays 64 deep", nestedArrays(64), ""},
      {"arrays 65 deep", nestedArrays(65), "JSON nests deeper than 64 at byte 64"},
      {"objects 64 deep", nestedObjects(64), ""},
      {"objects 65 deep", nestedObjects(65), "JSON nests deeper than 64 at byte 320"},
      {"100000 deep", std::string(100000, '['), "JSON nests deeper than 64 at byte 64"},
      {"brackets inside strings", "[\"" + std::string(100, '[') + "\"]", ""},
      {"escaped quote inside string", "[\"\\\"" + std::string(100, '{') + "\"]", ""},
      {"garbage", "{not json", "JSON does not parse at byte 2"},
      {"control bytes", std::string("\x01\x02\x1b[2J", 6), "JSON does not parse at byte 0"},
      {"trailing text", "[1, 2] and more", "JSON does not parse at byte 7"},
      {"empty", "", "JSON does not parse at byte 0"},
  };
  for (const Case& c : cases) {
    const JsonParseResult r = parseBoundedJson(c.text);
    // An empty expected text has to be handled apart: the prefix comparison below would match it
    // against whatever error came back.
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.name << ": " << r.error;
      continue;
    }
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.name << ": " << r.error;
    EXPECT_TRUE(r.value.is_null()) << c.name;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    EXPECT_TRUE(std::none_of(r.error.begin(), r.error.end(), [](char ch) {
      return static_cast<unsigned char>(ch) < 0x20;
    })) << c.name;
  }
}

TEST(ParseBoundedJson, KeepsTheValueAndHonoursTheCallersDepth) {
  const JsonParseResult feed = parseBoundedJson(R"({"offers": [{"id": 7, "image": "a.png"}]})");
  ASSERT_TRUE(feed.ok()) << feed.error;
  EXPECT_EQ(feed.value["offers"][0]["id"], 7);

  EXPECT_TRUE(parseBoundedJson(nestedArrays(2), 2).ok());
  // The third bracket is at byte 2. Its path is element 0 of the outer array, then element 0 of
  // that one.
  EXPECT_EQ(parseBoundedJson(nestedArrays(3), 2).error,
            "JSON nests deeper than 2 at byte 2, under /0/0");
}

TEST(ParseBoundedJson, NamesThePathToTheValueThatNestsTooDeep) {
  struct Case {
    std::string text;
    int maxDepth;
    std::string path;
  };
  const std::string longKey(100, 'k');
  // In the first case the object, the array and the inner object use up the three levels, so the
  // array under "b" is refused. The number 1 before that object makes its index 1.
  for (const Case& c : {
           Case{R"({"a": [1, {"b": [[]]}]})", 3, "under /a/1/b"},
           Case{R"({"x": 1, "objects": [{"name": "n", "children": []}, {"children": [[]]}]})", 4,
                "under /objects/1/children/0"},
           Case{R"({"a\"b": [[]]})", 2, "under /a\\\"b/0"},
           Case{"{\"" + longKey + "\": [[]]}", 2, "under /" + std::string(32, 'k') + ".../0"},
           Case{"[[[" + std::string(1000, '[') + "]]]", 1, "under /0"},
       }) {
    const JsonParseResult r = parseBoundedJson(c.text, c.maxDepth);
    EXPECT_TRUE(r.tooDeep) << c.text;
    EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
    // The path must also be the last thing in the message, which finding it somewhere would not
    // show.
    EXPECT_EQ(r.error.substr(r.error.size() - c.path.size()), c.path) << r.error;
  }
  // A path deeper than can be shown keeps its start and its end.
  const JsonParseResult deep = parseBoundedJson(std::string(100000, '['), 500);
  EXPECT_NE(deep.error.find("/0/0/.../0/0"), std::string::npos) << deep.error;
  // Written out, 500 steps of "/0" would take 1000 characters.
  EXPECT_LT(deep.error.size(), 300u);
}

}  // namespace
}  // namespace curbside
