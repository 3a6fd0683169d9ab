#pragma once
// The two text forms of a JsonValue: compact (no white space) and indented (two spaces a level).
// Both write numbers and strings the same way; neither adds a line feed at the end.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "json/value.h"

namespace json {

/// Where text goes, piece by piece.
using TextSink = std::function<void(std::string_view)>;

std::string write_json(const JsonValue& value);
std::string write_json_pretty(const JsonValue& value);
/// The indented text handed to `sink` piece by piece as it is written, so that it never lies whole in
/// memory; every piece ends on a whole UTF-8 character, and every one but the last is kMinPrettyPiece
/// bytes or more. For a value no deeper than a read document can be (kMaxOpenContainers), all it
/// allocates is allocated before the first piece.
void write_json_pretty(const JsonValue& value, const TextSink& sink);
inline constexpr std::size_t kMinPrettyPiece = 224 * 1024;

}  // namespace json
