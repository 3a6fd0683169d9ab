#include "platform/windows_command_line.h"

namespace platform {

namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> split_windows_command_line(std::wstring_view line) {
  std::vector<std::wstring> words;
  std::size_t at = 0;
  // The program's own rule: no escapes, and a quoted name ends at the next quote mark whatever follows.
  if (!line.empty() && line[0] == L'"') {
    const std::size_t close = line.find(L'"', 1);
    words.emplace_back(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
    at = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (at < line.size() && !is_blank(line[at])) ++at;
    words.emplace_back(line.substr(0, at));
  }
  while (at < line.size() && is_blank(line[at])) ++at;
  if (at == line.size()) return words;

  std::wstring word;
  std::size_t backslashes = 0;  // in a row, just before this character
  int quotes = 0;               // 1 while inside quotes; counts on through a run of marks
  while (at < line.size()) {
    const wchar_t c = line[at++];
    if (is_blank(c) && quotes == 0) {
      words.push_back(std::move(word));
      word.clear();
      backslashes = 0;
      while (at < line.size() && is_blank(line[at])) ++at;
      if (at == line.size()) return words;
    } else if (c == L'\\') {
      word += c;
      ++backslashes;
    } else if (c == L'"') {
      word.resize(word.size() - backslashes / 2);
      if (backslashes % 2 == 0) {
        ++quotes;
      } else {
        word.back() = L'"';
      }
      backslashes = 0;
      for (; at < line.size() && line[at] == L'"'; ++at) {
        if (++quotes == 3) {
          word += L'"';
          quotes = 0;
        }
      }
      if (quotes == 2) quotes = 0;
    } else {
      word += c;
      backslashes = 0;
    }
  }
  words.push_back(std::move(word));
  return words;
}

}  // namespace platform
