#pragma once
// A JSON value: null, boolean, number (kept in the representation it was read or built in),
// string, array or object. Objects hold unique keys in ascending byte order, so a member
// lookup is a binary search that never allocates.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace json {

enum class JsonKind : std::uint8_t {
  null,
  boolean,
  unsigned_integer,  ///< 0 to 2^64-1
  signed_integer,    ///< negative whole numbers only
  floating,          ///< IEEE 754 binary64
  string,
  array,
  object,
};

class JsonMember;
struct JsonValueAccess;

/// 16 bytes. A value either owns its storage (values made by the factories below, and all
/// copies) or borrows it from the JsonDocument it was read into. Copies are deep and owning;
/// a move takes the storage and leaves null behind. Copy, comparison, destruction and the
/// writers walk the tree with an explicit stack, so nesting depth is bounded only by memory.
class JsonValue {
 public:
  constexpr JsonValue() noexcept = default;  ///< null
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept : payload_(other.payload_), meta_(other.meta_) { other.meta_ = 0; }
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue() {
    if (meta_ & kOwnedBit) release();
  }

  static JsonValue boolean(bool value) noexcept;
  static JsonValue unsigned_integer(std::uint64_t value) noexcept;
  /// A value >= 0 is kept as unsigned: the signed form is for negative whole numbers only.
  static JsonValue signed_integer(std::int64_t value) noexcept;
  static JsonValue floating(double value) noexcept;
  /// Owns a copy of the UTF-8 text.
  static JsonValue string(std::string_view utf8);
  static JsonValue array(std::vector<JsonValue> items);
  /// Members in any order: they are sorted by key, and a repeated key keeps its last value.
  static JsonValue object(std::vector<JsonMember> members);

  JsonKind kind() const noexcept { return static_cast<JsonKind>(meta_ & kKindMask); }
  bool is_null() const noexcept { return kind() == JsonKind::null; }
  bool is_bool() const noexcept { return kind() == JsonKind::boolean; }
  bool is_number() const noexcept {
    return kind() == JsonKind::unsigned_integer || kind() == JsonKind::signed_integer ||
           kind() == JsonKind::floating;
  }
  bool is_string() const noexcept { return kind() == JsonKind::string; }
  bool is_array() const noexcept { return kind() == JsonKind::array; }
  bool is_object() const noexcept { return kind() == JsonKind::object; }

  // Each accessor gives a neutral value (false, 0, empty) when the kind differs.
  bool as_bool() const noexcept { return is_bool() && payload_.u != 0; }
  std::uint64_t as_unsigned() const noexcept { return kind() == JsonKind::unsigned_integer ? payload_.u : 0; }
  std::int64_t as_signed() const noexcept { return kind() == JsonKind::signed_integer ? payload_.i : 0; }
  double as_double() const noexcept { return kind() == JsonKind::floating ? payload_.d : 0.0; }
  std::string_view as_string() const noexcept {
    return is_string() ? std::string_view(payload_.s, size()) : std::string_view();
  }
  std::span<const JsonValue> items() const noexcept {
    return is_array() ? std::span<const JsonValue>(payload_.a, size()) : std::span<const JsonValue>();
  }
  std::span<const JsonMember> members() const noexcept;

  /// The member's value, or the shared immutable null when this is not an object or has no such key.
  const JsonValue& member(std::string_view key) const noexcept;

  /// The one shared null value.
  static const JsonValue& null_value() noexcept;

 private:
  friend struct JsonValueAccess;
  static constexpr std::uint64_t kKindMask = 0x0f;
  static constexpr std::uint64_t kOwnedBit = 0x10;
  /// A string with no byte that needs an escape in JSON text, so the writers copy it as it is.
  static constexpr std::uint64_t kPlainBit = 0x20;
  static constexpr int kSizeShift = 8;

  union Payload {
    std::uint64_t u = 0;
    std::int64_t i;
    double d;
    const char* s;
    JsonValue* a;
    JsonMember* o;
  };

  constexpr JsonValue(Payload payload, std::uint64_t meta) noexcept : payload_(payload), meta_(meta) {}
  std::size_t size() const noexcept { return static_cast<std::size_t>(meta_ >> kSizeShift); }
  void release() noexcept;

  Payload payload_;
  std::uint64_t meta_ = 0;  ///< kind, owned and plain bits, and the length of a string or container
};

/// One member of an object: a key and its value.
class JsonMember {
 public:
  JsonMember(std::string_view key, JsonValue value) : key_(JsonValue::string(key)), value_(std::move(value)) {}
  std::string_view key() const noexcept { return key_.as_string(); }
  const JsonValue& value() const noexcept { return value_; }

 private:
  friend class JsonValue;
  friend struct JsonValueAccess;
  JsonMember(JsonValue key, JsonValue value, int) noexcept : key_(std::move(key)), value_(std::move(value)) {}
  JsonValue key_;  ///< always a string
  JsonValue value_;
};

inline std::span<const JsonMember> JsonValue::members() const noexcept {
  return is_object() ? std::span<const JsonMember>(payload_.o, size()) : std::span<const JsonMember>();
}

/// Identical values: same kind and representation, equal text, doubles bit for bit
/// (so -0.0 differs from 0.0, 1 from 1.0), members and items pairwise identical.
bool operator==(const JsonValue& a, const JsonValue& b);

}  // namespace json
