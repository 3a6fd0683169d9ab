/*
 * Turns a RefValue tree back into JSON text, compact or indented, by recursion that appends to one
 * shared string. The indented form lays out filled containers itself and hands scalars and empty
 * containers to the compact form, so both spell them alike. Doubles go through one routine that
 * takes the shortest round-trip digits and chooses between plain and exponent notation. Members
 * are written in the order they are stored, so sorted, unique keys depend on whoever built the
 * tree.
 */
#include "json/reference/reference_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace json::reference {

namespace {

void write_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    // Plain char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and pass for
    // a control character below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          // Includes 0x7F, the slash and UTF-8 bytes, which are copied unescaped and unchecked.
          out += c;
        }
    }
  }
  out += '"';
}

void write_compact(std::string& out, const RefValue& value) {
  switch (value.kind) {
    case JsonKind::null:
      out += "null";
      break;
    case JsonKind::boolean:
      out += value.boolean ? "true" : "false";
      break;
    case JsonKind::unsigned_integer:
      out += std::to_string(value.unsigned_integer);
      break;
    case JsonKind::signed_integer:
      out += std::to_string(value.signed_integer);
      break;
    case JsonKind::floating:
      out += double_text(value.floating);
      break;
    case JsonKind::string:
      write_string(out, value.string);
      break;
    case JsonKind::array:
      out += '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += ',';
        write_compact(out, value.items[i]);
      }
      out += ']';
      break;
    case JsonKind::object:
      out += '{';
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        if (i > 0) out += ',';
        write_string(out, value.members[i].key);
        out += ':';
        write_compact(out, value.members[i].value);
      }
      out += '}';
      break;
  }
}

void new_line(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<std::size_t>(2 * depth), ' ');
}

void write_indented(std::string& out, const RefValue& value, int depth) {
  if (value.kind == JsonKind::array && !value.items.empty()) {
    out += '[';
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      if (i > 0) out += ',';
      new_line(out, depth + 1);
      write_indented(out, value.items[i], depth + 1);
    }
    // The closing bracket goes back to the container's own depth, one level less than its items.
    new_line(out, depth);
    out += ']';
  } else if (value.kind == JsonKind::object && !value.members.empty()) {
    out += '{';
    for (std::size_t i = 0; i < value.members.size(); ++i) {
      if (i > 0) out += ',';
      new_line(out, depth + 1);
      write_string(out, value.members[i].key);
      out += ": ";
      write_indented(out, value.members[i].value, depth + 1);
    }
    new_line(out, depth);
    out += '}';
  } else {
    write_compact(out, value);  // a scalar, or an empty container
  }
}

}  // namespace

std::string double_text(double x) {
  // JSON has no spelling for infinity or NaN.
  if (!std::isfinite(x)) return "null";
  // Negative zero compares equal to zero, so only the sign bit tells them apart.
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  std::string out = x < 0 ? "-" : "";
  // The shortest digits that read back to x, nearest to it among equally short ones, in the form
  // d[.ddd]e±kk; from them the digit string and the decimal exponent k.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
  if (written.ec != std::errc()) std::abort();
  const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e_at = scientific.find('e');
  std::string digits(scientific.substr(0, e_at));
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
  // The exponent text has a sign and may have a leading zero, as in +03, and atoi accepts both.
  const int k = std::atoi(std::string(scientific.substr(e_at + 1)).c_str());
  const int n = static_cast<int>(digits.size());

  // A whole number, padded with zeros up to its exponent: 1e3 has digits 1, k = 3 and n = 1, so
  // three zeros and then .0 give 1000.0.
  if (k >= -5 && k <= 15 && k >= n - 1) {
    out += digits;
    out.append(static_cast<std::size_t>(k - n + 1), '0');
    out += ".0";
  } else if (k >= 0 && k < n - 1) {
    // The point falls inside the digits, after k + 1 of them: 1.5 has digits 15 and k = 0.
    out += digits.substr(0, static_cast<std::size_t>(k + 1));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(k + 1));
  } else if (k >= -5 && k < 0) {
    out += "0.";
    // For 0.001234 k is -3, so two zeros stand between the point and the digits.
    out.append(static_cast<std::size_t>(-k - 1), '0');
    out += digits;
  } else {
    // Reached for k below -5 or above 15, so 1e15 is written out in full and 1e16 becomes 1e+16.
    out += digits[0];
    if (n > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += k < 0 ? '-' : '+';
    // Written from the number, not copied, so the exponent has no leading zero: 1.5e-7, not
    // 1.5e-07.
    out += std::to_string(k < 0 ? -k : k);
  }
  return out;
}

std::string write_json(const RefValue& value) {
  std::string out;
  write_compact(out, value);
  return out;
}

std::string write_json_pretty(const RefValue& value) {
  std::string out;
  // Depth 0 puts the outermost brackets at the margin, and no newline follows the last one.
  write_indented(out, value, 0);
  return out;
}

}  // namespace json::reference
