#pragma once
// UTF-8 rules that do not depend on the OS: strict validation and the replacement of what is not UTF-8.

#include <string>
#include <string_view>

namespace platform {

/// Whether the bytes are UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off.
bool is_valid_utf8(std::string_view bytes);
/// The bytes with every maximal invalid subsequence replaced by U+FFFD (the Unicode "best practice").
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace platform
