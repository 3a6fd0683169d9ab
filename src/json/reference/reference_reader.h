#pragma once
// A slow, plain reader of the same rules as json::read_json, written straight from them for tests and
// fuzzers to hold the fast reader against: recursive descent, one byte at a time, no shortcuts.

#include <expected>
#include <string_view>

#include "json/reference/reference_value.h"
#include "json/rejection.h"

namespace json::reference {

std::expected<RefValue, JsonRejection> read_json(std::string_view text);

}  // namespace json::reference
