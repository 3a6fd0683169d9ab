#include "json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace json::detail {

char* write_unsigned(char* out, std::uint64_t value) noexcept {
  return std::to_chars(out, out + kMaxLength, value).ptr;
}

char* write_signed(char* out, std::int64_t value) noexcept {
  return std::to_chars(out, out + kMaxLength, value).ptr;
}

char* write_double(char* out, double value) noexcept {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) {
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  // Shortest round-trip digits in the form d[.ddd]e±XX; take the digits and the exponent k.
  char sci[kMaxLength];
  char* sci_end = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific).ptr;
  char digits[20];
  int n = 0;
  const char* p = sci;
  for (; p != sci_end && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int k = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), sci_end, k);

  if (k >= -5 && k <= 15 && k >= n - 1) {
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    out += n;
    for (int i = 0; i < k - n + 1; ++i) *out++ = '0';
    *out++ = '.';
    *out++ = '0';
  } else if (k >= 0 && k < n - 1) {
    std::memcpy(out, digits, static_cast<std::size_t>(k + 1));
    out += k + 1;
    *out++ = '.';
    std::memcpy(out, digits + k + 1, static_cast<std::size_t>(n - k - 1));
    out += n - k - 1;
  } else if (k >= -5 && k < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -k - 1; ++i) *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    out += n;
  } else {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
      out += n - 1;
    }
    *out++ = 'e';
    *out++ = k < 0 ? '-' : '+';
    out = std::to_chars(out, out + 4, k < 0 ? -k : k).ptr;
  }
  return out;
}

}  // namespace json::detail
