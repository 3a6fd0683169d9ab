#include "json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "json/powers.h"

namespace json::detail {

char* write_unsigned(char* out, std::uint64_t value) noexcept {
  return std::to_chars(out, out + kMaxLength, value).ptr;
}

char* write_signed(char* out, std::int64_t value) noexcept {
  return std::to_chars(out, out + kMaxLength, value).ptr;
}

namespace {

constexpr double kTwoTo40 = 1099511627776.0;

// The shortest digits of x > 0, and the power of ten of the first, when a few decimals hold x: the first
// count of fraction digits p (up to 22, where 10^p is still exact) at which m = x·10^p rounded reads back
// as x. While m stays below 2^40, x·10^p is within 2^-13 of its exact value, and so is any m that reads
// back as x: rounding finds it, and no other of its length does.
bool short_decimal(double x, char (&digits)[20], int& n, int& k) noexcept {
  if (x < 0.5e-22) return false;  // below the last decimal place the loop reaches
  for (int p = 0; p <= 22; ++p) {
    const double y = x * kPowersOfTen[p];
    if (y >= kTwoTo40) return false;
    auto m = static_cast<std::uint64_t>(y + 0.5);
    // An m that reads back as x lies within about y·2^-52 of y (half an ulp of x, scaled, and the
    // rounding of y); the test allows four times that, and the division decides for those it lets by.
    if (m == 0 || std::fabs(y - static_cast<double>(m)) > y * 0x1p-50) continue;
    if (static_cast<double>(m) / kPowersOfTen[p] != x) continue;
    int exponent = -p;
    while (m % 10 == 0) {
      m /= 10;
      ++exponent;
    }
    char* end = std::to_chars(digits, digits + sizeof digits, m).ptr;
    n = static_cast<int>(end - digits);
    k = exponent + n - 1;
    return true;
  }
  return false;
}

}  // namespace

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
  // The shortest round-trip digits and the power of ten k of the first. Most numbers in replies are a
  // few decimals, found without the general procedure; it gives the form d[.ddd]e±XX.
  char digits[20] = {};
  int n = 0;
  int k = 0;
  if (!short_decimal(std::fabs(value), digits, n, k)) {
    char sci[kMaxLength];
    char* sci_end = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific).ptr;
    const char* p = sci;
    for (; p != sci_end && *p != 'e'; ++p) {
      if (*p != '.') digits[n++] = *p;
    }
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), sci_end, k);
  }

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
