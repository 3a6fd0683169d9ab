/*
 * Trims by decoding one code point at a time, first from the front and then from the back, and
 * cutting its full byte length, so a multi-byte blank goes whole. The result is a view into the
 * caller's bytes.
 */
#include "node/white_space.h"

#include "platform/utf8.h"

namespace node {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view utf8) {
  while (!utf8.empty()) {
    const platform::Utf8Char first = platform::decode_next(utf8);
    if (!is_white_space(first.code_point)) break;
    utf8.remove_prefix(first.length);
  }
  // Text of blanks alone is already empty here.
  while (!utf8.empty()) {
    const platform::Utf8Char last = platform::decode_prev(utf8);
    if (!is_white_space(last.code_point)) break;
    utf8.remove_suffix(last.length);
  }
  return utf8;
}

}  // namespace node
