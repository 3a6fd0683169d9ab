/*
 * Checks the reader mostly by round trip: a text is read, written back and compared with the text
 * a correct reader leads to, so a fault in the writer fails these tests too. Rejections are
 * compared as whole messages, which pins both the reason and the place. Later tests aim at the
 * points where reading changes course: the nesting limit, integers that outgrow 64 bits, string
 * scans, key ordering and the growth of the entry stack. For the stack, one text is read from many
 * starting sizes and must give one result, while generated texts must come back unchanged.
 */
#include "json/reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "json/internal.h"
#include "json/test_print.h"
#include "json/writer.h"

namespace json {

namespace {

// Gives the message for a rejected text. A text that is wrongly accepted comes back as "accepted:
// " plus what was read, so the failed comparison shows the value instead of just a missing error.
std::string rejected(std::string_view text) {
  auto doc = read_json(text);
  if (doc) return "accepted: " + write_json(doc->root());
  // The position may equal the size, because an early end of text is reported after the last byte:
  // "[1," fails at column 3, its full length.
  EXPECT_LE(doc.error().position, text.size());
  return rejection_text(doc.error(), text);
}

// Reads and writes back in compact form. The "rejected: " prefix cannot begin a JSON text, so a
// failure is not mistaken for a document.
std::string compact(std::string_view text) {
  auto doc = read_json(text);
  if (!doc) return "rejected: " + rejection_text(doc.error(), text);
  return write_json(doc->root());
}

// Both strings are owned, since some rows are built at run time, such as 128 opening brackets, and
// a view of such a temporary would dangle before the loop reads it.
struct RejectCase {
  std::string text;
  std::string expected;
};

TEST(JsonReader, RejectionReasonAndPosition) {
  // An oversized exponent is reported where it stops fitting 32 bits, not at the end of the
  // number: in 1e99999999999999 the tenth exponent digit is byte 12. By contrast 1E400 has an
  // exponent that fits, so its range error comes at the last digit, column 5. The final row would
  // open 128 containers, but its second brace stands where a key must be, so the key error at
  // column 3 comes before the nesting limit is reached.
  const RejectCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\n", "EOF while parsing a value at line 2 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1E+", "EOF while parsing a value at line 1 column 3"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1 ", "EOF while parsing a list at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"ab", "EOF while parsing a string at line 1 column 3"},
      {"\"a\\", "EOF while parsing a string at line 1 column 3"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\ud800", "EOF while parsing a string at line 1 column 7"},
      {"\"\\ud800\\", "EOF while parsing a string at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1}", "expected `,` or `]` at line 1 column 3"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\":1]", "expected `,` or `}` at line 1 column 7"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru e", "expected ident at line 1 column 4"},
      {"fals", "EOF while parsing a value at line 1 column 4"},
      {"<html>", "expected value at line 1 column 1"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"True", "expected value at line 1 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1,}", "expected value at line 1 column 4"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12x4\"", "invalid escape at line 1 column 7"},
      {"\"\\ud800\\u12G4\"", "invalid escape at line 1 column 13"},
      {"007", "invalid number at line 1 column 2"},
      {"-01", "invalid number at line 1 column 3"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1E400", "number out of range at line 1 column 5"},
      {"[1, -1e400 ]", "number out of range at line 1 column 10"},
      {"1e2147483648", "number out of range at line 1 column 12"},
      {"1e99999999999999", "number out of range at line 1 column 12"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\\n\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {"{a:1}", "key must be a string at line 1 column 2"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1,b}", "key must be a string at line 1 column 8"},
      {"{\"a\":1,]", "key must be a string at line 1 column 8"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800\\ud800\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"[1,2,]", "trailing comma at line 1 column 6"},
      {"[1,\n ]", "trailing comma at line 2 column 2"},
      {"{\"a\":1, }", "trailing comma at line 1 column 9"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"12abc", "trailing characters at line 1 column 3"},
      {"0x10", "trailing characters at line 1 column 2"},
      {"nulls", "trailing characters at line 1 column 5"},
      {"{}\n\n x", "trailing characters at line 3 column 2"},
      {"\"\xC3\xA9\" x", "trailing characters at line 1 column 6"},
      // Replies as the node may send them.
      {"{\"result\":1} x", "trailing characters at line 1 column 14"},
      {"{\"result\":[1,2,]}", "trailing comma at line 1 column 16"},
      {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
      {std::string(127, '{').insert(0, "["), "key must be a string at line 1 column 3"},
  };
  // EXPECT keeps the loop going after a mismatch, so one run lists all the rows that differ.
  for (const auto& c : cases) EXPECT_EQ(rejected(c.text), c.expected) << "text: " << c.text;
}

TEST(JsonReader, NestingBudgetAllows127OpenContainers) {
  // With 127 containers open the budget is used up but not exceeded, and the text must come back
  // as it was.
  EXPECT_EQ(compact(std::string(127, '[') + std::string(127, ']')), std::string(127, '[') + std::string(127, ']'));
  // The error falls on the 128th opening bracket; the closing ones after it are not reached.
  EXPECT_EQ(rejected(std::string(128, '[') + std::string(128, ']')), "recursion limit exceeded at line 1 column 128");

  // Arrays and objects must draw on one budget. Each of the 63 rounds opens one of both, which
  // makes 126, and the empty array in the middle is the last one allowed.
  std::string mixed;
  for (int i = 0; i < 63; ++i) mixed += "[{\"k\":";
  mixed += "[]";  // the 127th open container
  for (int i = 0; i < 63; ++i) mixed += "}]";
  EXPECT_TRUE(read_json(mixed).has_value());
  // One more object around the whole pushes that inner array to depth 128. Its bracket comes after
  // 5 bytes of new prefix and 63 rounds of 6 bytes, so the expected column is 5 + 378 + 1 = 384.
  mixed.insert(0, "{\"x\":");
  mixed += "}";
  EXPECT_EQ(rejected(mixed), "recursion limit exceeded at line 1 column " + std::to_string(5 + 63 * 6 + 1));
  // Closing gives the budget back.
  EXPECT_TRUE(read_json("[" + std::string(126, '[') + std::string(126, ']') + "," + std::string(126, '[') +
                        std::string(126, ']') + "]")
                  .has_value());
}

// The kind is checked beside the written text because it decides which accessor holds the value: 1
// and 1.0 are equal as numbers but differ in kind.
struct NumberCase {
  std::string text;
  JsonKind kind;
  std::string written;
};

// A number without fraction or exponent stays an integer while it fits: up to 18446744073709551615
// when positive, down to -9223372036854775808 when negative. One step further it becomes a double.
// The text -0 is a double as well, because an integer zero would lose the sign.
TEST(JsonReader, NumberRepresentationAndValue) {
  // S stands for the digits gathered as an unsigned 64-bit integer, with a decimal exponent beside
  // it. In 18446744073709551616.0e-7 the last integer digit does not fit, so it is dropped and the
  // exponent rises by 1. The fraction digit 0 does fit, making S 18446744073709551610 and lowering
  // the exponent by 1. The total is -7, giving 1844674407370.955. Dropped digits still count in
  // the exponent, so a 1 with 400 zeros and e-400 comes out as 1.0. A zero significand stays zero
  // however large the exponent.
  const NumberCase cases[] = {
      {"0", JsonKind::unsigned_integer, "0"},
      {"12", JsonKind::unsigned_integer, "12"},
      {"18446744073709551615", JsonKind::unsigned_integer, "18446744073709551615"},
      {"18446744073709551616", JsonKind::floating, "1.8446744073709552e+19"},
      {"-1", JsonKind::signed_integer, "-1"},
      {"-9223372036854775808", JsonKind::signed_integer, "-9223372036854775808"},
      {"-9223372036854775809", JsonKind::floating, "-9.223372036854776e+18"},
      {"-18446744073709551615", JsonKind::floating, "-1.8446744073709552e+19"},
      {"-18446744073709551616", JsonKind::floating, "-1.8446744073709552e+19"},
      {"-0", JsonKind::floating, "-0.0"},
      {"0.0", JsonKind::floating, "0.0"},
      {"-0.0", JsonKind::floating, "-0.0"},
      {"1.0", JsonKind::floating, "1.0"},
      {"1e3", JsonKind::floating, "1000.0"},
      {"1E+3", JsonKind::floating, "1000.0"},
      {"1.50", JsonKind::floating, "1.5"},
      {"1e16", JsonKind::floating, "1e+16"},
      {"1e15", JsonKind::floating, "1000000000000000.0"},
      {"0.00001", JsonKind::floating, "0.00001"},
      {"0.000001", JsonKind::floating, "1e-6"},
      {"0.00012345", JsonKind::floating, "0.00012345"},
      {"5e-324", JsonKind::floating, "5e-324"},
      {"2e-324", JsonKind::floating, "0.0"},
      {"1e-400", JsonKind::floating, "0.0"},
      {"-1e-400", JsonKind::floating, "-0.0"},
      {"1.7976931348623157e308", JsonKind::floating, "1.7976931348623157e+308"},
      {"0e999", JsonKind::floating, "0.0"},
      {"0e99999999999999", JsonKind::floating, "0.0"},
      {"-0e99999999999999", JsonKind::floating, "-0.0"},
      {"1e-99999999999999", JsonKind::floating, "0.0"},
      {"1e-2147483647", JsonKind::floating, "0.0"},
      {"9999999999999999999", JsonKind::unsigned_integer, "9999999999999999999"},  // the most digits read unchecked
      {"99999999999999999999", JsonKind::floating, "1e+20"},
      {"1234567890.1234567890123", JsonKind::floating, "1234567890.1234567"},
      {"123456789012345678901", JsonKind::floating, "1.2345678901234567e+20"},
      {"1234567890123456789012345678901234567890", JsonKind::floating, "1.2345678901234567e+39"},
      // Once an integer digit is dropped, no later integer digit may take its place.
      {"184467440737095516190e-20", JsonKind::floating, "1.8446744073709553"},
      // Fraction digits are still added while S has room: after 1844674407370955161 and a dropped 6-9, a
      // fraction digit 0-5 makes S 1844674407370955161x; the first that does not fit ends the adding.
      {"18446744073709551616.0e-7", JsonKind::floating, "1844674407370.955"},
      {"18446744073709551619.0e-19", JsonKind::floating, "1.8446744073709551"},
      {"-18446744073709551616.0e-19", JsonKind::floating, "-1.8446744073709551"},
      {"18446744073709551617.5e-16", JsonKind::floating, "1844.6744073709551"},
      {"18446744073709551619.4e-11", JsonKind::floating, "184467440.7370955"},
      {"18446744073709551618.09e-20", JsonKind::floating, "0.1844674407370955"},
      {"18446744073709551616.6e-19", JsonKind::floating, "1.8446744073709553"},
      {"1844674407370955161.95e-18", JsonKind::floating, "1.8446744073709553"},
      {"0.1234567890123456789012345678901234567890", JsonKind::floating, "0.12345678901234568"},
      {"1" + std::string(400, '0') + "e-400", JsonKind::floating, "1.0"},
      {"0." + std::string(400, '0') + "1e400", JsonKind::floating, "0.1"},
      {"123.456", JsonKind::floating, "123.456"},
      {"-1.5e-7", JsonKind::floating, "-1.5e-7"},
  };
  for (const auto& c : cases) {
    auto doc = read_json(c.text);
    // ASSERT is needed here: going on to root() without a document would be undefined. It ends the
    // test at the first row that is rejected.
    ASSERT_TRUE(doc.has_value()) << c.text;
    EXPECT_EQ(doc->root().kind(), c.kind) << c.text;
    // The written text also tells -0.0 from 0.0, which a comparison of the doubles would treat as
    // equal.
    EXPECT_EQ(write_json(doc->root()), c.written) << c.text;
  }
}

// Compares with the same arithmetic done in C++, so a more exact conversion would fail here
// although its result is nearer to the written number.
TEST(JsonReader, DoubleProcedureBits) {
  // The gathered significand is converted first and then scaled once: not always the double
  // nearest to the written number.
  auto doc = read_json("123456789012345678901");
  ASSERT_TRUE(doc);
  // The first 20 digits fit 64 bits and the 21st is dropped, leaving one multiplication by 10.
  // This rounds twice, once on conversion and once on scaling.
  EXPECT_EQ(doc->root().as_double(), 12345678901234567890.0 * 10);
  // The literal is rounded once from all 21 digits and lands on another double. This proves the
  // line above really tells the two procedures apart.
  EXPECT_NE(doc->root().as_double(), 123456789012345678901.0);

  doc = read_json("1e-320");
  ASSERT_TRUE(doc);
  // 1e320 is not a finite double, so the scaling goes in two divisions, by 1e308 and then by 1e12.
  // The result is subnormal, where the order and number of roundings can change the bits.
  EXPECT_EQ(doc->root().as_double(), 1.0 / 1e308 / 1e12);

  doc = read_json("-0");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(std::signbit(doc->root().as_double()));
}

TEST(JsonReader, StringEscapesAndSurrogatePairs) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0000")", std::string(1, '\0')},
      {R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"},
      {R"("\u20AC")", "\xE2\x82\xAC"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
      {R"("a\u0041b")", "aAb"},
      {"\"\xC3\xA9/\x7F\"", "\xC3\xA9/\x7F"},
      {"\"\xFF\xFE\"", "\xFF\xFE"},  // bytes from 0x20 up are taken as they stand
  };
  for (const auto& [text, expected] : cases) {
    auto doc = read_json(text);
    ASSERT_TRUE(doc.has_value()) << text;
    EXPECT_EQ(doc->root().as_string(), expected) << text;
  }
}

// Strings are scanned 16 bytes and then 32 at a time: their end, an escape, a byte they cannot hold
// and the end of the text are each found wherever they fall, in keys and in values.
TEST(JsonReader, StringsEndWhereverTheScanStands) {
  // Lengths from 0 to 99 put the closing quote, the escape or the bad byte at every offset within
  // a 16-byte and a 32-byte step, and past several such steps.
  for (std::size_t n = 0; n < 100; ++n) {
    const std::string run(n, 'a');
    // The opening quote is byte 1 and the run takes n more, so a bad byte after it is at n + 2.
    // The unfinished text has a bracket, a quote and n bytes, so its end has the same column.
    const std::string column = " at line 1 column " + std::to_string(n + 2);
    EXPECT_EQ(compact("{\"" + run + "\":\"" + run + "\"}"), "{\"" + run + "\":\"" + run + "\"}") << n;
    // The second run makes the scan resume right after an escape, at a place that shifts with n.
    EXPECT_EQ(compact("[\"" + run + "\\\"" + run + "\\n\"]"), "[\"" + run + "\\\"" + run + "\\n\"]") << n;
    EXPECT_EQ(rejected("\"" + run + "\x1F\""), "control character (\\u0000-\\u001F) found while parsing a string" + column);
    // In a key, two bytes precede the run and the error is put on the letter after the backslash:
    // 2 + n + 2.
    EXPECT_EQ(rejected("{\"" + run + "\\q\":1}"), "invalid escape at line 1 column " + std::to_string(n + 4));
    EXPECT_EQ(rejected("[\"" + run), "EOF while parsing a string" + column);
  }
}

TEST(JsonReader, WhitespaceIsExactlyFourCharacters) {
  EXPECT_TRUE(read_json(" \t\r\n12 \t\r\n"));
  // A form feed, a vertical tab, a no-break space and a byte order mark count as blanks elsewhere
  // but not in JSON. Each is tried before and after the value, because the two places are handled
  // at different moments of reading.
  for (std::string ws : {"\f", "\v", "\xC2\xA0", "\xEF\xBB\xBF"}) {
    EXPECT_FALSE(read_json(ws + "1")) << ws;
    EXPECT_FALSE(read_json("1" + ws)) << ws;
  }
}

TEST(JsonReader, ObjectsSortKeysAndKeepTheLastOfARepeatedKey) {
  EXPECT_EQ(compact(R"({"b":1,"a":2})"), R"({"a":2,"b":1})");
  EXPECT_EQ(compact(R"({"a":1,"a":2})"), R"({"a":2})");
  EXPECT_EQ(compact(R"({"ab":1,"a":2,"":3,"b":4,"a":5})"), R"({"":3,"a":5,"ab":1,"b":4})");
  EXPECT_EQ(compact(R"({"\u00e9":1,"z":2,"Z":3})"), "{\"Z\":3,\"z\":2,\"\xC3\xA9\":1}");
  // Objects of one size in a row: each is ordered by its own keys, whatever the one before it had.
  EXPECT_EQ(compact(R"([{"b":1,"a":2,"b":3},{"b":4,"a":5,"b":6},{"b":7,"c":8,"b":9},{"a":1,"b":2,"c":3},)"
                    R"({"a":4,"b":5,"a":6},{"c":7,"b":8,"a":9}])"),
            R"([{"a":2,"b":3},{"a":5,"b":6},{"b":9,"c":8},{"a":1,"b":2,"c":3},{"a":6,"b":5},{"a":9,"b":8,"c":7}])");
  // Lists of keys of one size taking turns, and keys that differ only in their last or middle bytes:
  // no object takes an order found for other keys.
  const std::pair<std::string_view, std::string_view> turns[] = {
      {R"([{"b":1,"a":2},{"d":3,"c":4},{"b":5,"a":6},{"f":7,"e":8},{"d":9,"c":0},{"b":1,"a":2}])",
       R"([{"a":2,"b":1},{"c":4,"d":3},{"a":6,"b":5},{"e":8,"f":7},{"c":0,"d":9},{"a":2,"b":1}])"},
      {R"([{"abcdefghij":1,"abcdefghia":2},{"abcdefghij":3,"abcdefghiz":4}])",
       R"([{"abcdefghia":2,"abcdefghij":1},{"abcdefghij":3,"abcdefghiz":4}])"},
      {R"([{"abcd":1,"abca":2},{"abcd":3,"abcz":4},{"abcXefg":5,"abcAefg":6},{"abcXefg":7,"abcZefg":8}])",
       R"([{"abca":2,"abcd":1},{"abcd":3,"abcz":4},{"abcAefg":6,"abcXefg":5},{"abcXefg":7,"abcZefg":8}])"},
  };
  for (const auto& [text, expected] : turns) EXPECT_EQ(compact(text), expected) << text;
  // Enough keys for the large-object path.
  std::string text = "{";
  // Counting down from 99 with i % 50 writes each key twice, the smaller number second: k7 gets 57
  // and later 7. Keeping the last value therefore leaves each key with its own number.
  for (int i = 99; i >= 0; --i) text += "\"k" + std::to_string(i % 50) + "\":" + std::to_string(i) + ",";
  // Turns the comma after the last member into the closing brace, as a trailing comma would be
  // rejected.
  text.back() = '}';
  auto doc = read_json(text);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->root().members().size(), 50u);
  for (const auto& m : doc->root().members()) {
    EXPECT_EQ(m.value().as_unsigned(), std::stoull(std::string(m.key().substr(1)))) << m.key();
  }
  // The order is that of text, not of numbers, so k10 stands before k2.
  EXPECT_TRUE(std::is_sorted(doc->root().members().begin(), doc->root().members().end(),
                             [](const JsonMember& a, const JsonMember& b) { return a.key() < b.key(); }));
}

// Containers settle in the reader's stack or are copied out of it, by their size against the live
// entries below them; both ways, and the frames around them, must keep every entry in its place.
TEST(JsonReader, EntriesKeepTheirPlaceWhereverTheirContainerSettles) {
  const std::pair<std::string, std::string> cases[] = {
      {"[0,[1,2,3,4,5]]", "[0,[1,2,3,4,5]]"},  // settles, moving the one entry below it
      {"[0,[1,2,3]]", "[0,[1,2,3]]"},          // copied out
      {R"({"k":[[1,2,3,4,5,6,7,8,9],{"z":0,"a":[1,2,3,4,5,6,7,8,9,10]},2],"j":[]})",
       R"({"j":[],"k":[[1,2,3,4,5,6,7,8,9],{"a":[1,2,3,4,5,6,7,8,9,10],"z":0},2]})"},
      {R"([{"b":1,"a":2,"b":3,"c":[],"c":[4],"b":5}])", R"([{"a":2,"b":5,"c":[4]}])"},
      {R"({"a":1,"a":{"x":[1,2,3,4,5,6]},"a":2,"b":0,"a":[3]})", R"({"a":[3],"b":0})"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(compact(text), expected) << text;

  // Text in the writer's own form (keys sorted and unique) reads back unchanged, whatever its shape.
  std::uint64_t seed = 42;
  // A linear congruential generator that relies on unsigned wraparound. The low bits of such a
  // generator repeat after short periods, so the result is taken from the upper 31.
  auto next = [&seed](std::uint64_t n) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return (seed >> 33) % n;
  };
  // The lambda gets itself as an argument because it cannot name itself while it is being defined.
  // Recursion also needs the return type written out.
  auto value = [&next](auto& self, int depth) -> std::string {
    // Below four nested containers just numbers are made, which bounds the recursion.
    const std::uint64_t pick = depth > 3 ? 0 : next(4);
    if (pick < 2) return std::to_string(next(1000));
    // About one container in eight may have up to 99 entries and the rest at most 5, so large and
    // small ones end up inside each other.
    const std::size_t n = next(8) == 0 ? next(100) : next(6);
    std::string out(1, pick == 2 ? '[' : '{');
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out += ',';
      // Starting at 1000 gives all keys four digits, so their byte order equals the order of i.
      // With plain numbers k10 would sort before k9 and the text would not come back unchanged.
      if (pick == 3) out += "\"k" + std::to_string(1000 + i) + "\":";
      out += self(self, depth + 1);
    }
    return out + (pick == 2 ? ']' : '}');
  };
  for (int round = 0; round < 200; ++round) {
    const std::string text = value(value, 0);
    ASSERT_EQ(compact(text), text);
  }
}

// The entry stack may start as small as one slot: it then grows, its live entries moving to a larger block
// while containers settled in the old one stay there, and a container that could settle in place is
// copied out instead when the stack has no room above it for the live entries below it. Whatever the
// start, the document is the same. Containers copied out that are larger than half the arena's next
// block take a block of their own, and the smaller ones after them go on filling the current block.
TEST(JsonReader, EveryStartOfTheEntryStackGivesTheSameDocument) {
  std::string many_members = "[0,{";
  // Twenty members share 17 keys: k2, k1 and k0 are written first with 19, 18 and 17 and again at
  // the end with 2, 1 and 0, so repeated keys must be resolved too.
  for (int i = 19; i >= 0; --i) many_members += "\"k" + std::to_string(i % 17) + "\":[" + std::to_string(i) + "],";
  many_members.back() = '}';
  many_members += ",1]";
  std::string large_copied_out = "[[1,2],";
  for (int i = 0; i < 120; ++i) large_copied_out += "0,";  // too many below to settle in place
  large_copied_out += "{";
  // The keys run from m1000 down to m801, so sorting has to move them.
  for (int i = 0; i < 200; ++i)
    large_copied_out += "\"m" + std::to_string(1000 - i) + "\":[" + std::to_string(i) + "],";
  large_copied_out.back() = '}';
  large_copied_out += ",[";
  for (int i = 0; i < 300; ++i) large_copied_out += std::to_string(i) + ",";
  large_copied_out += "[3,4]],[5,6]]";
  const std::string texts[] = {
      "[0,[1,2,3,4,5]]",
      "[[1,2,3,4,5,6,7,8],[9,10,11,12,13,14,15,16,17],[[18,19,20,21,22],23]]",
      R"({"k":[[1,2,3,4,5,6,7,8,9],{"z":0,"a":[1,2,3,4,5,6,7,8,9,10]},2],"j":[]})",
      R"([{"b":1,"a":2,"b":3,"c":[],"c":[4],"b":5},{"d":[6,7,8],"c":{"y":1,"x":2},"b":"\n","a":null}])",
      R"({"a":1,"a":{"x":[1,2,3,4,5,6]},"a":2,"b":0,"a":[3]})",
      R"([1,{"c":3,"b":2,"a":1},{"c":6,"b":5,"a":4},[{"f":1,"e":2,"d":3,"c":4,"b":5,"a":6}]])",
      many_members,
      large_copied_out,
  };
  for (const std::string& text : texts) {
    const std::string expected = compact(text);
    // A mistake in a test text would make compact return a rejection message; this stops before
    // that message is used as the expected document.
    ASSERT_EQ(expected.find("rejected"), std::string::npos) << text;
    // Going through every start from 1 to 64 makes the stack run out of room at different points
    // of the same text.
    for (std::size_t slots = 1; slots <= 64; ++slots) {
      auto doc = detail::read_json(text, slots);
      ASSERT_TRUE(doc) << text << " from " << slots << " slots";
      EXPECT_EQ(write_json(doc->root()), expected) << text << " from " << slots << " slots";
    }
  }
}

// A lookup that finds nothing, or is made on a value that is not an object, gives one shared null
// value, so lookups can be chained without checks. Absence is tested by address, because a member
// that is present may hold null as well, as "error" does here.
TEST(JsonReader, MemberLookup) {
  auto doc = read_json(R"({"error":null,"result":{"rust_snippet":"a\nb","h":5},"":0,"resul":1})");
  ASSERT_TRUE(doc);
  const JsonValue& root = doc->root();
  EXPECT_EQ(root.member("result").member("rust_snippet").as_string(), "a\nb");
  // This key is a prefix of "result", so a lookup that ignored the length could pick the wrong
  // member.
  EXPECT_EQ(root.member("resul").as_unsigned(), 1u);
  EXPECT_EQ(root.member("").as_unsigned(), 0u);
  EXPECT_TRUE(root.member("error").is_null());
  EXPECT_EQ(&root.member("results"), &JsonValue::null_value());
  EXPECT_EQ(&root.member("result").member("h").member("x"), &JsonValue::null_value());
  auto array = read_json("[1,2]");
  EXPECT_EQ(&array->root().member("result"), &JsonValue::null_value());
}

TEST(JsonReader, CopiesOutliveTheDocumentAndItsText) {
  // Declared outside the block, so that it is still there when the document and its text are gone.
  JsonValue copy;
  {
    std::string text = R"({"s":"plain","e":"esc\n","a":[1,-2,3.5,true,null,{}]})";
    auto doc = read_json(text);
    ASSERT_TRUE(doc);
    copy = doc->root();
    EXPECT_EQ(copy, doc->root());
    // Overwrites the bytes the document borrows from. A copy that still pointed into the text
    // would then show x's instead of its strings.
    text.assign(text.size(), 'x');
  }
  EXPECT_EQ(write_json(copy), R"({"a":[1,-2,3.5,true,null,{}],"e":"esc\n","s":"plain"})");
}

}  // namespace

}  // namespace json
