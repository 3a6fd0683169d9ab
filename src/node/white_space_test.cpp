/*
 * Checks the white space set from both sides: listed members must be trimmed at either end, and
 * listed neighbours must survive there. Code points are turned into bytes by a small encoder in
 * the test, so the expectations do not depend on the platform's UTF-8 code.
 */
#include "node/white_space.h"

#include <gtest/gtest.h>

#include <string>

namespace node {
namespace {

// Encodes by range into one to four bytes and does not check for surrogates or values above
// U+10FFFF, so callers pass valid code points.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+0085 becomes C2 85: the top bits give 2, the low six bits give 5.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2003 becomes E2 80 83.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // U+1F600 becomes F0 9F 98 80.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Written out one by one rather than as ranges, so a wrong bound in is_white_space shows up.
constexpr char32_t kWhiteSpace[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                                    0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                    0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                                    0x3000};

// Neighbours of the set and look-alikes that are not White_Space.
constexpr char32_t kNotWhiteSpace[] = {0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,    0x9F,  0xA1,
                                       0x167F, 0x1681, 0x180E, 0x1FFF, 0x200B, 0x200C,  0x200D, 0x2027,
                                       0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF,  0x3001, 0xFEFF,
                                       0xFFFD, 0x1F600, 0x10FFFF};

TEST(WhiteSpace, EachCodePointOfTheSetIsTrimmedAtEitherEnd) {
  for (char32_t c : kWhiteSpace) {
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    std::string blank = utf8(c);
    EXPECT_EQ(trim_white_space(blank + "tok" + blank), "tok") << std::hex << static_cast<unsigned>(c);
    // A blank between other characters must stay, whatever its byte length.
    EXPECT_EQ(trim_white_space(blank + "t" + blank + "k"), "t" + blank + "k");
    EXPECT_EQ(trim_white_space(blank + blank), "");
  }
}

TEST(WhiteSpace, OtherCodePointsStayAtEitherEnd) {
  for (char32_t c : kNotWhiteSpace) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    std::string kept = utf8(c);
    // The outer space and newline must go, and trimming must then stop at the kept character on
    // both sides.
    EXPECT_EQ(trim_white_space(" " + kept + "tok" + kept + "\n"), kept + "tok" + kept)
        << std::hex << static_cast<unsigned>(c);
  }
}

TEST(WhiteSpace, TypicalCookieShapes) {
  EXPECT_EQ(trim_white_space("abc\r\n"), "abc");
  EXPECT_EQ(trim_white_space("abc\n"), "abc");
  // The literal is split because `\xBF` would otherwise take the following `abc` as more hex
  // digits.
  EXPECT_EQ(trim_white_space("\xEF\xBB\xBF" "abc\r\n"), "\xEF\xBB\xBF" "abc");
  EXPECT_EQ(trim_white_space("  \t\r\n \n"), "");
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space("a b\tc"), "a b\tc");
  // Continuation bytes of a multi-byte character before a trailing blank are not mistaken for a blank.
  EXPECT_EQ(trim_white_space("x\xE2\x80\x8B\xE2\x80\x8A"), "x\xE2\x80\x8B");
}

}  // namespace
}  // namespace node
