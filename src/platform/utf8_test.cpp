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

}  // namespace
