#include "json/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "json/powers.h"
#include "json/reader.h"
#include "json/reference/reference_writer.h"
#include "json/test_print.h"

namespace json {

namespace {

TEST(JsonWriter, DoubleLayout) {
  const std::pair<double, std::string> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {1000.0, "1000.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {123456789012345.6, "123456789012345.6"},
      {1234567890123456.7, "1234567890123456.8"},
      {12345678901234567.0, "1.2345678901234568e+16"},
      {1.5, "1.5"},
      {-123.456, "-123.456"},
      {0.001234, "0.001234"},
      {0.00012345, "0.00012345"},
      {23.12345678, "23.12345678"},
      {500000000000.0, "500000000000.0"},
      {1099511627775.5, "1099511627775.5"},
      {1e-22, "1e-22"},
      {1.25e-20, "1.25e-20"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {18446744073709551616.0, "1.8446744073709552e+19"},
      {-9223372036854775809.0, "-9.223372036854776e+18"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(write_json(JsonValue::floating(value)), text) << text;
}

// Digits and power of ten of a number's text, whatever its layout: "0.00120" and "1.2e-3" give ("12", -3).
std::pair<std::string, int> digits_and_power(std::string_view text) {
  std::string digits;
  int point = -1;  // digits before the decimal point
  int exponent = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      point = static_cast<int>(digits.size());
    } else if (c == 'e') {
      std::from_chars(text.data() + i + 1 + (text[i + 1] == '+'), text.data() + text.size(), exponent);
      break;
    } else if (c != '-') {
      digits.push_back(c);
    }
  }
  if (point < 0) point = static_cast<int>(digits.size());
  while (!digits.empty() && digits.front() == '0') {
    digits.erase(0, 1);
    --point;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return {digits, point - 1 + exponent};
}

// Against the standard library's shortest round-trip digits, on numbers as the reader makes them from
// decimals, on arbitrary bits, and on halfway cases.
TEST(JsonWriter, DoublesHaveTheShortestRoundTripDigits) {
  std::uint64_t seed = 7;
  auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 11;
  };
  std::vector<double> values = {0.5, 1.5, 2.5, 0.25, 0.125, 1e-22, 1e-23, 1099511627775.5, 1099511627776.0,
                                549755813887.5, 0.1 + 0.2, 9.999999999999999e-5, 99.99999999999999};
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t m = next() % (i % 3 == 0 ? 1000 : i % 3 == 1 ? 100000000 : 100000000000000000);
    const int p = static_cast<int>(next() % 23);
    values.push_back(static_cast<double>(m) / kPowersOfTen[p]);  // the reader's procedure
    values.push_back((static_cast<double>(m) + 0.5) / kPowersOfTen[p]);
    values.push_back(std::bit_cast<double>(((next() % 0x3e0) + 0x3c0) << 52 | next() % (std::uint64_t{1} << 52)));
  }
  for (const double x : values) {
    if (x == 0) continue;
    char expected[40];
    char* end = std::to_chars(expected, expected + sizeof expected, x, std::chars_format::scientific).ptr;
    const std::string written = write_json(JsonValue::floating(x));
    ASSERT_EQ(digits_and_power(written), digits_and_power(std::string_view(expected, end - expected)))
        << written << " for " << std::string_view(expected, end - expected);
    ASSERT_EQ(written, reference::double_text(x));  // and their layout
  }
}

TEST(JsonWriter, Integers) {
  EXPECT_EQ(write_json(JsonValue::unsigned_integer(0)), "0");
  EXPECT_EQ(write_json(JsonValue::unsigned_integer(18446744073709551615u)), "18446744073709551615");
  EXPECT_EQ(write_json(JsonValue::signed_integer(-7)), "-7");
  EXPECT_EQ(write_json(JsonValue::signed_integer(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(JsonValue::signed_integer(5).kind(), JsonKind::unsigned_integer);
  // Each length of digits at both its ends.
  for (std::uint64_t power = 1; power <= 1000000000000000000u; power *= 10) {
    for (const std::uint64_t u : {power - 1, power, power * 9 + (power - 1)}) {
      EXPECT_EQ(write_json(JsonValue::unsigned_integer(u)), std::to_string(u));
      if (u == 0 || u > 9223372036854775808u) continue;
      const auto s = static_cast<std::int64_t>(0 - u);
      EXPECT_EQ(write_json(JsonValue::signed_integer(s)), std::to_string(s));
    }
  }
}

TEST(JsonWriter, StringEscapes) {
  std::string all_controls;
  for (int c = 0; c < 0x20; ++c) all_controls.push_back(static_cast<char>(c));
  EXPECT_EQ(write_json(JsonValue::string(all_controls)),
            "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
            "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d"
            "\\u001e\\u001f\"");
  EXPECT_EQ(write_json(JsonValue::string("a\"b\\c/d\x7F\xC3\xA9")), "\"a\\\"b\\\\c/d\x7F\xC3\xA9\"");
  EXPECT_EQ(write_json(JsonValue::string("")), "\"\"");
  // Long runs on both sides of an escape, past the eight-byte steps.
  std::string long_text = std::string(37, 'x') + "\"" + std::string(19, 'y') + "\n";
  EXPECT_EQ(write_json(JsonValue::string(long_text)),
            "\"" + std::string(37, 'x') + "\\\"" + std::string(19, 'y') + "\\n\"");
}

// Strings read without escapes are copied as they stand; escapes that decode to bytes JSON must escape
// are escaped again, in keys as in values, and in a copy of the tree.
TEST(JsonWriter, ReadStringsWrittenBack) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(["plain text", "caf\u00e9 \/ ok"])", R"(["plain text","café / ok"])"},
      {R"(["a\nb", "q\"q", "back\\slash", "\u0001"])", R"(["a\nb","q\"q","back\\slash","\u0001"])"},
      {R"({"k\"ey": "v\tw", "key": "x"})", R"({"k\"ey":"v\tw","key":"x"})"},
  };
  for (const auto& [text, written] : cases) {
    auto doc = read_json(text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(write_json(doc->root()), written) << text;
    EXPECT_EQ(write_json(JsonValue(doc->root())), written) << text;
  }
}

// Read texts in both forms are rows of rule_examples_test.cpp; built values here.
TEST(JsonWriter, CompactAndPrettyForms) {
  EXPECT_EQ(write_json_pretty(JsonValue()), "null");
  EXPECT_EQ(write_json_pretty(JsonValue::string("abc")), "\"abc\"");
  EXPECT_EQ(write_json_pretty(JsonValue::array({})), "[]");
}

TEST(JsonWriter, BuiltValues) {
  std::vector<JsonValue> params;
  params.push_back(JsonValue::string("00ab"));
  params.push_back(JsonValue::unsigned_integer(2));
  std::vector<JsonMember> members;
  members.emplace_back("params", JsonValue::array(params));
  members.emplace_back("method", JsonValue::string("getblock"));
  EXPECT_EQ(write_json(JsonValue::object(std::move(members))), R"({"method":"getblock","params":["00ab",2]})");

  std::vector<JsonMember> repeated;
  repeated.emplace_back("a", JsonValue::unsigned_integer(1));
  repeated.emplace_back("b", JsonValue::boolean(false));
  repeated.emplace_back("a", JsonValue::unsigned_integer(2));
  const JsonValue object = JsonValue::object(std::move(repeated));
  EXPECT_EQ(write_json(object), R"({"a":2,"b":false})");
  EXPECT_EQ(object.member("a").as_unsigned(), 2u);
}

// Values built by code can nest far deeper than the reader allows: copying, comparing, writing and
// destroying them must not recurse.
JsonValue nested(int depth) {
  JsonValue v = JsonValue::unsigned_integer(1);
  for (int i = 0; i < depth; ++i) {
    if (i % 2 == 0) {
      std::vector<JsonValue> one;
      one.push_back(std::move(v));
      v = JsonValue::array(std::move(one));
    } else {
      std::vector<JsonMember> member;
      member.emplace_back("k", std::move(v));
      v = JsonValue::object(std::move(member));
    }
  }
  return v;
}

TEST(JsonWriter, DeepValuesBuiltByCode) {
  constexpr int kDepth = 200000;
  const JsonValue v = nested(kDepth);
  const JsonValue copy = v;
  EXPECT_EQ(copy, v);
  EXPECT_EQ(write_json(v).size(), std::size_t{kDepth / 2} * (2 + 6) + 1);
  // Indentation grows with depth, so the indented text is quadratic in it: a shallower value shows the walk.
  const std::string pretty = write_json_pretty(nested(2000));
  EXPECT_EQ(pretty.substr(0, 12), "{\n  \"k\": [\n ");
  EXPECT_EQ(pretty.back(), '}');
}

// The pieces together are the whole text, and none splits a character: a console that converts each
// piece on its own would show a split one as garbage.
TEST(JsonWriter, PrettyInPieces) {
  std::vector<JsonValue> items;
  for (int i = 0; i < 40000; ++i) {
    // Odd lengths before the multibyte characters put them across piece boundaries at varying offsets.
    items.push_back(JsonValue::string(std::string(static_cast<std::size_t>(i % 7), 'x') + "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"));
  }
  // A string longer than a piece, with a character across every 4 KiB boundary of it.
  std::string huge = "a";
  for (int i = 0; i < 200000; ++i) huge += "\xf0\x9f\x98\x80";
  items.push_back(JsonValue::string(huge));
  JsonValue deep = JsonValue::unsigned_integer(1);
  for (int i = 0; i < 5000; ++i) deep = JsonValue::array({std::move(deep)});  // indentation beyond a step
  items.push_back(std::move(deep));
  const JsonValue value = JsonValue::array(std::move(items));

  std::string joined;
  std::vector<std::size_t> sizes;
  bool split = false;
  write_json_pretty(value, [&](std::string_view piece) {
    sizes.push_back(piece.size());
    joined.append(piece);
    if ((static_cast<unsigned char>(piece.front()) & 0xC0) == 0x80) split = true;  // starts inside a character
  });
  ASSERT_GT(sizes.size(), 2u);
  EXPECT_GE(*std::min_element(sizes.begin(), sizes.end() - 1), kMinPrettyPiece);
  EXPECT_FALSE(split);
  EXPECT_EQ(joined, write_json_pretty(value));

  std::string small;
  write_json_pretty(JsonValue::floating(1.5), [&](std::string_view piece) { small.append(piece); });
  EXPECT_EQ(small, "1.5");
}

TEST(JsonValue, EqualityIsExact) {
  EXPECT_NE(JsonValue::floating(0.0), JsonValue::floating(-0.0));
  EXPECT_NE(JsonValue::floating(1.0), JsonValue::unsigned_integer(1));
  EXPECT_EQ(JsonValue::floating(std::nan("")), JsonValue::floating(std::nan("")));
  EXPECT_NE(JsonValue::string("a"), JsonValue::string("b"));
  EXPECT_NE(JsonValue::array({}), JsonValue::object({}));
  EXPECT_EQ(JsonValue(), JsonValue::null_value());
}

}  // namespace

}  // namespace json
