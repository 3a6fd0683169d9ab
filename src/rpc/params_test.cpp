/*
 * Checks how parameter words turn into JSON values, by the kind each word gets and by the text the
 * writer makes of it. The first test sends its whole table through one call, so it also shows that
 * order is kept: values[i] is matched with cases[i]. The second tests ownership by spoiling the
 * words once they are converted.
 */
#include "rpc/params.h"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"

namespace rpc {

namespace {

struct WordCase {
  std::string word;
  json::JsonKind kind;
  // Compact JSON made from the value, so a word kept as a string shows up quoted and escaped: nul
  // comes out inside quotes, null comes out bare.
  std::string written;
};

// A word that reads as one JSON text becomes that value; any other word, the reader's rejections included, a
// string holding it unchanged. How numbers and objects convert is the JSON reader's to test.
TEST(ParamsToJson, EachWordBecomesItsValueOrText) {
  const WordCase cases[] = {
      {"12", json::JsonKind::unsigned_integer, "12"},
      {" 12 ", json::JsonKind::unsigned_integer, "12"},
      {"-7", json::JsonKind::signed_integer, "-7"},
      {"007", json::JsonKind::string, "\"007\""},
      {"1.50", json::JsonKind::floating, "1.5"},
      {"1E400", json::JsonKind::string, "\"1E400\""},
      {"0x10", json::JsonKind::string, "\"0x10\""},
      {"+1", json::JsonKind::string, "\"+1\""},
      {"true", json::JsonKind::boolean, "true"},
      {"True", json::JsonKind::string, "\"True\""},
      {"null", json::JsonKind::null, "null"},
      {"nul", json::JsonKind::string, "\"nul\""},
      {"\"x\"", json::JsonKind::string, "\"x\""},
      {"\"12\"", json::JsonKind::string, "\"12\""},
      {"[1,\"a\",null]", json::JsonKind::array, "[1,\"a\",null]"},
      {"[1,2,]", json::JsonKind::string, "\"[1,2,]\""},
      {"{\"b\":1,\"a\":2}", json::JsonKind::object, "{\"a\":2,\"b\":1}"},
      {"{a:1}", json::JsonKind::string, "\"{a:1}\""},
      {"", json::JsonKind::string, "\"\""},
      {"   ", json::JsonKind::string, "\"   \""},
      {"abc", json::JsonKind::string, "\"abc\""},
      {"1 2", json::JsonKind::string, "\"1 2\""},
      {"NaN", json::JsonKind::string, "\"NaN\""},
      {"\"a\tb\"", json::JsonKind::string, "\"\\\"a\\tb\\\"\""},
      {"back\\slash", json::JsonKind::string, "\"back\\\\slash\""},
      {std::string(128, '[') + std::string(128, ']'), json::JsonKind::string,
       "\"" + std::string(128, '[') + std::string(128, ']') + "\""},
  };
  std::vector<std::string> words;
  for (const auto& c : cases) words.push_back(c.word);
  const std::vector<json::JsonValue> values = params_to_json(words);
  // Fatal on a mismatch, because the loop below takes its count from values and uses it to index
  // cases.
  ASSERT_EQ(values.size(), words.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].kind(), cases[i].kind) << "word: " << cases[i].word;
    EXPECT_EQ(json::write_json(values[i]), cases[i].written) << "word: " << cases[i].word;
  }
  EXPECT_TRUE(params_to_json({}).empty());
}

TEST(ParamsToJson, ValuesOwnTheirText) {
  std::vector<std::string> words = {"\"plain\"", "[\"in array\"]", "{\"k\":\"v\"}", "text"};
  const std::vector<json::JsonValue> values = params_to_json(words);
  // Each word keeps its length, so its characters are overwritten where they lie. A value still
  // pointing into the first word would read ##### instead of plain.
  for (auto& w : words) w.assign(w.size(), '#');
  EXPECT_EQ(values[0].as_string(), "plain");
  EXPECT_EQ(values[1].items()[0].as_string(), "in array");
  EXPECT_EQ(values[2].member("k").as_string(), "v");
  EXPECT_EQ(values[3].as_string(), "text");
}

}  // namespace

}  // namespace rpc
