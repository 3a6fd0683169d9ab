#pragma once
// A text read as it arrives in pieces, for the tests and the fuzzer that hold it to the text read whole.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/document.h"
#include "json/rejection.h"

namespace json::reference {

/// `text` arriving into `buffer` in pieces that end at `cuts` (ascending, each below the text's length),
/// read by JsonStreamReader with the length known or not. The bytes of `buffer` not yet arrived hold
/// `not_arrived`: a reader that looked past what has arrived would see them. The document borrows from
/// `buffer`, which holds the text at the end.
std::expected<JsonDocument, JsonRejection> read_in_pieces(std::string& buffer, std::string_view text,
                                                          std::span<const std::size_t> cuts, char not_arrived,
                                                          bool length_known);

/// Empty when the two readings are the same: the same rejection (reason and position), or equal
/// documents with the same compact text (which tells doubles bit for bit and numbers' kinds apart).
/// Otherwise what differs.
std::string split_difference(std::string_view text, const std::expected<JsonDocument, JsonRejection>& whole,
                             const std::expected<JsonDocument, JsonRejection>& split);

}  // namespace json::reference
