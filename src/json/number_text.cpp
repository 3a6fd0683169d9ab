#include "json/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "json/powers.h"

namespace json::detail {

namespace {

constexpr auto kTenTo = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

/// Digits of v, one for 0.
int digit_count(std::uint64_t v) noexcept {
  v |= 1;
  // 1233 / 4096 is just below log10(2): the guess from the bit length is the count or one less.
  const int guess = (64 - std::countl_zero(v)) * 1233 >> 12;
  return guess + (v >= kTenTo[static_cast<std::size_t>(guess)] ? 1 : 0);
}

/// Exactly `count` digits of v, zeros in front, two at a time from the last.
template <class Unsigned>
char* write_digits_of(char* out, Unsigned v, int count) noexcept {
  char* p = out + count;
  for (; p - out >= 2; v /= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (v % 100)], 2);
  }
  if (p != out) *out = static_cast<char>('0' + v % 10);
  return out + count;
}

// Division by 100 costs half as much in 32 bits, and most integers in replies fit there.
char* write_digits(char* out, std::uint64_t v, int count) noexcept {
  if (v <= UINT32_MAX) return write_digits_of(out, static_cast<std::uint32_t>(v), count);
  return write_digits_of(out, v, count);
}

constexpr double kTwoTo40 = 1099511627776.0;

// x > 0 as m / 10^p, m no multiple of ten, when a few decimals hold x. Scaled by 10^p, x is within 2^-13
// of its exact value while it stays below 2^40, and so is any m that reads back as x: at the most fraction
// digits that keep it there (up to 22, where 10^p is still exact) one rounding finds the decimal that reads
// back as x, if any with that many fraction digits or fewer does, and no other of its length does.
bool short_decimal(double x, std::uint64_t& m, int& p) noexcept {
  if (x < 0.5e-22 || x >= kTwoTo40) return false;  // below the last decimal place reached, or past 2^40
  // 2^e2 <= x < 2^(e2+1), so 10^p <= 2^(39-e2) keeps x·10^p below 2^40; one more power may still do.
  const int e2 = static_cast<int>(std::bit_cast<std::uint64_t>(x) >> 52) - 1023;
  p = (39 - e2) * 1233 >> 12;
  if (p > 22) p = 22;
  while (p < 22 && x * kPowersOfTen[p + 1] < kTwoTo40) ++p;
  const double y = x * kPowersOfTen[p];
  if (y >= kTwoTo40) return false;
  m = static_cast<std::uint64_t>(y + 0.5);
  // An m that reads back as x lies within about y·2^-52 of y (half an ulp of x, scaled, and the
  // rounding of y); the test allows four times that, and the division decides for those it lets by.
  if (m == 0 || std::fabs(y - static_cast<double>(m)) > y * 0x1p-50) return false;
  if (static_cast<double>(m) / kPowersOfTen[p] != x) return false;
  while (m % 10 == 0) {
    m /= 10;
    --p;
  }
  return true;
}

// The shortest digits of x > 0 as m / 10^p, from the standard library's d[.ddd]e±XX.
void shortest_decimal(double x, std::uint64_t& m, int& p) noexcept {
  char sci[kMaxLength];
  const char* end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
  const char* c = sci;
  m = 0;
  int n = 0;
  for (; c != end && *c != 'e'; ++c) {
    if (*c == '.') continue;
    m = m * 10 + static_cast<std::uint64_t>(*c - '0');
    ++n;
  }
  int k = 0;
  std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), end, k);
  p = n - 1 - k;
}

// The layout of m / 10^p, m > 0 and no multiple of ten, by the power of ten k of its first digit.
char* write_decimal(char* out, std::uint64_t m, int p) noexcept {
  const int n = digit_count(m);
  const int k = n - 1 - p;
  if (k < -5 || k > 15) {  // d1[.d2...dn]e±|k|
    write_digits(out + 1, m, n);
    out[0] = out[1];
    if (n > 1) out[1] = '.';
    out += n > 1 ? n + 1 : 1;
    *out++ = 'e';
    *out++ = k < 0 ? '-' : '+';
    return write_unsigned(out, static_cast<std::uint64_t>(k < 0 ? -k : k));
  }
  if (p <= 0) {  // whole: the digits, -p zeros, ".0"
    out = write_unsigned(out, m * kTenTo[static_cast<std::size_t>(-p)]);
    std::memcpy(out, ".0", 2);
    return out + 2;
  }
  if (k >= 0) {  // a point after the first k + 1 digits
    out = write_unsigned(out, m / kTenTo[static_cast<std::size_t>(p)]);
    *out++ = '.';
    return write_digits(out, m % kTenTo[static_cast<std::size_t>(p)], p);
  }
  std::memcpy(out, "0.", 2);  // then -k - 1 zeros and the digits
  return write_digits(out + 2, m, p);
}

}  // namespace

char* write_unsigned(char* out, std::uint64_t value) noexcept {
  if (value < 10) {  // counts, indexes and flags, common in replies
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  return write_digits(out, value, digit_count(value));
}

char* write_signed(char* out, std::int64_t value) noexcept {
  auto magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0 - magnitude;
  }
  return write_unsigned(out, magnitude);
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
  // Most numbers in replies are a few decimals, found without the general procedure.
  std::uint64_t m = 0;
  int p = 0;
  if (!short_decimal(std::fabs(value), m, p)) shortest_decimal(std::fabs(value), m, p);
  return write_decimal(out, m, p);
}

}  // namespace json::detail
