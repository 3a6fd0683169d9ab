#pragma once
// A JSON string's escapes to its UTF-8 bytes: the escape letters, \u escapes of four hex digits, and
// surrogate pairs, whose halves must come together and in order.

#include <cstddef>
#include <string>

#include "json/read_fault.h"

namespace json::detail {

/// From just past a string's opening quote at `start`, where the scan for the string's end stopped at
/// `q`: at an escape, a byte a string cannot hold, or the text's end. The string unescaped into the
/// first `size` bytes of `scratch` (which only grows), and the position of its closing quote; null,
/// with `fault` set, when the string breaks the rules or the text ends first.
const char* unescape_string(const char* start, const char* q, const char* end, std::string& scratch,
                            std::size_t& size, ReadFault& fault);

}  // namespace json::detail
