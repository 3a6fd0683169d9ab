#pragma once
// A JSON number to its node: the representation rule (unsigned, signed or double) and the fixed
// decimal-to-double procedure, whose bits reach the node. They must not be swapped for a correctly
// rounded conversion.

#include "json/internal.h"
#include "json/read_fault.h"
#include "json/scan.h"

namespace json::detail {

/// Any 19 digits fit in 64 bits.
inline constexpr int kSafeDigits = 19;

/// At '-' or a digit: the number there into v, and the position after it; null, with `fault` set,
/// when the text is no number or its value is out of range.
const char* read_number(const char* p, const char* end, JsonSlot& v, ReadFault& fault) noexcept;

/// At a digit: most numbers are whole and short, and up to 19 digits cannot overflow, so those are taken
/// here without a check; any other number, or a text that is no number, read_number reads from its start.
inline const char* read_unsigned(const char* p, const char* end, JsonSlot& v, ReadFault& fault) noexcept {
  std::uint64_t s = digit_of(p);
  const char* q = p + 1;
  // A number of one digit, the commonest, is told by the byte after it alone.
  if (q != end && kChars.in_number[byte_at(q)]) {
    for (; q != end; ++q) {
      const unsigned d = digit_of(q);
      if (d > 9) break;
      s = s * 10 + d;
    }
    const std::ptrdiff_t digits = q - p;
    if ((digits > 1 && (*p == '0' || digits > kSafeDigits)) || (q != end && kChars.in_number[byte_at(q)])) {
      return read_number(p, end, v, fault);
    }
  }
  v = {{}, JsonValueAccess::meta(JsonKind::unsigned_integer)};
  v.payload.u = s;
  return q;
}

}  // namespace json::detail
