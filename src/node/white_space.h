#pragma once
// Trimming by the Unicode White_Space property, the rule the node's cookie token follows.

#include <string_view>

namespace node {

/// Whether the code point has the Unicode White_Space property (U+FEFF has not).
bool is_white_space(char32_t code_point);
/// The valid UTF-8 text without White_Space code points at either end; inner ones stay.
std::string_view trim_white_space(std::string_view utf8);

}  // namespace node
