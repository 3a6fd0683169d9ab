#pragma once
// Short runs of bytes, as keys mostly are, compared and copied in two overlapping words each: no call,
// and nothing read or written past either end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace json::detail {

template <class Word>
Word load(const char* p) noexcept {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

template <class Word>
void store(char* p, Word w) noexcept {
  std::memcpy(p, &w, sizeof w);
}

inline bool same_bytes(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n > 16) return std::memcmp(p, q, n) == 0;
  if (n >= 8) return load<std::uint64_t>(p) == load<std::uint64_t>(q) &&
                     load<std::uint64_t>(p + n - 8) == load<std::uint64_t>(q + n - 8);
  if (n >= 4) return load<std::uint32_t>(p) == load<std::uint32_t>(q) &&
                     load<std::uint32_t>(p + n - 4) == load<std::uint32_t>(q + n - 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

/// Copies n bytes to out and returns the end of the copy.
inline char* copy_bytes(char* out, const char* p, std::size_t n) noexcept {
  if (n > 16) {
    std::memcpy(out, p, n);
  } else if (n >= 8) {
    const auto head = load<std::uint64_t>(p);
    const auto tail = load<std::uint64_t>(p + n - 8);
    store(out, head);
    store(out + n - 8, tail);
  } else if (n >= 4) {
    const auto head = load<std::uint32_t>(p);
    const auto tail = load<std::uint32_t>(p + n - 4);
    store(out, head);
    store(out + n - 4, tail);
  } else if (n != 0) {  // bytes 0, n/2 and n-1 cover all of 1 to 3
    out[0] = p[0];
    out[n / 2] = p[n / 2];
    out[n - 1] = p[n - 1];
  }
  return out + n;
}

}  // namespace json::detail
