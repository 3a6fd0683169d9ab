#pragma once
// Raw node access for the reader and writers of this module only.

#include <cstdint>
#include <new>
#include <string_view>

#include "json/json_value.h"

struct JsonValueAccess {
  /// The bits of a JsonValue without its ownership semantics: what the reader keeps on its stacks.
  struct Slot {
    JsonValue::Payload payload;
    std::uint64_t meta;
  };
  static constexpr std::uint64_t kOwnedBit = JsonValue::kOwnedBit;
  static constexpr int kSizeShift = JsonValue::kSizeShift;

  static constexpr std::uint64_t meta(JsonKind kind, std::size_t size = 0) noexcept {
    return static_cast<std::uint64_t>(kind) | (static_cast<std::uint64_t>(size) << kSizeShift);
  }
  static Slot string_slot(const char* text, std::size_t size) noexcept {
    Slot slot{{}, meta(JsonKind::string, size)};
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
  static double floating(const JsonValue& v) noexcept { return v.payload_.d; }
};

using JsonSlot = JsonValueAccess::Slot;
