#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Words = std::vector<std::wstring>;

TEST(WindowsCommandLine, SplitsByTheRulesOfCommandLineToArgvW) {
  const std::pair<std::wstring, Words> cases[] = {
      {L"p a b", {L"p", L"a", L"b"}},
      {L"p", {L"p"}},
      {L"p \t a\tb  ", {L"p", L"a", L"b"}},
      // The program: a quoted name ends at the next mark, an unquoted one at a blank; no escapes.
      {L"\"C:\\Program Files\\x.exe\" a", {L"C:\\Program Files\\x.exe", L"a"}},
      {L"C:\\a\\\"b c", {L"C:\\a\\\"b", L"c"}},
      {L"\"a\"b c", {L"a", L"b", L"c"}},
      {L"\"a b", {L"a b"}},
      {L" p a", {L"", L"p", L"a"}},
      // The arguments: quotes, backslashes before a mark, runs of marks.
      {L"p \"a b\" c", {L"p", L"a b", L"c"}},
      {L"p a\"b\"c", {L"p", L"abc"}},
      {L"p \"a", {L"p", L"a"}},
      {L"p \"\" \"\"", {L"p", L"", L""}},
      {L"p a\\\\\\\\b", {L"p", L"a\\\\\\\\b"}},
      {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
      {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},
      {L"p \\\"a", {L"p", L"\"a"}},
      {L"p \"\"\"a\"\"\"", {L"p", L"\"a\""}},
      {L"p \"a\"\"b\" c", {L"p", L"a\"b c"}},
      {L"p \"a\"\"\"\" b", {L"p", L"a\"", L"b"}},
  };
  for (const auto& [line, words] : cases) EXPECT_EQ(split_windows_command_line(line), words) << line.size();
}

}  // namespace
}  // namespace platform
