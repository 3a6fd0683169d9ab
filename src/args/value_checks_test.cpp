/*
 * Tests the integer reader by itself, then the range and native-text checks through the closures
 * their factories return. The reader's tables pair each input with a value or with the exact
 * reason text, so a reworded reason fails here.
 */
#include "args/value_checks.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ParseInt64, AcceptsSignedDecimal) {
  // "0065535" shows that leading zeros are skipped without switching to octal. The last two rows
  // reach the exact limits, where the final digit must still be let through.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"0", 0},
      {"+80", 80},
      {"-5", -5},
      {"-0", 0},
      {"0065535", 65535},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
  };
  // Comparing the result with a plain number is false when it holds an error, so no separate
  // success check is needed.
  for (const auto& [text, expected] : cases) EXPECT_EQ(args::parse_int64(text), expected) << text;
}

TEST(ParseInt64, RejectsWithTheReason) {
  // The two rows with 19 digits lie one step beyond the limits. In the row of twenty nines the
  // overflow is found at the nineteenth digit, before the x is reached; in "12x..." the x comes
  // first.
  const std::pair<const char*, const char*> cases[] = {
      {"", "cannot parse integer from empty string"},
      {"+", "invalid digit found in string"},
      {"-", "invalid digit found in string"},
      {"abc", "invalid digit found in string"},
      {" 80", "invalid digit found in string"},
      {"80 ", "invalid digit found in string"},
      {"0x50", "invalid digit found in string"},
      {"+-5", "invalid digit found in string"},
      {"1e3", "invalid digit found in string"},
      {"9223372036854775808", "number too large to fit in target type"},
      {"-9223372036854775809", "number too small to fit in target type"},
      // the first problem met while reading wins
      {"99999999999999999999x", "number too large to fit in target type"},
      {"12x99999999999999999999", "invalid digit found in string"},
  };
  for (const auto& [text, reason] : cases) {
    EXPECT_EQ(args::parse_int64(text), std::unexpected(std::string(reason))) << text;
  }
}

TEST(IntegerIn, ChecksTheRangeAfterReading) {
  const args::ValueCheck port = args::integer_in(0, 65535);
  // The explicit std::int64_t fixes which alternative of the value is expected, so the type is
  // checked along with the number.
  EXPECT_EQ(port(platform::from_utf8("65535")), args::Value(std::int64_t{65535}));
  EXPECT_EQ(port(platform::from_utf8("0")), args::Value(std::int64_t{0}));

  // Range failures and unreadable numbers share the kind invalid and are told apart by the reason
  // alone.
  const std::pair<const char*, const char*> rejected[] = {
      {"65536", "65536 is not in 0..=65535"},
      {"-5", "-5 is not in 0..=65535"},
      {"+0065536", "65536 is not in 0..=65535"},
      {"abc", "invalid digit found in string"},
  };
  for (const auto& [text, reason] : rejected) {
    auto result = port(platform::from_utf8(text));
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().kind, args::ValueError::Kind::invalid) << text;
    EXPECT_EQ(result.error().reason, reason) << text;
  }
}

TEST(NonEmptyNative, KeepsTheWordAndRefusesEmpty) {
  const args::ValueCheck check = args::non_empty_native();
  // The expected value is wrapped in NativeText, so a check that returned converted UTF-8 text
  // would fail here.
  EXPECT_EQ(check(platform::from_utf8("x")), args::Value(args::NativeText{platform::from_utf8("x")}));
  auto empty = check(platform::NativeString());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, args::ValueError::Kind::empty);
}

}  // namespace
