#include "node/white_space.h"

#include <cstddef>

namespace node {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point whose encoding starts at `at`; the text is known to be valid UTF-8.
char32_t decode_at(std::string_view utf8, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code_point = byte(0) & kLeadMask[length];
  for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (byte(i) & 0x3F);
  return code_point;
}

std::size_t encoded_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view utf8) {
  while (!utf8.empty()) {
    std::size_t length = encoded_length(static_cast<unsigned char>(utf8.front()));
    if (length > utf8.size() || !is_white_space(decode_at(utf8, 0, length))) break;
    utf8.remove_prefix(length);
  }
  while (!utf8.empty()) {
    std::size_t start = utf8.size() - 1;
    while (start > 0 && is_continuation(static_cast<unsigned char>(utf8[start]))) --start;
    std::size_t length = utf8.size() - start;
    if (length > 4 || !is_white_space(decode_at(utf8, start, length))) break;
    utf8.remove_suffix(length);
  }
  return utf8;
}

}  // namespace node
