#pragma once
// The order of an object's members: sorted by key, the last of equal keys kept. For the reader also
// the orders of the lists of keys it met last, which serve the next objects with the same keys.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

#include "json/bytes.h"
#include "json/internal.h"

namespace json {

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

/// A member's two slots side by side on the reader's stack, as a JsonMember lies.
struct MemberSlot {
  JsonSlot key;
  JsonSlot value;
};
static_assert(sizeof(JsonValue) == sizeof(JsonSlot) && sizeof(JsonMember) == sizeof(MemberSlot) &&
              sizeof(MemberSlot) == 2 * sizeof(JsonSlot));

inline constexpr auto key_of = [](const MemberSlot& m) { return JsonValueAccess::slot_string(m.key); };

/// Which members an object keeps, in key order.
struct MemberOrder {
  const std::uint8_t* positions;  ///< text positions of the members kept; null: the first `kept` as they are
  std::size_t kept;
};

// Objects in an array mostly repeat one list of keys in one order, as a block's transactions do, and
// objects of two kinds often alternate (an output and the script inside it): the orders found for the
// last two lists of keys of each size serve the next objects with the same keys, without sorting.
class KnownOrders {
 public:
  static constexpr std::size_t kMaxMembers = 16;  ///< larger objects are sorted each time

  /// Sorts `m` itself when it has more than kMaxMembers members.
  MemberOrder order(MemberSlot* m, std::size_t n) {
    if (n < 2 || n > kMaxMembers) return {nullptr, sort_unique_members(m, n, key_of)};
    Known* ways = known_[n];
    Known* known = &ways[0];
    if (!known->matches(m, n)) {
      known = &ways[1];
      if (!known->matches(m, n)) {
        known = &ways[replace_next_[n]];
        known->learn(m, n);
      }
    }
    replace_next_[n] = known == &ways[0] ? 1 : 0;
    return {known->in_order ? nullptr : known->order, known->kept};
  }

 private:
  struct Known {
    std::string_view keys[kMaxMembers];  ///< in text order
    std::uint8_t order[kMaxMembers];     ///< text positions of the members kept, in key order
    std::size_t kept = 0;                ///< 0 while none is known
    bool in_order = false;               ///< the text had them sorted and unique already

    bool matches(const MemberSlot* m, std::size_t n) const {
      if (kept == 0) return false;
      for (std::size_t i = 0; i < n; ++i) {
        if (!detail::same_bytes(key_of(m[i]), keys[i])) return false;
      }
      return true;
    }
    void learn(const MemberSlot* m, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) keys[i] = key_of(m[i]);
      // All of the order is reset, not its first n: GCC 12 at -O3 vectorises a loop bounded by n that
      // writes this byte array, and then warns of a write past it in the loop's scalar tail.
      std::iota(order, order + kMaxMembers, std::uint8_t{0});
      kept = sort_unique_members(order, n, [m](std::uint8_t i) { return key_of(m[i]); });
      in_order = kept == n && std::is_sorted(order, order + n);
    }
  };
  Known known_[kMaxMembers + 1][2];                  ///< by member count, the last two lists of keys
  std::uint8_t replace_next_[kMaxMembers + 1] = {};  ///< the way a new list of keys takes
};

}  // namespace json
