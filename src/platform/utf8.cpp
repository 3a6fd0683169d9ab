#include "platform/utf8.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

/// Length of the well-formed sequence that starts at `at`, or 0 with `bad` set to the length of the
/// maximal invalid subsequence there (at least 1).
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& bad) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    std::size_t index = at + i;
    bool fits = index < bytes.size() &&
                (i == 1 ? byte(index) >= low && byte(index) <= high : byte(index) >= 0x80 && byte(index) <= 0xBF);
    if (!fits) {
      bad = i;
      return 0;
    }
  }
  return length;
}

/// The first position at or after `at` that holds a byte above 0x7F, or the end. Replies are mostly ASCII,
/// so sixty-four bytes are tested at a time, then sixteen (or eight) where one is not.
std::size_t skip_ascii(std::string_view bytes, std::size_t at) {
#if defined(__SSE2__)
  auto load = [&bytes](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i)); };
  for (; at + 64 <= bytes.size(); at += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load(at), load(at + 16)), _mm_or_si128(load(at + 32), load(at + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; at + 16 <= bytes.size(); at += 16) {
    const __m128i v = load(at);
    if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v)); high != 0)
      return at + static_cast<std::size_t>(std::countr_zero(high));
  }
#endif
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (std::uint64_t word; at + sizeof word <= bytes.size(); at += sizeof word) {
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (word & kHighBits) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = skip_ascii(bytes, 0), bad = 0; at < bytes.size(); at = skip_ascii(bytes, at)) {
    std::size_t length = sequence_length(bytes, at, bad);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

Utf8Char decode_next(std::string_view utf8) {
  std::size_t bad = 0;
  const std::size_t length = sequence_length(utf8, 0, bad);
  if (length == 0) return {U'\uFFFD', bad};
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code_point = static_cast<unsigned char>(utf8[0]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  }
  return {code_point, length};
}

Utf8Char decode_prev(std::string_view utf8) {
  std::size_t start = utf8.size() - 1;
  while (start > 0 && utf8.size() - start < 4 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
  std::size_t bad = 0;
  if (sequence_length(utf8, start, bad) != utf8.size() - start) return {U'\uFFFD', 1};
  return decode_next(utf8.substr(start));
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0, bad = 0; at < bytes.size();) {
    std::size_t length = sequence_length(bytes, at, bad);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      at += bad;
    } else {
      out.append(bytes, at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace platform
