#pragma once
// UTF-8 rules that do not depend on the OS: strict validation, the replacement of what is not UTF-8, and
// reading one character at either end of a text.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// Whether the bytes are UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off.
bool is_valid_utf8(std::string_view bytes);
/// The bytes with every maximal invalid subsequence replaced by U+FFFD (the Unicode "best practice").
std::string replace_invalid_utf8(std::string_view bytes);

/// One character of UTF-8 text and the bytes it takes. What is not UTF-8 reads as U+FFFD.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
};
/// The character at the start of non-empty text; an invalid start takes its maximal invalid subsequence.
Utf8Char decode_next(std::string_view utf8);
/// The character at the end of non-empty text; an invalid end takes its last byte.
Utf8Char decode_prev(std::string_view utf8);

}  // namespace platform
