#pragma once
// Reads one complete JSON text by the strict rules of this program: RFC 8259 grammar, a nesting
// budget of 127 open containers, and a fixed decimal-to-double procedure whose bits reach the node.

#include <expected>
#include <string_view>

#include "json/document.h"
#include "json/rejection.h"

namespace json {

/// The most containers a text may hold open at once: the 128th bracket is rejected.
inline constexpr int kMaxOpenContainers = 127;

/// The document borrows from `text`: keep the text alive as long as the document.
std::expected<JsonDocument, JsonRejection> read_json(std::string_view text);

}  // namespace json
