/*
 * Pins the edges of the syntax helpers: which bytes form a token, which letters fold and which
 * blanks are trimmed.
 */
#include "http/syntax.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(Syntax, TokenCharacters) {
  EXPECT_TRUE(is_token("Content-Length"));
  EXPECT_TRUE(is_token("!#$%&'*+-.^_`|~09azAZ"));
  for (const char* text : {"", "a b", "a:b", "(x)", "a\"", "\xc3\xa9", "a\t"}) EXPECT_FALSE(is_token(text)) << text;
}

TEST(Syntax, CaseFoldingAndBlanks) {
  EXPECT_TRUE(equal_ignoring_case("Content-LENGTH", "content-length"));
  EXPECT_FALSE(equal_ignoring_case("Content-Length", "Content-Lengt"));
  // The two strings are upper and lower case of one accented letter in UTF-8.
  EXPECT_FALSE(equal_ignoring_case("\xc3\x89", "\xc3\xa9"));  // only ASCII letters fold
  EXPECT_EQ(trim_blanks(" \t a b\t "), "a b");
  // Vertical tab and CR are not blanks here.
  EXPECT_EQ(trim_blanks("\va\r"), "\va\r");
}

}  // namespace
}  // namespace http
