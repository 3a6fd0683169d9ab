#pragma once
// Why and where read_json turned a text down, and the one-line wording of it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace json {

enum class JsonRejectReason : std::uint8_t {
  eof_value,
  eof_list,
  eof_object,
  eof_string,
  expected_colon,
  expected_comma_or_bracket,
  expected_comma_or_brace,
  expected_ident,
  expected_value,
  invalid_escape,
  invalid_number,
  number_out_of_range,
  control_character,
  key_must_be_string,
  lone_leading_surrogate,
  unexpected_end_of_hex_escape,
  trailing_comma,
  trailing_characters,
  recursion_limit,
};

struct JsonRejection {
  JsonRejectReason reason;
  /// Byte offset just past the byte where reading stopped; the text's length when it ended early.
  std::size_t position;

  friend bool operator==(const JsonRejection&, const JsonRejection&) = default;
};

/// "{reason} at line {} column {}": line counts line feeds before the position, column is the
/// 1-based byte column (0 when the position is just past a line feed).
std::string rejection_text(const JsonRejection& rejection, std::string_view text);

}  // namespace json
