#pragma once
// The tree of the reference reader: plain standard containers, every value owning its data, so it
// shares nothing with JsonValue's packed layout and the two can be held against each other.

#include <cstdint>
#include <string>
#include <vector>

#include "json/value.h"

namespace json::reference {

struct RefMember;

struct RefValue {
  JsonKind kind = JsonKind::null;
  bool boolean = false;
  std::uint64_t unsigned_integer = 0;
  std::int64_t signed_integer = 0;
  double floating = 0.0;
  std::string string;
  std::vector<RefValue> items;
  /// Unique keys in ascending byte order.
  std::vector<RefMember> members;
};

struct RefMember {
  std::string key;
  RefValue value;
};

}  // namespace json::reference
