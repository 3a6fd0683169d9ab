#pragma once
// The character rules of HTTP/1.1 messages, shared by what reads and what writes them.

#include <string_view>

namespace http {

/// Whether every byte is an RFC 7230 token character (and there is at least one).
bool is_token(std::string_view text);

/// Equality with ASCII letters folded, as header field names compare.
bool equal_ignoring_case(std::string_view a, std::string_view b);

/// The text without the spaces and tabs around it, as a field value is taken.
std::string_view trim_blanks(std::string_view text);

}  // namespace http
