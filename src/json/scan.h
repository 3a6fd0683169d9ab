#pragma once
// The classes of bytes the reader tells apart, and the bytes a JSON string cannot hold as they stand
// (quote mark, backslash and U+0000-U+001F): both the reader and the writers skip runs of other bytes
// sixteen (or eight) at a time.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json::detail {

struct CharTables {
  bool space[256] = {};
  bool digit[256] = {};
  bool in_number[256] = {};  ///< what may follow a number's first digit: digits, '.', 'e' and 'E'
  signed char hex[256] = {};
  constexpr CharTables() {
    for (unsigned char c : {' ', '\t', '\n', '\r'}) space[c] = true;
    for (int c = 0; c < 256; ++c) hex[c] = -1;
    for (int c = '0'; c <= '9'; ++c) {
      digit[c] = true;
      in_number[c] = true;
      hex[c] = static_cast<signed char>(c - '0');
    }
    for (unsigned char c : {'.', 'e', 'E'}) in_number[c] = true;
    for (int c = 'a'; c <= 'f'; ++c) hex[c] = static_cast<signed char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) hex[c] = static_cast<signed char>(c - 'A' + 10);
  }
};
inline constexpr CharTables kChars;

inline unsigned char byte_at(const char* p) noexcept { return static_cast<unsigned char>(*p); }
inline bool is_digit(const char* p) noexcept { return kChars.digit[byte_at(p)]; }
inline unsigned digit_of(const char* p) noexcept { return byte_at(p) - unsigned{'0'}; }  ///< above 9 for any other byte
inline bool is_space(const char* p) noexcept { return kChars.space[byte_at(p)]; }

/// The first byte in [p, end) that is '"', '\\' or below 0x20; end when there is none.
inline const char* find_special(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i slashes = _mm_set1_epi8('\\');
  const __m128i control_max = _mm_set1_epi8(0x1f);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, control_max), v);  // unsigned v <= 0x1f
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, slashes)), control);
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (end - p >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      // A byte's high bit is set in `hit` when it is zero (after xor) or below 0x20; only bits
      // above a true hit can be false, so the lowest set bit is exact.
      std::uint64_t quote = v ^ (kOnes * '"');
      std::uint64_t slash = v ^ (kOnes * '\\');
      std::uint64_t hit = ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((v - kOnes * 0x20) & ~v);
      hit &= kHigh;
      if (hit != 0) return p + (std::countr_zero(hit) >> 3);
      p += 8;
    }
  }
  while (p != end) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '"' || c == '\\') return p;
    ++p;
  }
  return end;
}

#if defined(__SSE2__)
// '"' and U+0000-U+001F are the bytes up to 0x20 once bit 1 is flipped, so one unsigned comparison
// finds both (as a maximum: SSE2 takes it without a copy of the bytes); the backslash takes its own.
inline unsigned special_mask(const char* p) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i up_to_space = _mm_set1_epi8(0x20);
  const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(_mm_xor_si128(v, _mm_set1_epi8(2)), up_to_space), up_to_space);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
}
#endif

/// True when no byte of `text` needs an escape: what a string's plain bit says.
inline bool is_plain(std::string_view text) noexcept {
  return find_special(text.data(), text.data() + text.size()) == text.data() + text.size();
}

/// find_special for the reader, from just past a string's opening quote: keys mostly end within 16
/// bytes, and longer values are taken 32 bytes a step.
[[gnu::always_inline]] inline const char* find_special_in_string(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  if (end - p >= 16) {
    if (const unsigned mask = special_mask(p); mask != 0) return p + std::countr_zero(mask);
    p += 16;
    if (end - p >= 32) {
      const char* last = end - 32;
      do {
        if (const unsigned mask = special_mask(p) | special_mask(p + 16) << 16; mask != 0) {
          return p + std::countr_zero(mask);
        }
        p += 32;
      } while (p <= last);
    }
  }
#endif
  return find_special(p, end);
}

}  // namespace json::detail
