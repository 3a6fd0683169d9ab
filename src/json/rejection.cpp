/*
 * Turns a rejection into one line of text by joining a fixed wording for the reason to a line and
 * column recounted from the byte offset, so the caller must pass the same text that was read.
 */
#include "json/rejection.h"

#include <algorithm>

namespace json {

namespace {

// "EOF while parsing a value", "expected `:`", ...
std::string_view reason_text(JsonRejectReason reason) {
  using R = JsonRejectReason;
  switch (reason) {
    case R::eof_value: return "EOF while parsing a value";
    case R::eof_list: return "EOF while parsing a list";
    case R::eof_object: return "EOF while parsing an object";
    case R::eof_string: return "EOF while parsing a string";
    case R::expected_colon: return "expected `:`";
    case R::expected_comma_or_bracket: return "expected `,` or `]`";
    case R::expected_comma_or_brace: return "expected `,` or `}`";
    case R::expected_ident: return "expected ident";
    case R::expected_value: return "expected value";
    case R::invalid_escape: return "invalid escape";
    case R::invalid_number: return "invalid number";
    case R::number_out_of_range: return "number out of range";
    case R::control_character: return "control character (\\u0000-\\u001F) found while parsing a string";
    case R::key_must_be_string: return "key must be a string";
    case R::lone_leading_surrogate: return "lone leading surrogate in hex escape";
    case R::unexpected_end_of_hex_escape: return "unexpected end of hex escape";
    case R::trailing_comma: return "trailing comma";
    case R::trailing_characters: return "trailing characters";
    case R::recursion_limit: return "recursion limit exceeded";
  }
  // Reached only for a value that matches no case above, such as an enumerator added without its
  // own wording.
  return "invalid JSON";
}

}  // namespace

std::string rejection_text(const JsonRejection& rejection, std::string_view text) {
  // A position past the end counts as the end of the text.
  const std::string_view before = text.substr(0, std::min(rejection.position, text.size()));
  const std::size_t last_lf = before.rfind('\n');
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t column = last_lf == std::string_view::npos ? before.size() : before.size() - (last_lf + 1);
  std::string out(reason_text(rejection.reason));
  out += " at line ";
  out += std::to_string(line);
  out += " column ";
  out += std::to_string(column);
  return out;
}

}  // namespace json
