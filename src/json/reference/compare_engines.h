#pragma once
// Holds the fast reader and writers against the reference ones on one text, for the differential
// fuzzer and tests.

#include <expected>
#include <string>
#include <string_view>

#include "json/document.h"
#include "json/reference/reference_value.h"
#include "json/rejection.h"

namespace json::reference {

using ReferenceReading = std::expected<RefValue, JsonRejection>;
using FastReading = std::expected<JsonDocument, JsonRejection>;

/// Empty when both engines agree on `text`: the same rejection (reason and position), or the same
/// document (kinds, number representations, doubles bit for bit, every member in order, strings
/// byte for byte), also when the fast reader's entry stack starts at one slot, found by every member
/// lookup, built alike through the object factory from members out of order and repeated, and written
/// to the same compact and indented bytes. Otherwise the first difference.
std::string engine_difference(std::string_view text);

/// engine_difference's comparison, of readings made apart: `fast` is the fast reader's of `text`.
std::string readings_difference(std::string_view text, const ReferenceReading& reference, const FastReading& fast);

}  // namespace json::reference
