// A text read as it arrives must come out as read whole: the same document, or the same rejection at
// the same position, wherever the pieces end; and the reader must not look at bytes that have not
// arrived, which here hold a byte that would change the token before them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/reference/split_reading.h"

namespace json {

namespace {

using reference::read_in_pieces;
using reference::split_difference;

// Every split in two (texts up to `every_split_up_to` bytes) and every byte a piece, with the bytes not
// yet arrived as a digit and as a quote.
void expect_same_in_pieces(const std::string& text, std::size_t every_split_up_to = 512) {
  SCOPED_TRACE("text: " + text.substr(0, 200));
  const auto whole = read_json(text);
  std::string buffer;
  for (char not_arrived : {'1', '"'}) {
    std::vector<std::size_t> bytes;
    for (std::size_t cut = 1; cut < text.size(); ++cut) bytes.push_back(cut);
    for (bool length_known : {true, false}) {
      EXPECT_EQ(split_difference(text, whole, read_in_pieces(buffer, text, bytes, not_arrived, length_known)), "")
          << "a byte a piece, length known: " << length_known;
    }
    if (text.size() > every_split_up_to) continue;
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
      EXPECT_EQ(split_difference(text, whole, read_in_pieces(buffer, text, {{cut}}, not_arrived, true)), "")
          << "cut at " << cut;
    }
  }
}

TEST(JsonStreamReader, EveryCutGivesTheWholeTextsOutcome) {
  const std::vector<std::string> texts = {
      "", " ", "1", "12", "-", "-0", "1.5e+30 ", "123456789012345678901", "1e400", "0x", "01",
      "true", "nul", "\"a\\u00e9\\ud83d\\ude00b\"", "\"\\ud800x\"", "\"ab",
      R"({"result":{"hash":"00ab","n":[1,22,333,-4.5e-6,true,false,null],"s":"x\"y\\z"},"error":null,"id":1})",
      R"({"a":1,"a":2,"a":{"b":[],"b":{}},"a":3})", R"({"k\u0061":1,"ka":2})", "[1,2,]", R"({"a":1,})",
      "[[[[]]],[[1]],{}] x", "[1 2]", "{\"a\" 1}", "{1:2}", "[\"a\nb\"]", " [ 1 , { \"x\" : [ ] } ]\n\t ",
      std::string(127, '[') + std::string(127, ']'), std::string(128, '['),
  };
  for (const auto& text : texts) expect_same_in_pieces(text);
}

TEST(JsonStreamReader, LongTextsAndTokensLongerThanAPiece) {
  std::string numbers = "[";
  for (int i = 0; i < 3000; ++i) numbers += std::to_string(i * 7919 % 1000) + (i % 3 ? "," : " ,\n");
  numbers += "0]";
  std::string members = "{";
  for (int i = 0; i < 400; ++i) members += "\"k" + std::to_string(i % 37) + "\":[" + std::to_string(i) + ",{}],";
  members += "\"end\":\"" + std::string(5000, 'x') + "\\n\"}";
  for (const auto& text : {numbers, members}) expect_same_in_pieces(text);
}

TEST(JsonStreamReader, ParsingSuiteInPieces) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WDMR_JSON_SUITE_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    expect_same_in_pieces(bytes.str(), 128);
    ++files;
  }
  EXPECT_GT(files, 300u);
}

TEST(JsonStreamReader, ATextThatMovedIsReadFromItsStart) {
  JsonStreamReader reader(std::nullopt);
  const std::string arrived = "{\"a\":[1,";
  reader.read_on(arrived);
  const std::string replaced = "{\"b\":2}";
  EXPECT_EQ(split_difference(replaced, read_json(replaced), reader.finish(replaced)), "");
}

}  // namespace

}  // namespace json
