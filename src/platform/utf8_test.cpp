#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string replaced;  // what replace_invalid_utf8 gives; equal to bytes when valid
};

const std::string kReplacement = "\xEF\xBF\xBD";

std::vector<Utf8Case> utf8_cases() {
  const std::string& r = kReplacement;
  return {
      {"empty", "", ""},
      {"ascii", "getblockcount", "getblockcount"},
      {"two byte", "\xC3\xA9", "\xC3\xA9"},
      {"three byte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"largest scalar", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"embedded nul", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"lone continuation", "a\x80z", "a" + r + "z"},
      {"overlong slash", "\xC0\xAF", r + r},
      {"overlong three byte", "\xE0\x80\xAF", r + r + r},
      {"overlong four byte", "\xF0\x80\x80\xAF", r + r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"lead F5", "\xF5\x80", r + r},
      {"byte FF", "\xFF", r},
      {"cut off at end", "ok\xE2\x82", "ok" + r},
      {"cut off before ascii", "\xF0\x9F\x98z", r + "z"},
      {"latin-1 text", "caf\xE9!", "caf" + r + "!"},
      // long ASCII runs are skipped a word at a time: faults on either side of a word boundary
      {"long ascii then bad byte", "0123456789abcdef\xFFghijklmnopqrstuv", "0123456789abcdef" + r + "ghijklmnopqrstuv"},
      {"bad byte inside a word", "01234\x80" "6789abcdefgh", "01234" + r + "6789abcdefgh"},
      {"long ascii around a character", "0123456789\xC3\xA9" "0123456789", "0123456789\xC3\xA9" "0123456789"},
  };
}

TEST(Utf8, ValidatesAndReplacesStrictly) {
  for (const Utf8Case& c : utf8_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::is_valid_utf8(c.bytes), c.bytes == c.replaced);
    EXPECT_EQ(platform::replace_invalid_utf8(c.bytes), c.replaced);
  }
}

// ASCII is skipped in steps of 64, 16 and 8 bytes: a bad byte or a character at any offset of a long run.
TEST(Utf8, FindsWhatIsNotAsciiAtAnyOffsetOfALongRun) {
  for (std::size_t n = 0; n < 200; ++n) {
    SCOPED_TRACE(n);
    const std::string before(n, 'a');
    const std::string after(n % 70, 'b');
    EXPECT_FALSE(platform::is_valid_utf8(before + "\xFF" + after));
    EXPECT_EQ(platform::replace_invalid_utf8(before + "\xFF" + after), before + kReplacement + after);
    EXPECT_TRUE(platform::is_valid_utf8(before + "\xC3\xA9" + after));
  }
}

std::string encode(char32_t c) {
  if (c < 0x80) return {static_cast<char>(c)};
  if (c < 0x800) return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  if (c < 0x10000) {
    return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  }
  return {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
          static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// Reading character by character from the front gives what replace_invalid_utf8 gives; from the back,
// the same characters wherever the text is valid.
TEST(Utf8, DecodesFromEitherEnd) {
  for (const Utf8Case& c : utf8_cases()) {
    SCOPED_TRACE(c.name);
    std::string forward;
    for (std::string_view rest = c.bytes; !rest.empty();) {
      const platform::Utf8Char next = platform::decode_next(rest);
      ASSERT_GE(next.length, 1u);
      forward += encode(next.code_point);
      rest.remove_prefix(next.length);
    }
    EXPECT_EQ(forward, c.replaced);
    if (c.bytes != c.replaced) continue;
    std::string backward;
    for (std::string_view rest = c.bytes; !rest.empty();) {
      const platform::Utf8Char prev = platform::decode_prev(rest);
      backward.insert(0, encode(prev.code_point));
      rest.remove_suffix(prev.length);
    }
    EXPECT_EQ(backward, c.bytes);
  }
  EXPECT_EQ(platform::decode_prev("a\xEF\xBF\xBD").length, 3u);  // U+FFFD itself is a character
  EXPECT_EQ(platform::decode_prev("ok\xE2\x82").length, 1u);
  EXPECT_EQ(platform::decode_prev("\x80\x80\x80\x80").length, 1u);
}

}  // namespace
