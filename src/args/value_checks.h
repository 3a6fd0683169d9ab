#pragma once
// The value checks a command table usually needs.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "args/command.h"

namespace args {

/// Unicode text, given as UTF-8.
ValueCheck text();
/// The word in native form, which must not be empty.
ValueCheck non_empty_native();
/// A signed decimal integer between `min` and `max` inclusive.
ValueCheck integer_in(std::int64_t min, std::int64_t max);

/// Reads a signed 64-bit decimal: an optional "+" or "-", then the digits 0-9 only. The error is the reason
/// text ("invalid digit found in string", ...).
std::expected<std::int64_t, std::string> parse_int64(std::string_view text);

}  // namespace args
