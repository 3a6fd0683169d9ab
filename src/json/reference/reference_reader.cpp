#include "json/reference/reference_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace json::reference {

namespace {

using Result = std::expected<RefValue, JsonRejection>;
using Failure = std::unexpected<JsonRejection>;

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// S * 10 + d, when that stays within 64 bits.
bool append_digit(std::uint64_t& s, char digit) {
  const std::uint64_t d = static_cast<std::uint64_t>(digit - '0');
  if (s > (kMaxU64 - d) / 10) return false;
  s = s * 10 + d;
  return true;
}

/// P[i]: the double nearest to 10^i, read correctly rounded from its decimal text.
double power_of_ten(int i) {
  static const std::array<double, 309> table = [] {
    std::array<double, 309> powers{};
    for (int e = 0; e < 309; ++e) {
      const std::string text = "1e" + std::to_string(e);
      std::from_chars(text.data(), text.data() + text.size(), powers[static_cast<std::size_t>(e)]);
    }
    return powers;
  }();
  return table[static_cast<std::size_t>(i)];
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

RefValue number_value(JsonKind kind) {
  RefValue value;
  value.kind = kind;
  return value;
}

RefValue double_value(double x) {
  RefValue value = number_value(JsonKind::floating);
  value.floating = x;
  return value;
}

/// The pieces of a well-formed number, as offsets into the text.
struct NumberText {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  bool has_fraction = false;
  bool has_exponent = false;
  bool exponent_negative = false;
  std::size_t exponent_start = 0;  ///< offset of the first exponent digit
  std::string_view exponent_digits;
  std::size_t end = 0;  ///< offset just past the last digit
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result document() {
    skip_whitespace();
    Result value = read_value();
    if (!value) return value;
    skip_whitespace();
    if (!at_end()) return fail_at_byte(JsonRejectReason::trailing_characters);
    return value;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skip_whitespace() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  /// Rejected at the byte under the cursor: the position is just past it.
  Failure fail_at_byte(JsonRejectReason reason) const { return Failure(JsonRejection{reason, pos_ + 1}); }
  Failure fail_at_end(JsonRejectReason reason) const { return Failure(JsonRejection{reason, text_.size()}); }
  static Failure fail(JsonRejectReason reason, std::size_t position) {
    return Failure(JsonRejection{reason, position});
  }

  Result read_value() {
    if (at_end()) return fail_at_end(JsonRejectReason::eof_value);
    switch (peek()) {
      case 'n':
        return read_literal("null", RefValue{});
      case 't': {
        RefValue value;
        value.kind = JsonKind::boolean;
        value.boolean = true;
        return read_literal("true", value);
      }
      case 'f': {
        RefValue value;
        value.kind = JsonKind::boolean;
        return read_literal("false", value);
      }
      case '"': {
        RefValue value;
        value.kind = JsonKind::string;
        if (auto failure = read_string(value.string)) return *failure;
        return value;
      }
      case '[':
        return read_array();
      case '{':
        return read_object();
      default:
        if (peek() == '-' || is_digit(peek())) return read_number();
        return fail_at_byte(JsonRejectReason::expected_value);
    }
  }

  Result read_literal(std::string_view word, RefValue value) {
    for (char expected : word) {
      if (at_end()) return fail_at_end(JsonRejectReason::eof_value);
      if (peek() != expected) return fail_at_byte(JsonRejectReason::expected_ident);
      ++pos_;
    }
    return value;
  }

  /// Takes one unit of the nesting budget for the bracket under the cursor.
  std::optional<Failure> open_container() {
    if (--budget_ == 0) return fail_at_byte(JsonRejectReason::recursion_limit);
    ++pos_;
    skip_whitespace();
    return std::nullopt;
  }

  /// After a comma: the container's own closing bracket is a trailing comma ("[1,]", "{"a":1,}"); the
  /// other kind is just a byte that cannot come next.
  std::optional<Failure> after_comma(char closing) {
    ++pos_;
    skip_whitespace();
    if (at_end()) return fail_at_end(JsonRejectReason::eof_value);
    if (peek() == closing) return fail_at_byte(JsonRejectReason::trailing_comma);
    return std::nullopt;
  }

  Result read_array() {
    if (auto failure = open_container()) return *failure;
    RefValue array;
    array.kind = JsonKind::array;
    if (at_end()) return fail_at_end(JsonRejectReason::eof_list);
    if (peek() != ']') {
      while (true) {
        Result item = read_value();
        if (!item) return item;
        array.items.push_back(std::move(*item));
        skip_whitespace();
        if (at_end()) return fail_at_end(JsonRejectReason::eof_list);
        if (peek() == ']') break;
        if (peek() != ',') return fail_at_byte(JsonRejectReason::expected_comma_or_bracket);
        if (auto failure = after_comma(']')) return *failure;
      }
    }
    ++pos_;
    ++budget_;
    return array;
  }

  Result read_object() {
    if (auto failure = open_container()) return *failure;
    std::map<std::string, RefValue> members;  // std::string orders by unsigned bytes
    if (at_end()) return fail_at_end(JsonRejectReason::eof_object);
    if (peek() != '}') {
      while (true) {
        if (peek() != '"') return fail_at_byte(JsonRejectReason::key_must_be_string);
        std::string key;
        if (auto failure = read_string(key)) return *failure;
        skip_whitespace();
        if (at_end()) return fail_at_end(JsonRejectReason::eof_object);
        if (peek() != ':') return fail_at_byte(JsonRejectReason::expected_colon);
        ++pos_;
        skip_whitespace();
        Result value = read_value();
        if (!value) return value;
        members[key] = std::move(*value);  // a repeated key replaces the earlier value
        skip_whitespace();
        if (at_end()) return fail_at_end(JsonRejectReason::eof_object);
        if (peek() == '}') break;
        if (peek() != ',') return fail_at_byte(JsonRejectReason::expected_comma_or_brace);
        if (auto failure = after_comma('}')) return *failure;
      }
    }
    ++pos_;
    ++budget_;
    RefValue object;
    object.kind = JsonKind::object;
    for (auto& [key, value] : members) object.members.push_back(RefMember{key, std::move(value)});
    return object;
  }

  /// The cursor is on the opening quote mark; leaves it just past the closing one.
  std::optional<Failure> read_string(std::string& out) {
    ++pos_;
    while (true) {
      if (at_end()) return fail_at_end(JsonRejectReason::eof_string);
      const char c = peek();
      if (c == '"') {
        ++pos_;
        return std::nullopt;
      }
      if (c == '\\') {
        if (auto failure = read_escape(out)) return failure;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20) return fail_at_byte(JsonRejectReason::control_character);
      out += c;
      ++pos_;
    }
  }

  /// The cursor is on the backslash.
  std::optional<Failure> read_escape(std::string& out) {
    ++pos_;
    if (at_end()) return fail_at_end(JsonRejectReason::eof_string);
    const char c = peek();
    ++pos_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return std::nullopt;
      case 'b':
        out += '\b';
        return std::nullopt;
      case 'f':
        out += '\f';
        return std::nullopt;
      case 'n':
        out += '\n';
        return std::nullopt;
      case 'r':
        out += '\r';
        return std::nullopt;
      case 't':
        out += '\t';
        return std::nullopt;
      case 'u':
        return read_unicode_escape(out);
      default:
        return fail(JsonRejectReason::invalid_escape, pos_);
    }
  }

  /// The cursor is just past `\u`: four hexadecimal digits, and for a high surrogate its low partner.
  std::optional<Failure> read_unicode_escape(std::string& out) {
    std::uint32_t unit = 0;
    if (auto failure = read_hex4(unit)) return failure;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(JsonRejectReason::lone_leading_surrogate, pos_);
    if (unit < 0xD800 || unit > 0xDBFF) {
      append_utf8(out, unit);
      return std::nullopt;
    }
    for (char expected : std::string_view("\\u")) {
      if (at_end()) return fail_at_end(JsonRejectReason::eof_string);
      if (peek() != expected) return fail_at_byte(JsonRejectReason::unexpected_end_of_hex_escape);
      ++pos_;
    }
    std::uint32_t low = 0;
    if (auto failure = read_hex4(low)) return failure;
    if (low < 0xDC00 || low > 0xDFFF) return fail(JsonRejectReason::lone_leading_surrogate, pos_);
    append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    return std::nullopt;
  }

  /// Four characters taken together: too few left is the end of the text, a wrong one among them an
  /// invalid escape placed just past the four.
  std::optional<Failure> read_hex4(std::uint32_t& unit) {
    if (text_.size() - pos_ < 4) return fail_at_end(JsonRejectReason::eof_string);
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
      const char c = peek();
      ++pos_;
      unit <<= 4;
      if (is_digit(c)) {
        unit |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        valid = false;
      }
    }
    if (!valid) return fail(JsonRejectReason::invalid_escape, pos_);
    return std::nullopt;
  }

  /// Digits under the cursor, as many as there are.
  std::string_view take_digits() {
    const std::size_t start = pos_;
    while (!at_end() && is_digit(peek())) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  /// The cursor must be on a digit, else the number is malformed (or cut off).
  std::optional<Failure> expect_digit() const {
    if (at_end()) return fail_at_end(JsonRejectReason::eof_value);
    if (!is_digit(peek())) return fail_at_byte(JsonRejectReason::invalid_number);
    return std::nullopt;
  }

  Result read_number() {
    NumberText number;
    if (peek() == '-') {
      number.negative = true;
      ++pos_;
    }
    if (auto failure = expect_digit()) return *failure;
    if (peek() == '0') {
      number.integer_digits = text_.substr(pos_, 1);
      ++pos_;
      if (!at_end() && is_digit(peek())) return fail_at_byte(JsonRejectReason::invalid_number);
    } else {
      number.integer_digits = take_digits();
    }
    if (!at_end() && peek() == '.') {
      ++pos_;
      if (auto failure = expect_digit()) return *failure;
      number.has_fraction = true;
      number.fraction_digits = take_digits();
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) {
        number.exponent_negative = peek() == '-';
        ++pos_;
      }
      if (auto failure = expect_digit()) return *failure;
      number.has_exponent = true;
      number.exponent_start = pos_;
      number.exponent_digits = take_digits();
    }
    number.end = pos_;
    return number_from_text(number);
  }

  static Result number_from_text(const NumberText& number) {
    if (number.has_fraction || number.has_exponent) return double_procedure(number);
    std::uint64_t magnitude = 0;
    for (char digit : number.integer_digits) {
      if (!append_digit(magnitude, digit)) return double_procedure(number);
    }
    if (!number.negative) {
      RefValue value = number_value(JsonKind::unsigned_integer);
      value.unsigned_integer = magnitude;
      return value;
    }
    if (magnitude == 0) return double_value(-0.0);
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (magnitude <= kMinMagnitude) {
      RefValue value = number_value(JsonKind::signed_integer);
      value.signed_integer =
          magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
      return value;
    }
    return double_value(-static_cast<double>(magnitude));
  }

  /// The fixed decimal-to-double procedure, its steps numbered as the rule numbers them.
  static Result double_procedure(const NumberText& number) {
    const double zero = number.negative ? -0.0 : 0.0;
    // 1. Integer digits into S until the first that would overflow it; that one and all after it
    //    only count in E.
    std::uint64_t s = 0;
    std::int64_t e = 0;
    bool integer_dropped = false;
    for (char digit : number.integer_digits) {
      if (!integer_dropped && append_digit(s, digit)) continue;
      integer_dropped = true;
      ++e;
    }
    // 2. Fraction digits the same way, each one added taking 1 from E; from the first that would
    //    itself overflow S on, they are ignored.
    for (char digit : number.fraction_digits) {
      if (!append_digit(s, digit)) break;
      --e;
    }
    // 3. The exponent into a signed 32-bit X.
    if (number.has_exponent) {
      std::int64_t x = 0;
      for (std::size_t i = 0; i < number.exponent_digits.size(); ++i) {
        x = x * 10 + (number.exponent_digits[i] - '0');
        if (x > std::numeric_limits<std::int32_t>::max()) {
          if (s != 0 && !number.exponent_negative) {
            return fail(JsonRejectReason::number_out_of_range, number.exponent_start + i + 1);
          }
          return double_value(zero);
        }
      }
      e += number.exponent_negative ? -x : x;
      if (e > std::numeric_limits<std::int32_t>::max()) e = std::numeric_limits<std::int32_t>::max();
      if (e < std::numeric_limits<std::int32_t>::min()) e = std::numeric_limits<std::int32_t>::min();
    }
    // 4. S rounded to the nearest double.
    double x = static_cast<double>(s);
    // 5. Exponents beyond the table, 308 at a time.
    while (e > 308 || e < -308) {
      if (x == 0) return double_value(zero);
      if (e > 0) return fail(JsonRejectReason::number_out_of_range, number.end);
      x = x / 1e308;
      e += 308;
    }
    // 6. One scaling by the table.
    if (e >= 0) {
      x = x * power_of_ten(static_cast<int>(e));
      if (std::isinf(x)) return fail(JsonRejectReason::number_out_of_range, number.end);
    } else {
      x = x / power_of_ten(static_cast<int>(-e));
    }
    // 7. The sign.
    return double_value(number.negative ? -x : x);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int budget_ = 128;
};

}  // namespace

std::expected<RefValue, JsonRejection> read_json(std::string_view text) { return Reader(text).document(); }

}  // namespace json::reference
