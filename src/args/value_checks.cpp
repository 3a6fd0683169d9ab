/*
 * Supplies the checks that a table row can carry: each factory returns a closure that turns one
 * native word into a typed value or an error kind, with a reason text where one applies. The text
 * and integer checks convert the word to UTF-8 first and stop if that fails, while the native one
 * keeps the word as it came. The integer check then reads the number before testing its bounds, so
 * a syntax or overflow reason comes ahead of a range reason.
 */
#include "args/value_checks.h"

#include <limits>
#include <utility>

namespace args {

// Values are built in place: moving a finished variant in trips a false warning of GCC 12.
using ValueResult = std::expected<Value, ValueError>;

std::expected<std::int64_t, std::string> parse_int64(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  const bool negative = text.front() == '-';
  // A single sign is removed, so "+-5" leaves "-5" and its minus is refused as a digit below.
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return std::unexpected("invalid digit found in string");

  // Digits are read in order and the first problem met is the one reported, as for an overflow
  // before a stray character further on.
  std::int64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::unexpected("invalid digit found in string");
    const int digit = c - '0';
    if (negative) {
      // Negative numbers are built downwards because the minimum has no positive counterpart in 64
      // bits. The limit is tested before multiplying, as signed overflow is undefined. At
      // -922337203685477580 a further 8 passes, since (min + 8) / 10 is that same number; a
      // further 9 gives -922337203685477579 and is refused.
      if (result < (std::numeric_limits<std::int64_t>::min() + digit) / 10) {
        return std::unexpected("number too small to fit in target type");
      }
      result = result * 10 - digit;
    } else {
      if (result > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
        return std::unexpected("number too large to fit in target type");
      }
      result = result * 10 + digit;
    }
  }
  return result;
}

ValueCheck text() {
  return [](platform::NativeStringView word) -> ValueResult {
    auto utf8 = platform::to_utf8(word);
    if (!utf8) return std::unexpected(ValueError{ValueError::Kind::invalid_utf8, {}});
    return ValueResult(std::in_place, std::in_place_type<std::string>, std::move(*utf8));
  };
}

ValueCheck non_empty_native() {
  return [](platform::NativeStringView word) -> ValueResult {
    if (word.empty()) return std::unexpected(ValueError{ValueError::Kind::empty, {}});
    return ValueResult(std::in_place, std::in_place_type<NativeText>, NativeText{platform::NativeString(word)});
  };
}

ValueCheck integer_in(std::int64_t min, std::int64_t max) {
  // The bounds are captured by copy, so the closure stays valid after this function returns.
  return [min, max](platform::NativeStringView word) -> ValueResult {
    auto utf8 = platform::to_utf8(word);
    if (!utf8) return std::unexpected(ValueError{ValueError::Kind::invalid_utf8, {}});
    auto number = parse_int64(*utf8);
    if (!number) return std::unexpected(ValueError{ValueError::Kind::invalid, std::move(number.error())});
    if (*number < min || *number > max) {
      // The message prints the number as read, not as typed: "+0065536" is reported as 65536.
      return std::unexpected(ValueError{ValueError::Kind::invalid, std::to_string(*number) + " is not in " +
                                                                       std::to_string(min) + "..=" + std::to_string(max)});
    }
    return ValueResult(std::in_place, std::in_place_type<std::int64_t>, *number);
  };
}

}  // namespace args
