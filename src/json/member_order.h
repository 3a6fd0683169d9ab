#pragma once
// The reader's key-order cache: the orders of the lists of keys it met last, which serve the next
// objects with the same keys (the order itself is member_sort.h's).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

#include "json/bytes.h"
#include "json/internal.h"
#include "json/member_sort.h"

namespace json {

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
