#include "json/number_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "json/powers.h"

namespace json::detail {

namespace {

using R = JsonRejectReason;

constexpr std::uint64_t kMaxDiv10 = std::numeric_limits<std::uint64_t>::max() / 10;
constexpr unsigned kMaxMod10 = std::numeric_limits<std::uint64_t>::max() % 10;

// The significand S of the procedure, which integer and fraction digits alike are added to, left to
// right, as S = S × 10 + d while the result stays at most 2^64 - 1.
struct Significand {
  std::uint64_t s = 0;
  int unchecked = kSafeDigits;  ///< digits that may still be added without a check

  /// Adds the digits from p while they fit; returns the first digit not added, or the first byte that
  /// is no digit.
  const char* add(const char* p, const char* end) {
    const char* stop = end - p > unchecked ? p + unchecked : end;
    const char* q = p;
    for (; q != stop; ++q) {
      const unsigned d = digit_of(q);
      if (d > 9) break;
      s = s * 10 + d;
    }
    unchecked -= static_cast<int>(q - p);
    for (; q != end; ++q) {
      const unsigned d = digit_of(q);
      if (d > 9 || s > kMaxDiv10 || (s == kMaxDiv10 && d > kMaxMod10)) break;
      s = s * 10 + d;
    }
    return q;
  }
};

const char* skip_digits(const char* p, const char* end) {
  while (p != end && is_digit(p)) ++p;
  return p;
}

void set_double(JsonSlot& v, double x) {
  v = {{}, JsonValueAccess::meta(JsonKind::floating)};
  v.payload.d = x;
}

}  // namespace

const char* read_number(const char* p, const char* end, JsonSlot& v, ReadFault& fault) noexcept {
  auto fail = [&fault](R reason, const char* past) -> const char* {
    fault = {reason, past};
    return nullptr;
  };
  const bool negative = *p == '-';
  if (negative && ++p == end) return fail(R::eof_value, end);
  Significand s;
  std::int64_t e = 0;
  bool whole = true;
  // Step 1: integer digits. The first that would overflow S, and every one after it, is not added and
  // adds 1 to E; the number is then no whole number of 64 bits either.
  bool dropped = false;
  if (*p == '0') {
    ++p;
    if (p != end && is_digit(p)) return fail(R::invalid_number, p + 1);
  } else if (is_digit(p)) {
    const char* q = s.add(p, end);
    p = skip_digits(q, end);
    e = p - q;
    dropped = e != 0;
  } else {
    return fail(R::invalid_number, p + 1);
  }
  // Step 2: fraction digits, each added one subtracting 1 from E. The first that would overflow S is
  // ignored with every one after it.
  if (p != end && *p == '.') {
    whole = false;
    if (++p == end) return fail(R::eof_value, end);
    if (!is_digit(p)) return fail(R::invalid_number, p + 1);
    const char* q = s.add(p, end);
    e -= q - p;
    p = skip_digits(q, end);
  }
  // Step 3: the exponent X, into E.
  if (p != end && (*p == 'e' || *p == 'E')) {
    whole = false;
    if (++p == end) return fail(R::eof_value, end);
    const bool negative_exponent = *p == '-';
    if (*p == '+' || *p == '-') {
      if (++p == end) return fail(R::eof_value, end);
    }
    if (!is_digit(p)) return fail(R::invalid_number, p + 1);
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int32_t x = 0;
    do {
      const std::int32_t d = byte_at(p) - '0';
      ++p;
      if (x > (kMax - d) / 10) {
        if (s.s != 0 && !negative_exponent) return fail(R::number_out_of_range, p);
        set_double(v, negative ? -0.0 : 0.0);
        return skip_digits(p, end);
      }
      x = x * 10 + d;
    } while (p != end && is_digit(p));
    e = negative_exponent ? e - x : e + x;
    e = std::clamp<std::int64_t>(e, std::numeric_limits<std::int32_t>::min(), kMax);
  }
  // A whole number of 64 bits: unsigned, or negative and signed, -0 and beyond 2^63 a double.
  if (whole && !dropped) {
    if (!negative) {
      v = {{}, JsonValueAccess::meta(JsonKind::unsigned_integer)};
      v.payload.u = s.s;
    } else if (s.s == 0) {
      set_double(v, -0.0);
    } else if (s.s <= (std::uint64_t{1} << 63)) {
      v = {{}, JsonValueAccess::meta(JsonKind::signed_integer)};
      v.payload.i = static_cast<std::int64_t>(0 - s.s);
    } else {
      set_double(v, -static_cast<double>(s.s));
    }
    return p;
  }
  // Step 4: S to the nearest double.
  double x = static_cast<double>(s.s);
  // Step 5: beyond the table's 10^308, down by 10^308 at a time.
  while (e > 308 || e < -308) {
    if (x == 0) break;
    if (e > 0) return fail(R::number_out_of_range, p);
    x /= 1e308;
    e += 308;
  }
  // Step 6: one scaling by the table's power, rounding to nearest. The loop leaves a non-zero x only
  // with E in the table's range.
  if (x != 0) {
    if (e >= 0) {
      x *= kPowersOfTen[e];
      if (std::isinf(x)) return fail(R::number_out_of_range, p);
    } else {
      x /= kPowersOfTen[-e];
    }
  }
  // Step 7: the sign.
  set_double(v, negative ? -x : x);
  return p;
}

}  // namespace json::detail
