#pragma once
// Raw node access, for this module's own code only.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "json/value.h"

namespace json {

struct JsonValueAccess {
  /// The bits of a JsonValue without its ownership semantics: what the reader keeps on its stacks.
  struct Slot {
    JsonValue::Payload payload;
    std::uint64_t meta;
  };
  static constexpr std::uint64_t kPlainBit = JsonValue::kPlainBit;
  static constexpr int kSizeShift = JsonValue::kSizeShift;

  static constexpr std::uint64_t meta(JsonKind kind, std::size_t size = 0) noexcept {
    return static_cast<std::uint64_t>(kind) | (static_cast<std::uint64_t>(size) << kSizeShift);
  }
  static Slot string_slot(const char* text, std::size_t size, bool plain) noexcept {
    Slot slot{{}, meta(JsonKind::string, size) | (plain ? kPlainBit : 0)};
    slot.payload.s = text;
    return slot;
  }
  static std::string_view slot_string(const Slot& slot) noexcept {
    return {slot.payload.s, static_cast<std::size_t>(slot.meta >> kSizeShift)};
  }
  /// A borrowed value in storage that nobody destroys one by one.
  static void place(void* where, const Slot& slot) noexcept { new (where) JsonValue(slot.payload, slot.meta); }
  static void place_member(void* where, const Slot& key, const Slot& value) noexcept {
    new (where) JsonMember(JsonValue(key.payload, key.meta), JsonValue(value.payload, value.meta), 0);
  }
  static JsonValue value(const Slot& slot) noexcept { return JsonValue(slot.payload, slot.meta); }
  static bool plain(const JsonValue& v) noexcept { return (v.meta_ & kPlainBit) != 0; }
  static const JsonValue& key(const JsonMember& m) noexcept { return m.key_; }
  /// A string's length or a container's count of entries, whatever the kind.
  static std::size_t size(const JsonValue& v) noexcept { return v.size(); }
  static const JsonValue* items(const JsonValue& v) noexcept { return v.payload_.a; }
  static const JsonMember* members(const JsonValue& v) noexcept { return v.payload_.o; }
};

using JsonSlot = JsonValueAccess::Slot;
// A container settled in place on the reader's stack is read as values and members where its slots lie.
static_assert(sizeof(JsonSlot) == sizeof(JsonValue) && alignof(JsonSlot) == alignof(JsonValue));
static_assert(sizeof(JsonMember) == 2 * sizeof(JsonSlot));

}  // namespace json
