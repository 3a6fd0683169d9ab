// The reading and writing rules by example, each held against both engines, the fast one and the plain
// reference: what a text reads as (kind and representation show in the compact text: a double always
// has a point or an exponent), or why and where it is turned down, and the compact and indented bytes
// written from it. A fault in either engine fails a row; engine_difference adds what rows do not spell
// out (lookups, the factory, a one-slot entry stack).

#include <gtest/gtest.h>

#include <string>

#include "json/reader.h"
#include "json/reference/compare_engines.h"
#include "json/reference/reference_reader.h"
#include "json/reference/reference_writer.h"
#include "json/writer.h"

namespace json {

namespace {

struct Example {
  std::string text;
  std::string outcome;   ///< the compact text of what is read, or the wording of the rejection
  std::string indented = {};  ///< the indented text when it differs from the compact one
};

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// 63 arrays each holding an object of one member, around `inner`: 126 open containers.
std::string mixed_nesting(std::string_view inner) {
  return repeated("[{\"k\":", 63) + std::string(inner) + repeated("}]", 63);
}

const Example kExamples[] = {
    // Numbers: the representation (unsigned, signed, double) and the fixed procedure's bits.
    {"0", "0"},
    {"12", "12"},
    {" \t\r\n12 \t\r\n", "12"},
    {"9999999999999999999", "9999999999999999999"},  // the most digits read unchecked
    {"18446744073709551615", "18446744073709551615"},
    {"18446744073709551616", "1.8446744073709552e+19"},
    {"99999999999999999999", "1e+20"},
    {"-1", "-1"},
    {"-9223372036854775808", "-9223372036854775808"},
    {"-9223372036854775809", "-9.223372036854776e+18"},
    {"-18446744073709551615", "-1.8446744073709552e+19"},
    {"-18446744073709551616", "-1.8446744073709552e+19"},
    {"-0", "-0.0"},
    {"0.0", "0.0"},
    {"-0.0", "-0.0"},
    {"1.0", "1.0"},
    {"1.50", "1.5"},
    {"123.456", "123.456"},
    {"1e3", "1000.0"},
    {"1E+3", "1000.0"},
    {"1e15", "1000000000000000.0"},
    {"1e16", "1e+16"},
    {"0.00001", "0.00001"},
    {"0.000001", "1e-6"},
    {"0.00012345", "0.00012345"},
    {"-1.5e-7", "-1.5e-7"},
    {"5e-324", "5e-324"},
    {"2e-324", "0.0"},
    {"1e-400", "0.0"},
    {"-1e-400", "-0.0"},
    {"1.7976931348623157e308", "1.7976931348623157e+308"},
    {"1234567890.1234567890123", "1234567890.1234567"},
    {"123456789012345678901", "1.2345678901234567e+20"},
    {"1234567890123456789012345678901234567890", "1.2345678901234567e+39"},
    {"0.1234567890123456789012345678901234567890", "0.12345678901234568"},
    {"1" + std::string(400, '0') + "e-400", "1.0"},
    {"0." + std::string(400, '0') + "1e400", "0.1"},
    // Once an integer digit is dropped, no later integer digit may take its place.
    {"184467440737095516190e-20", "1.8446744073709553"},
    // Fraction digits are still added while S has room: after 1844674407370955161 and a dropped 6-9, a
    // fraction digit 0-5 makes S 1844674407370955161x; the first that does not fit ends the adding, and
    // no digit after it is added either.
    {"18446744073709551616.0e-7", "1844674407370.955"},
    {"18446744073709551619.0e-19", "1.8446744073709551"},
    {"-18446744073709551616.0e-19", "-1.8446744073709551"},
    {"18446744073709551617.5e-16", "1844.6744073709551"},
    {"18446744073709551619.4e-11", "184467440.7370955"},
    {"18446744073709551618.09e-20", "0.1844674407370955"},
    {"18446744073709551616.6e-19", "1.8446744073709553"},
    {"1844674407370955161.95e-18", "1.8446744073709553"},
    {"1844674407370955161.61e-18", "1.8446744073709553"},
    // The exponent: a signed 32-bit X, its overflow told digit by digit (the ten digits 2147483640 to
    // 2147483647 fit, an eleventh does not), zero or out of range beyond it.
    {"0e999", "0.0"},
    {"0e99999999999", "0.0"},
    {"0e99999999999999", "0.0"},
    {"-0e99999999999999", "-0.0"},
    {"1e-99999999999", "0.0"},
    {"-1e-99999999999", "-0.0"},
    {"1e-99999999999999", "0.0"},
    {"1e-2147483647", "0.0"},
    {"1e-2147483648", "0.0"},
    {"1e-21474836470", "0.0"},
    {"1E400", "number out of range at line 1 column 5"},
    {"1e309", "number out of range at line 1 column 5"},
    {"2e308", "number out of range at line 1 column 5"},
    {"[1, -1e400 ]", "number out of range at line 1 column 10"},
    {"1e2147483640", "number out of range at line 1 column 12"},
    {"1e2147483647", "number out of range at line 1 column 12"},
    {"1e2147483648", "number out of range at line 1 column 12"},
    {"1e21474836400", "number out of range at line 1 column 13"},
    {"1e21474836479", "number out of range at line 1 column 13"},
    {"1e+21474836471", "number out of range at line 1 column 14"},
    {"1e21474836480", "number out of range at line 1 column 12"},
    {"1e99999999999999", "number out of range at line 1 column 12"},
    // Malformed numbers and literals.
    {"-", "EOF while parsing a value at line 1 column 1"},
    {"1.", "EOF while parsing a value at line 1 column 2"},
    {"1e", "EOF while parsing a value at line 1 column 2"},
    {"1E+", "EOF while parsing a value at line 1 column 3"},
    {"007", "invalid number at line 1 column 2"},
    {"-01", "invalid number at line 1 column 3"},
    {"-a", "invalid number at line 1 column 2"},
    {"1.e5", "invalid number at line 1 column 3"},
    {"1ex", "invalid number at line 1 column 3"},
    {"1e+x", "invalid number at line 1 column 4"},
    {"+1", "expected value at line 1 column 1"},
    {".5", "expected value at line 1 column 1"},
    {"NaN", "expected value at line 1 column 1"},
    {"nul", "EOF while parsing a value at line 1 column 3"},
    {"fals", "EOF while parsing a value at line 1 column 4"},
    {"nulx", "expected ident at line 1 column 4"},
    {"tru e", "expected ident at line 1 column 4"},
    {"True", "expected value at line 1 column 1"},
    {"<html>", "expected value at line 1 column 1"},
    // Structure and the position of a rejection.
    {"", "EOF while parsing a value at line 1 column 0"},
    {"\n", "EOF while parsing a value at line 2 column 0"},
    {"   ", "EOF while parsing a value at line 1 column 3"},
    {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"[", "EOF while parsing a list at line 1 column 1"},
    {"[1", "EOF while parsing a list at line 1 column 2"},
    {"[1 ", "EOF while parsing a list at line 1 column 3"},
    {"[1,", "EOF while parsing a value at line 1 column 3"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
    {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
    {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
    {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
    {"{\"a\" 1}", "expected `:` at line 1 column 6"},
    {"[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"[1}", "expected `,` or `]` at line 1 column 3"},
    {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
    {"{\"a\":1]", "expected `,` or `}` at line 1 column 7"},
    {"[,1]", "expected value at line 1 column 2"},
    {"[1,}", "expected value at line 1 column 4"},
    {"{a:1}", "key must be a string at line 1 column 2"},
    {"{1:2}", "key must be a string at line 1 column 2"},
    {"{\"a\":1,b}", "key must be a string at line 1 column 8"},
    {"{\"a\":1,]", "key must be a string at line 1 column 8"},
    {std::string(127, '{').insert(0, "["), "key must be a string at line 1 column 3"},
    {"[1,2,]", "trailing comma at line 1 column 6"},
    {"[1,\n ]", "trailing comma at line 2 column 2"},
    {"{\"a\":1, }", "trailing comma at line 1 column 9"},
    // Bytes next to the document: only the four white space bytes may follow it.
    {"1 2", "trailing characters at line 1 column 3"},
    {"12abc", "trailing characters at line 1 column 3"},
    {"0x10", "trailing characters at line 1 column 2"},
    {"nulls", "trailing characters at line 1 column 5"},
    {"{}x", "trailing characters at line 1 column 3"},
    {std::string("[]\0", 3), "trailing characters at line 1 column 3"},
    {"\"a\"\x7F", "trailing characters at line 1 column 4"},
    {"1\f", "trailing characters at line 1 column 2"},
    {"\v1", "expected value at line 1 column 1"},
    {"{}\n\n x", "trailing characters at line 3 column 2"},
    {"\"\xC3\xA9\" x", "trailing characters at line 1 column 6"},
    {"{\"result\":1} x", "trailing characters at line 1 column 14"},
    {"{\"result\":[1,2,]}", "trailing comma at line 1 column 16"},
    // The nesting budget: 127 open containers, given back as they close.
    {std::string(127, '[') + std::string(127, ']'), std::string(127, '[') + std::string(127, ']')},
    {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
    {std::string(128, '[') + std::string(128, ']'), "recursion limit exceeded at line 1 column 128"},
    {mixed_nesting("[]"), mixed_nesting("[]")},
    {"{\"x\":" + mixed_nesting("[]") + "}", "recursion limit exceeded at line 1 column 384"},
    {"[" + std::string(126, '[') + std::string(126, ']') + "," + std::string(126, '[') + std::string(126, ']') + "]",
     "[" + std::string(126, '[') + std::string(126, ']') + "," + std::string(126, '[') + std::string(126, ']') + "]"},
    // Strings and escapes, and every edge of the surrogate ranges.
    {R"("plain")", R"("plain")"},
    {R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
    {R"("\u0000\u001B\u007f)" "\x7F" R"(\u00e9\u00E9\u20AC")", "\"\\u0000\\u001b\x7F\x7F\xC3\xA9\xC3\xA9\xE2\x82\xAC\""},
    {R"("a\u0041b")", R"("aAb")"},
    {"\"\xC3\xA9/\x7F\"", "\"\xC3\xA9/\x7F\""},
    {"\"\xFF\xFE\"", "\"\xFF\xFE\""},  // bytes from 0x20 up are taken as they stand
    {R"("\uD7FF\uE000")", "\"\xED\x9F\xBF\xEE\x80\x80\""},
    {R"("\uD800\uDC00")", "\"\xF0\x90\x80\x80\""},
    {R"("\uD800\uDFFF")", "\"\xF0\x90\x8F\xBF\""},
    {R"("\uDBFF\uDC00")", "\"\xF4\x8F\xB0\x80\""},
    {R"("\udbff\udfff")", "\"\xF4\x8F\xBF\xBF\""},
    {R"("\uD83D\uDE00\/")", "\"\xF0\x9F\x98\x80/\""},
    {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
    {R"("\uDFFF")", "lone leading surrogate in hex escape at line 1 column 7"},
    {R"(["\uDE00"])", "lone leading surrogate in hex escape at line 1 column 8"},
    {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
    {R"("\ud800\ud800")", "lone leading surrogate in hex escape at line 1 column 13"},
    {R"("\uDBFF\uDBFF")", "lone leading surrogate in hex escape at line 1 column 13"},
    {R"("\uDBFF\uE000")", "lone leading surrogate in hex escape at line 1 column 13"},
    {R"("\uD800\uDC0")", "invalid escape at line 1 column 13"},
    {R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
    {R"("\uDBFF")", "unexpected end of hex escape at line 1 column 8"},
    {R"("\ud800\n")", "unexpected end of hex escape at line 1 column 9"},
    {"\"\\ud800", "EOF while parsing a string at line 1 column 7"},
    {"\"\\ud800\\", "EOF while parsing a string at line 1 column 8"},
    {"\"ab", "EOF while parsing a string at line 1 column 3"},
    {"\"a\\", "EOF while parsing a string at line 1 column 3"},
    {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
    {"\"\\x\"", "invalid escape at line 1 column 3"},
    {"\"\\u12x4\"", "invalid escape at line 1 column 7"},
    {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
    {"\"\\ud800\\u12G4\"", "invalid escape at line 1 column 13"},
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"\"\\n\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
    // Objects: keys in byte order, the last of equal keys kept.
    {R"({"b":1,"a":2})", R"({"a":2,"b":1})", "{\n  \"a\": 2,\n  \"b\": 1\n}"},
    {R"({"a":1,"a":2})", R"({"a":2})"},
    {R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
    {R"({"ab":1,"a":2,"":3,"b":4,"a":5})", R"({"":3,"a":5,"ab":1,"b":4})"},
    {R"({"\u00e9":1,"zz":2,"":3,"z":4,"Z":5})", "{\"\":3,\"Z\":5,\"z\":4,\"zz\":2,\"\xC3\xA9\":1}"},
    {R"({"jsonrpc":"2.0","result":7,"id":1,"error":null})", R"({"error":null,"id":1,"jsonrpc":"2.0","result":7})"},
    // Objects of one size in a row, as the key-order cache meets them: each is ordered by its own keys,
    // whatever the ones before it had, two kinds taking turns, keys alike but for their last or middle
    // bytes, long keys of one length that agree in their first eight bytes or more.
    {R"([{"b":1,"a":2,"c":3},{"x":0,"y":0,"z":0},{"b":4,"a":5,"c":6},{"x":1,"y":1,"z":1},{"b":7,"a":8,"c":9}])",
     R"([{"a":2,"b":1,"c":3},{"x":0,"y":0,"z":0},{"a":5,"b":4,"c":6},{"x":1,"y":1,"z":1},{"a":8,"b":7,"c":9}])"},
    {R"([{"b":1,"a":2,"b":3},{"b":4,"a":5,"b":6},{"b":7,"c":8,"b":9},{"a":1,"b":2,"c":3},{"a":4,"b":5,"a":6},)"
     R"({"c":7,"b":8,"a":9}])",
     R"([{"a":2,"b":3},{"a":5,"b":6},{"b":9,"c":8},{"a":1,"b":2,"c":3},{"a":6,"b":5},{"a":9,"b":8,"c":7}])"},
    {R"([{"a":1,"b":2,"a":3},{"a":4,"b":5,"a":6},{"a":7,"b":8,"a":9}])", R"([{"a":3,"b":2},{"a":6,"b":5},{"a":9,"b":8}])"},
    {R"([{"b":1,"a":2},{"d":3,"c":4},{"b":5,"a":6},{"f":7,"e":8},{"d":9,"c":0},{"b":1,"a":2}])",
     R"([{"a":2,"b":1},{"c":4,"d":3},{"a":6,"b":5},{"e":8,"f":7},{"c":0,"d":9},{"a":2,"b":1}])"},
    {R"([{"abcd":1,"abca":2},{"abcd":3,"abcz":4},{"abcXefg":5,"abcAefg":6},{"abcXefg":7,"abcZefg":8}])",
     R"([{"abca":2,"abcd":1},{"abcd":3,"abcz":4},{"abcAefg":6,"abcXefg":5},{"abcXefg":7,"abcZefg":8}])"},
    {R"([{"abcdefghij":1,"abcdefghia":2},{"abcdefghij":3,"abcdefghiz":4}])",
     R"([{"abcdefghia":2,"abcdefghij":1},{"abcdefghij":3,"abcdefghiz":4}])"},
    {R"([{"abcdefgh1":1,"abcdefgh0":2},{"abcdefgh0":3,"abcdefgh1":4}])",
     R"([{"abcdefgh0":2,"abcdefgh1":1},{"abcdefgh0":3,"abcdefgh1":4}])"},
    {R"([{"txid_hash_b":1,"txid_hash_a":2},{"txid_hash_a":3,"txid_hash_b":4}])",
     R"([{"txid_hash_a":2,"txid_hash_b":1},{"txid_hash_a":3,"txid_hash_b":4}])"},
    // Containers settled where they lie on the entry stack, with entries after them: from a one-slot
    // stack (engine_difference) these make it grow inside an open container.
    {"[[1,2,3,4,5],[6,7,8,9,10,11,12,13,14,15,16,17]]", "[[1,2,3,4,5],[6,7,8,9,10,11,12,13,14,15,16,17]]"},
    {R"({"a":[1,2,3,4,5,6],"b":{"c":[7,8,9,10,11,12,13,14],"d":[[0,1,2,3],[4,5,6,7,8,9]]}})",
     R"({"a":[1,2,3,4,5,6],"b":{"c":[7,8,9,10,11,12,13,14],"d":[[0,1,2,3],[4,5,6,7,8,9]]}})"},
    // The indented form.
    {R"({"b":[1,2.5,"x"],"a":{},"c":[]})", R"({"a":{},"b":[1,2.5,"x"],"c":[]})",
     "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2.5,\n    \"x\"\n  ],\n  \"c\": []\n}"},
    {R"({"b":1,"a":{"y":[[]],"x":"\u001f"}})", R"({"a":{"x":"\u001f","y":[[]]},"b":1})",
     "{\n  \"a\": {\n    \"x\": \"\\u001f\",\n    \"y\": [\n      []\n    ]\n  },\n  \"b\": 1\n}"},
    {"[[],{},[null,true,false]]", "[[],{},[null,true,false]]",
     "[\n  [],\n  {},\n  [\n    null,\n    true,\n    false\n  ]\n]"},
};

struct Outcome {
  std::string compact;  ///< or the rejection's wording
  std::string indented;
};

Outcome fast_outcome(std::string_view text) {
  const auto doc = read_json(text);
  if (!doc) return {rejection_text(doc.error(), text), {}};
  return {write_json(doc->root()), write_json_pretty(doc->root())};
}

Outcome reference_outcome(std::string_view text) {
  const auto value = reference::read_json(text);
  if (!value) return {rejection_text(value.error(), text), {}};
  return {reference::write_json(*value), reference::write_json_pretty(*value)};
}

bool spelled_out_flat(std::string_view compact) {
  return compact.size() <= 2 || (compact.front() != '[' && compact.front() != '{');
}

TEST(JsonRuleExamples, BothEnginesGiveTheOutcome) {
  for (const Example& example : kExamples) {
    const Outcome fast = fast_outcome(example.text);
    const Outcome reference = reference_outcome(example.text);
    for (const auto& [engine, outcome] : {std::pair{"fast", fast}, std::pair{"reference", reference}}) {
      EXPECT_EQ(outcome.compact, example.outcome) << engine << " engine, text: " << example.text;
      // A row without its indented text is a scalar, an empty container or a rejection, whose indented
      // text is the compact one (none for a rejection), or a container whose lines only the two engines
      // are held to agree on.
      if (!example.indented.empty()) {
        EXPECT_EQ(outcome.indented, example.indented) << engine << " engine, text: " << example.text;
      } else if (outcome.indented.empty() || spelled_out_flat(outcome.compact)) {
        EXPECT_EQ(outcome.indented, outcome.indented.empty() ? "" : example.outcome) << engine << ", " << example.text;
      }
    }
    EXPECT_EQ(fast.indented, reference.indented) << example.text;
    EXPECT_EQ(reference::engine_difference(example.text), "") << example.text;
  }
}

}  // namespace

}  // namespace json
