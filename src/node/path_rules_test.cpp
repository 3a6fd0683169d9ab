/*
 * Runs tables of literal paths through both rule sets, and each in both character widths, on
 * whatever platform the tests are built for. One row holds the input and the expected result per
 * style, so a new rule is covered by adding a row. The wide checks reuse the narrow rows through
 * widened, which is why the tables must stay ASCII.
 */
#include "node/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace node {
namespace {

using platform::PathStyle;

// The rules only look at ASCII, so the wide form of each case is its bytes widened.
std::wstring widened(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// One path with the verdict expected from each style.
struct BaseCase {
  std::string_view path;
  bool windows;
  bool posix;
};

// POSIX asks only for a leading slash, so `//server/share` passes under both styles, while `/`
// fails on Windows for want of a drive or a server. The refused double-separator rows each lack a
// server name, a share name or the separator after `?` or `.`.
constexpr BaseCase kBaseCases[] = {
    {"C:\\Users\\ann\\AppData\\Roaming", true, false},
    {"C:\\", true, false},
    {"c:/", true, false},
    {"z:/x", true, false},
    {"C:", false, false},
    {"C:x", false, false},
    {"C:Users", false, false},
    {"1:\\x", false, false},
    {"::\\x", false, false},
    {"CD:\\x", false, false},
    {"", false, false},
    {"relative\\path", false, false},
    {"relative/path", false, false},
    {".", false, false},
    {"\\", false, false},
    {"\\Users", false, false},
    {"/", false, true},
    {"/home/ann", false, true},
    {"\\\\server\\share", true, false},
    {"\\\\server\\share\\folder", true, false},
    {"//server/share", true, true},
    {"\\/server/share", true, false},
    {"\\\\server", false, false},
    {"\\\\server\\", false, false},
    {"\\\\server\\\\share", false, false},
    {"\\\\\\share", false, false},
    {"\\\\", false, false},
    {"//", false, true},
    {"\\\\?\\C:\\x", true, false},
    {"\\\\?\\", true, false},
    {"\\\\.\\pipe\\x", true, false},
    {"//./pipe", true, true},
    {"\\\\?", false, false},
    {"\\\\.", false, false},
    {"\\\\?x", false, false},
    {"\\\\.x\\share", true, false},  // a server named ".x"
    {" C:\\x", false, false},
    {" /home", false, false},
};

TEST(PathRules, UsableBaseByEachRuleSet) {
  for (const BaseCase& c : kBaseCases) {
    EXPECT_EQ(is_usable_base<char>(PathStyle::windows, c.path), c.windows) << "windows: " << c.path;
    EXPECT_EQ(is_usable_base<char>(PathStyle::posix, c.path), c.posix) << "posix: " << c.path;
    EXPECT_EQ(is_usable_base<wchar_t>(PathStyle::windows, widened(c.path)), c.windows) << "windows wide: " << c.path;
    EXPECT_EQ(is_usable_base<wchar_t>(PathStyle::posix, widened(c.path)), c.posix) << "posix wide: " << c.path;
  }
}

TEST(PathRules, DriveLetterIsAsciiOnly) {
  // U+00C4 is a letter, so a locale-aware or Unicode letter test could accept it as a drive.
  EXPECT_FALSE(is_usable_base<wchar_t>(PathStyle::windows, L"\u00C4:\\x"));
  // In UTF-8 the same letter takes two bytes, which also moves the colon from index 1 to index 2.
  EXPECT_FALSE(is_usable_base<char>(PathStyle::windows, "\xC3\x84:\\x"));
}

// One join with the exact text expected from each style.
struct JoinCase {
  std::string_view path;
  std::string_view component;
  std::string_view windows;
  std::string_view posix;
};

// The inserted separator follows the style, not the path, so `/home/ann` gains a backslash under
// Windows rules. `C:\Roaming\` gains a slash under POSIX rules because its final backslash does
// not count as a separator there. `CD:` has three characters, so it is no bare drive and gets a
// separator.
constexpr JoinCase kJoinCases[] = {
    {"C:\\Users\\ann", "AppData", "C:\\Users\\ann\\AppData", "C:\\Users\\ann/AppData"},
    {"C:\\Roaming\\", "Wendmoor", "C:\\Roaming\\Wendmoor", "C:\\Roaming\\/Wendmoor"},
    {"C:/Roaming/", "Wendmoor", "C:/Roaming/Wendmoor", "C:/Roaming/Wendmoor"},
    {"C:", ".cookie", "C:.cookie", "C:/.cookie"},
    {"C:x", ".cookie", "C:x\\.cookie", "C:x/.cookie"},
    {"CD:", ".cookie", "CD:\\.cookie", "CD:/.cookie"},
    {"", ".cookie", ".cookie", ".cookie"},
    {"data", "regtest", "data\\regtest", "data/regtest"},
    {"/home/ann", ".cookie", "/home/ann\\.cookie", "/home/ann/.cookie"},
    {"/", "home", "/home", "/home"},
    {"\\\\server\\share", "x", "\\\\server\\share\\x", "\\\\server\\share/x"},
};

TEST(PathRules, JoinByEachRuleSet) {
  for (const JoinCase& c : kJoinCases) {
    EXPECT_EQ(join_path<char>(PathStyle::windows, c.path, c.component), c.windows) << c.path;
    EXPECT_EQ(join_path<char>(PathStyle::posix, c.path, c.component), c.posix) << c.path;
    EXPECT_EQ(join_path<wchar_t>(PathStyle::windows, widened(c.path), widened(c.component)), widened(c.windows))
        << c.path;
    EXPECT_EQ(join_path<wchar_t>(PathStyle::posix, widened(c.path), widened(c.component)), widened(c.posix))
        << c.path;
  }
}

}  // namespace
}  // namespace node
