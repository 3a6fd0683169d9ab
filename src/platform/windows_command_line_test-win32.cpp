// The splitter against CommandLineToArgvW itself, on random lines of the characters its rules turn on.

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <random>

#include "platform/windows_command_line.h"

namespace platform {
namespace {

std::vector<std::wstring> shell_split(const std::wstring& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> out(words, words + count);
  LocalFree(words);
  return out;
}

TEST(WindowsCommandLine, SplitsAsCommandLineToArgvWOnRandomLines) {
  const std::wstring alphabet = L"ab \t\"\\\"\\\x00e9\n\v\r";
  std::mt19937 random(20241219);
  for (int round = 0; round < 20000; ++round) {
    std::wstring line(1 + random() % 24, L'a');
    for (wchar_t& c : line) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(split_windows_command_line(line), shell_split(line)) << testing::PrintToString(line);
  }
}

}  // namespace
}  // namespace platform
