#pragma once
// The text of a JSON number: integers in decimal, doubles in their shortest round-trip digits
// laid out as plain decimals from 1e-5 to below 1e16 and in exponent form beyond.

#include <cstddef>
#include <cstdint>

namespace json::detail {

/// Room enough for any number this module writes.
inline constexpr std::size_t kMaxLength = 32;

char* write_unsigned(char* out, std::uint64_t value) noexcept;
/// "-" and the magnitude.
char* write_signed(char* out, std::int64_t value) noexcept;
/// "0.0", "-0.0", "1000.0", "1.5", "0.00001", "1e+16", "5e-324"; "null" when not finite.
char* write_double(char* out, double value) noexcept;

}  // namespace json::detail
