#pragma once
// Raw node access, and the order of an object's members, for this module's own code only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "json/rejection.h"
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

/// Why the reader stopped, and where: just past the byte at which it stopped, or the end of the text
/// when the text ended first. JsonRejection::position is this pointer's offset in the text.
struct ReadFault {
  JsonRejectReason reason{};
  const char* past = nullptr;
};

/// Orders an object's members by key, stably, and keeps the last of each run of equal keys; returns how
/// many are kept, at the front.
template <class Member, class KeyOf>
std::size_t sort_unique_members(Member* m, std::size_t n, KeyOf key_of) {
  std::size_t i = 1;
  while (i < n && key_of(m[i - 1]) < key_of(m[i])) ++i;
  if (i >= n) return n;
  auto less = [&key_of](const Member& a, const Member& b) { return key_of(a) < key_of(b); };
  if (n <= 32) {
    for (; i < n; ++i) {  // insertion sort: stable, and quick for the usual dozen keys
      Member x = std::move(m[i]);
      std::size_t j = i;
      for (; j > 0 && less(x, m[j - 1]); --j) m[j] = std::move(m[j - 1]);
      m[j] = std::move(x);
    }
  } else {
    std::stable_sort(m, m + n, less);
  }
  std::size_t out = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k + 1 < n && key_of(m[k]) == key_of(m[k + 1])) continue;
    if (out != k) m[out] = std::move(m[k]);
    ++out;
  }
  return out;
}

}  // namespace json
