#pragma once
// Reads one complete JSON text by the strict rules of this program: RFC 8259 grammar, a nesting
// budget of 127 open containers, and a fixed decimal-to-double procedure whose bits reach the node.

#include <cstddef>
#include <expected>
#include <string_view>

#include "json/document.h"
#include "json/rejection.h"

namespace json {

/// The document borrows from `text`: keep the text alive as long as the document.
std::expected<JsonDocument, JsonRejection> read_json(std::string_view text);

namespace detail {

/// read_json with an entry stack that starts at `stack_slots` slots: tests and the differential fuzzer
/// choose it to make the stack grow and to stop containers from settling in place.
std::expected<JsonDocument, JsonRejection> read_json(std::string_view text, std::size_t stack_slots);

}  // namespace detail

}  // namespace json
