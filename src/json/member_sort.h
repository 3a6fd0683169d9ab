#pragma once
// The order of an object's members, for the reader and the object factory alike: ascending by key in
// byte order, the last of equal keys kept.

#include <algorithm>
#include <cstddef>
#include <utility>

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

}  // namespace json
