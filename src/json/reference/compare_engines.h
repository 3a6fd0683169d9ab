#pragma once
// Holds the fast reader and writers against the reference ones on one text, for the differential
// fuzzer and tests.

#include <string>
#include <string_view>

namespace json::reference {

/// Empty when both engines agree on `text`: the same rejection (reason and position), or the same
/// document (kinds, number representations, doubles bit for bit, every member in order, strings
/// byte for byte) written to the same compact and indented bytes. Otherwise the first difference.
std::string engine_difference(std::string_view text);

}  // namespace json::reference
