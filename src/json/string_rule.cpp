/*
 * Turns the raw text of a JSON string into UTF-8 bytes in a caller's scratch buffer. The work
 * alternates between two steps: a run of ordinary bytes is copied whole, then the escape that
 * ended it is decoded. Both write through a raw output pointer that has to be refreshed whenever
 * the scratch string is resized. The first broken rule records a reason and a position in the
 * shared fault, and a null pointer then travels back up through each caller.
 */
#include "json/string_rule.h"

#include <algorithm>
#include <cstdint>

#include "json/bytes.h"
#include "json/scan.h"

namespace json::detail {

namespace {

using R = JsonRejectReason;

/// At most four bytes.
char* put_utf8(char* out, std::uint32_t code) {
  // The lead byte carries the top bits and each following byte six more: 0x20AC falls in the third
  // range and becomes E2 82 AC.
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Unescapes into scratch, written through a pointer: its string calls cost more than short pieces take.
class Unescaper {
 public:
  Unescaper(const char* end, std::string& scratch, ReadFault& fault) : end_(end), scratch_(scratch), fault_(fault) {}

  const char* run(const char* start, const char* q, std::size_t& size) {
    // The first scan can already have reached the text's end, so this check must come before the
    // loop reads *q.
    if (q == end_) return fail(R::eof_string, end_);
    char* out = copy_bytes(room(scratch_.data(), static_cast<std::size_t>(q - start)), start,
                           static_cast<std::size_t>(q - start));
    for (;;) {
      if (*q == '"') break;
      // The scan stops at quotes, backslashes and control characters, so what is neither of the
      // first two is a raw control character. The position reported is just past it.
      if (*q != '\\') return fail(R::control_character, q + 1);
      out = room(out, 4);  // an escape makes at most four bytes
      const char* p = read_escape(q + 1, out);
      if (p == nullptr) return nullptr;
      q = find_special(p, end_);
      if (q == end_) return fail(R::eof_string, end_);
      const auto n = static_cast<std::size_t>(q - p);
      out = copy_bytes(room(out, n), p, n);
    }
    // scratch_ may be longer than the text and hold leftovers behind it, so only this count tells
    // the caller where the string ends.
    size = static_cast<std::size_t>(out - scratch_.data());
    return q;
  }

 private:
  const char* fail(R reason, const char* past) {
    fault_ = {reason, past};
    return nullptr;
  }

  // Room in scratch_ for n more bytes at out, which points into it; where out is then.
  [[gnu::always_inline]] char* room(char* out, std::size_t n) {
    const auto used = static_cast<std::size_t>(out - scratch_.data());
    // With 10 bytes of which 8 are used, a request for 4 grows the string to max(20, 12) = 20. The
    // resize may move the bytes, so the position is rebuilt from the offset.
    if (scratch_.size() - used < n) [[unlikely]] scratch_.resize(std::max(2 * scratch_.size(), used + n));
    return scratch_.data() + used;
  }

  // Just past a backslash inside a string: the escape's character to out.
  const char* read_escape(const char* p, char*& out) {
    if (p == end_) return fail(R::eof_string, end_);
    const char e = *p++;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        *out++ = e;
        return p;
      case 'b':
        *out++ = '\b';
        return p;
      case 'f':
        *out++ = '\f';
        return p;
      case 'n':
        *out++ = '\n';
        return p;
      case 'r':
        *out++ = '\r';
        return p;
      case 't':
        *out++ = '\t';
        return p;
      case 'u':
        break;
      default:
        return fail(R::invalid_escape, p);
    }
    std::uint32_t unit = 0;
    p = read_hex4(p, unit);
    if (p == nullptr) return nullptr;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(R::lone_leading_surrogate, p);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      for (char expected : {'\\', 'u'}) {
        if (p == end_) return fail(R::eof_string, end_);
        if (*p != expected) return fail(R::unexpected_end_of_hex_escape, p + 1);
        ++p;
      }
      std::uint32_t low = 0;
      p = read_hex4(p, low);
      if (p == nullptr) return nullptr;
      if (low < 0xDC00 || low > 0xDFFF) return fail(R::lone_leading_surrogate, p);
      // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    out = put_utf8(out, unit);
    return p;
  }

  // Four hex digits into unit; an invalid one is reported just past all four.
  const char* read_hex4(const char* p, std::uint32_t& unit) {
    // Checked before any digit is read, so a cut-off escape counts as the text's end even if the
    // bytes left are not hex digits.
    if (end_ - p < 4) return fail(R::eof_string, end_);
    for (int i = 0; i < 4; ++i) {
      const int h = kChars.hex[byte_at(p + i)];
      if (h < 0) return fail(R::invalid_escape, p + 4);
      unit = unit * 16 + static_cast<std::uint32_t>(h);
    }
    return p + 4;
  }

  const char* end_;
  std::string& scratch_;
  ReadFault& fault_;
};

}  // namespace

const char* unescape_string(const char* start, const char* q, const char* end, std::string& scratch,
                            std::size_t& size, ReadFault& fault) {
  return Unescaper(end, scratch, fault).run(start, q, size);
}

}  // namespace json::detail
