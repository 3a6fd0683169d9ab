// The reference reader and writers against the rules' own examples, and the fast engine against the
// reference on those examples and on every file of the public JSON parsing suite.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "json/reference/compare_engines.h"
#include "json/reference/reference_reader.h"
#include "json/reference/reference_writer.h"

namespace json::reference {

namespace {

/// The compact text of what the reference reads, or the wording of its rejection.
std::string reference_outcome(std::string_view text) {
  // Only the reference reader and writer run here, so a row of the table is checked against its
  // written outcome without any help from the fast engine.
  const auto value = read_json(text);
  // A rejection carries just a reason and a byte position, so the text goes along with it to work
  // out the line and column in the wording.
  return value ? write_json(*value) : rejection_text(value.error(), text);
}

// One row of the table. A single outcome string serves both results, as output text and rejection
// wording are compared the same way. A row built from a plain literal would end at a raw NUL byte,
// so such an input needs an explicit length.
struct Case {
  std::string text;
  std::string outcome;
};

const Case kCases[] = {
    // Number representations and the double procedure's bits.
    {"12", "12"},
    {" 12 ", "12"},
    {"-7", "-7"},
    {"-0", "-0.0"},
    {"1.50", "1.5"},
    {"1e3", "1000.0"},
    {"1e15", "1000000000000000.0"},
    {"1e16", "1e+16"},
    {"0.001234", "0.001234"},
    {"1e-5", "0.00001"},
    {"1.5e-7", "1.5e-7"},
    {"5e-324", "5e-324"},
    {"1e-400", "0.0"},
    {"-1e-400", "-0.0"},
    {"18446744073709551615", "18446744073709551615"},
    {"18446744073709551616", "1.8446744073709552e+19"},
    {"-9223372036854775808", "-9223372036854775808"},
    {"-9223372036854775809", "-9.223372036854776e+18"},
    {"123456789012345678901", "1.2345678901234567e+20"},
    // After a dropped integer digit, fraction digits that still fit S are added.
    {"18446744073709551616.0e-7", "1844674407370.955"},
    {"18446744073709551619.0e-19", "1.8446744073709551"},
    {"0e99999999999", "0.0"},
    {"-1e-99999999999", "-0.0"},
    {"1E400", "number out of range at line 1 column 5"},
    {"1e309", "number out of range at line 1 column 5"},
    {"2e308", "number out of range at line 1 column 5"},
    {"1e21474836480", "number out of range at line 1 column 12"},
    // Malformed numbers and literals.
    {"007", "invalid number at line 1 column 2"},
    {"-01", "invalid number at line 1 column 3"},
    {"-x", "invalid number at line 1 column 2"},
    {"1.", "EOF while parsing a value at line 1 column 2"},
    {"1.e5", "invalid number at line 1 column 3"},
    {"1e+", "EOF while parsing a value at line 1 column 3"},
    {"1e+x", "invalid number at line 1 column 4"},
    {"0x10", "trailing characters at line 1 column 2"},
    {"+1", "expected value at line 1 column 1"},
    {"NaN", "expected value at line 1 column 1"},
    {"nul", "EOF while parsing a value at line 1 column 3"},
    {"nulx", "expected ident at line 1 column 4"},
    {"tru e", "expected ident at line 1 column 4"},
    {"True", "expected value at line 1 column 1"},
    {"nulls", "trailing characters at line 1 column 5"},
    // Structure.
    {"", "EOF while parsing a value at line 1 column 0"},
    {"\n", "EOF while parsing a value at line 2 column 0"},
    {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"[", "EOF while parsing a list at line 1 column 1"},
    {"[1,", "EOF while parsing a value at line 1 column 3"},
    {"[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"[1,2,]", "trailing comma at line 1 column 6"},
    {"[1,}", "expected value at line 1 column 4"},
    {"{\"a\":1,]", "key must be a string at line 1 column 8"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {"{\"a\" 1}", "expected `:` at line 1 column 6"},
    {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
    {"{\"a\":1 2}", "expected `,` or `}` at line 1 column 8"},
    {"{a:1}", "key must be a string at line 1 column 2"},
    {"{\"result\":1} x", "trailing characters at line 1 column 14"},
    {"{\"result\":[1,2,]}", "trailing comma at line 1 column 16"},
    {std::string(127, '[') + std::string(127, ']'), std::string(127, '[') + std::string(127, ']')},
    {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
    // Objects: byte order of keys, the last of equal keys.
    {"{\"b\":1,\"a\":2}", "{\"a\":2,\"b\":1}"},
    {"{\"b\":1,\"a\":2,\"b\":3}", "{\"a\":2,\"b\":3}"},
    // Objects in a row with the same keys, two kinds alternating, and a repeated key among them.
    {"[{\"b\":1,\"a\":2,\"c\":3},{\"x\":0,\"y\":0,\"z\":0},{\"b\":4,\"a\":5,\"c\":6},{\"x\":1,\"y\":1,\"z\":1},"
     "{\"b\":7,\"a\":8,\"c\":9}]",
     "[{\"a\":2,\"b\":1,\"c\":3},{\"x\":0,\"y\":0,\"z\":0},{\"a\":5,\"b\":4,\"c\":6},{\"x\":1,\"y\":1,\"z\":1},"
     "{\"a\":8,\"b\":7,\"c\":9}]"},
    {"[{\"a\":1,\"b\":2,\"a\":3},{\"a\":4,\"b\":5,\"a\":6},{\"a\":7,\"b\":8,\"a\":9}]",
     "[{\"a\":3,\"b\":2},{\"a\":6,\"b\":5},{\"a\":9,\"b\":8}]"},
    {"{\"\\u00e9\":1,\"zz\":2,\"\":3,\"z\":4}", "{\"\":3,\"z\":4,\"zz\":2,\"\xC3\xA9\":1}"},
    // Strings and escapes.
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"\"ab", "EOF while parsing a string at line 1 column 3"},
    {"\"\\x\"", "invalid escape at line 1 column 3"},
    {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
    {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
    {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
    {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
    {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
    {"\"\\ud83d\\ude00\\/\"", "\"\xF0\x9F\x98\x80/\""},
    {"\"\\u0000\\u001B\\u007f\x7F\\b\\f\\n\\r\\t\\\"\\\\\"", "\"\\u0000\\u001b\x7F\x7F\\b\\f\\n\\r\\t\\\"\\\\\""},
};

TEST(JsonReference, FollowsTheRulesExamples) {
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the input is
  // printed because rows have no names.
  for (const Case& c : kCases) EXPECT_EQ(reference_outcome(c.text), c.outcome) << c.text;
}

TEST(JsonReference, IndentedText) {
  // The keys are given out of order, so the expected text also shows that members are sorted
  // before they are written.
  const auto value = read_json("{\"b\":[1,2.5,\"x\"],\"a\":{},\"c\":[]}");
  ASSERT_TRUE(value);
  // Empty containers stay closed up on one line, while filled ones put each element on its own
  // line, two spaces deeper per level.
  EXPECT_EQ(write_json_pretty(*value),
            "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2.5,\n    \"x\"\n  ],\n  \"c\": []\n}");
}

TEST(JsonReference, FastEngineAgreesOnTheExamples) {
  // The written outcomes play no part here. Rejected rows count as much as accepted ones, since
  // reason and position must match too.
  for (const Case& c : kCases) EXPECT_EQ(engine_difference(c.text), "") << c.text;
}

// Checks agreement only: whether a suite file ought to be accepted is not asked, so both engines
// making the same mistake would pass here.
TEST(JsonReference, FastEngineAgreesOnTheParsingSuite) {
  const std::filesystem::path suite = WDMR_JSON_SUITE_DIR;
  // Iterating a missing directory would throw, so the test is skipped before the loop starts.
  if (!std::filesystem::is_directory(suite)) GTEST_SKIP() << "the suite is missing (checked by JsonConformance)";
  int files = 0;
  // The iteration order is unspecified, which does no harm because each file is compared on its
  // own.
  for (const auto& entry : std::filesystem::directory_iterator(suite)) {
    // Binary mode keeps line ends and odd bytes as they are on disk; translation on some platforms
    // would change the text and shift positions.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail bit on the string stream, but its text is
    // still the empty string, which is a valid input to compare.
    text << in.rdbuf();
    EXPECT_EQ(engine_difference(text.str()), "") << entry.path().filename().string();
    ++files;
  }
  // Guards against a pass that proves little: with an empty or partly copied suite the loop would
  // find few files and report no difference.
  EXPECT_GT(files, 300);
}

}  // namespace

}  // namespace json::reference
