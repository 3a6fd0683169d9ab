#include "json/writer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "json/bytes.h"
#include "json/internal.h"
#include "json/number_text.h"
#include "json/scan.h"

namespace json {

namespace {

// Visits the tree in text order with an explicit stack, so depth is bounded only by memory.
template <class Sink>
void walk(const JsonValue& root, Sink& sink) {
  struct Frame {
    const JsonValue* items;
    const JsonMember* members;
    std::size_t next;
    std::size_t count;
  };
  std::vector<Frame> stack;
  const JsonValue* v = &root;
  for (;;) {
    if (v->is_array() && !v->items().empty()) {
      sink.open('[');
      stack.push_back({v->items().data(), nullptr, 0, v->items().size()});
    } else if (v->is_object() && !v->members().empty()) {
      sink.open('{');
      stack.push_back({nullptr, v->members().data(), 0, v->members().size()});
    } else {
      sink.scalar(*v);
    }
    for (;;) {
      if (stack.empty()) return;
      Frame& f = stack.back();
      if (f.next == f.count) {
        const char close = f.members ? '}' : ']';
        stack.pop_back();
        sink.close(close, stack.size());
        continue;
      }
      sink.separator(f.next != 0, stack.size());
      if (f.members) {
        const JsonMember& m = f.members[f.next++];
        sink.key(JsonValueAccess::key(m));
        v = &m.value();
      } else {
        v = &f.items[f.next++];
      }
      break;
    }
  }
}

/// An upper bound of the text's length, so that a text wanted whole is allocated once: growing it
/// would copy it and touch up to twice its pages.
template <bool Pretty>
struct SizeBound {
  std::size_t total = 0;

  void open(char) { total += 1; }
  void close(char, std::size_t depth) { total += 1 + (Pretty ? 1 + 2 * depth : 0); }
  void separator(bool, std::size_t depth) { total += 1 + (Pretty ? 1 + 2 * depth : 0); }
  void key(const JsonValue& k) { total += string_bound(k) + (Pretty ? 2 : 1); }
  void scalar(const JsonValue& v) { total += v.is_string() ? string_bound(v) : detail::kMaxLength; }
  static std::size_t string_bound(const JsonValue& s) {
    return 2 + (JsonValueAccess::plain(s) ? 1 : 6) * s.as_string().size();
  }
};

constexpr char kHexDigits[] = "0123456789abcdef";
// A line feed and 31 spaces: a line start up to depth 15, copied whole.
constexpr char kLineStart[32] = {'\n', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ',  ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The most bytes of a string, or of indentation, written in one step: its text fits in a step's room.
constexpr std::size_t kPiece = 4096;
constexpr std::size_t kStepRoom = 6 * kPiece + 2;
// Small enough to come from the heap rather than a mapping of its own; the pieces it gives (over
// 64 KiB) are large enough for stdout to pass on without gathering them.
constexpr std::size_t kChunkSize = 96 * 1024;

// Where the text goes in pieces: a fixed buffer handed to the sink whenever a step might not fit.
// A piece ends on a whole UTF-8 character, so a sink that converts each piece sees no split one.
struct Chunks {
  char buffer[kChunkSize];
  const TextSink* sink;

  char* flush(char* out) {
    const char* cut = utf8_boundary(buffer, out);
    (*sink)(std::string_view(buffer, static_cast<std::size_t>(cut - buffer)));
    const std::size_t tail = static_cast<std::size_t>(out - cut);
    std::memmove(buffer, cut, tail);
    return buffer + tail;
  }

  // The end of the last complete character in [begin, end).
  static const char* utf8_boundary(const char* begin, const char* end) {
    const char* p = end;
    while (p != begin && end - p < 4 && (static_cast<unsigned char>(p[-1]) & 0xC0) == 0x80) --p;
    if (p == begin) return end;
    const auto lead = static_cast<unsigned char>(p[-1]);
    const std::ptrdiff_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return end - (p - 1) < length ? p - 1 : end;
  }
};

// Without Chunked the output was sized beforehand and needs no checks on the way. Each step takes the
// position and returns it rather than working on `out`: any byte it stores might be a store to `out`,
// and the compiler would load it again after every one.
template <bool Pretty, bool Chunked>
struct TextWriter {
  char* out;
  Chunks* chunks;

  void open(char c) {
    char* o = room(out);
    *o++ = c;
    out = o;
  }
  void close(char c, std::size_t depth) {
    char* o = out;
    if (Pretty) o = newline(o, depth);
    o = room(o);
    *o++ = c;
    out = o;
  }
  void separator(bool comma, std::size_t depth) {
    char* o = room(out);
    if (comma) *o++ = ',';
    if (Pretty) o = newline(o, depth);
    out = o;
  }
  void key(const JsonValue& k) {
    char* o = room(string(out, k));
    *o++ = ':';
    if (Pretty) *o++ = ' ';
    out = o;
  }
  void scalar(const JsonValue& v) { out = v.is_string() ? string(out, v) : other_scalar(out, v); }

  // Before each step of at most kStepRoom bytes.
  char* room(char* o) const {
    if (Chunked && o + kStepRoom > chunks->buffer + kChunkSize) o = chunks->flush(o);
    return o;
  }
  char* newline(char* o, std::size_t depth) const {
    o = room(o);
    // A fixed-size copy of a ready line start beats a memset of a few bytes.
    if (2 * depth < sizeof kLineStart) {
      std::memcpy(o, kLineStart, sizeof kLineStart);
      return o + 1 + 2 * depth;
    }
    *o++ = '\n';
    for (std::size_t n = 2 * depth; n != 0;) {
      const std::size_t k = n < kPiece ? n : kPiece;
      o = room(o);
      std::memset(o, ' ', k);
      o += k;
      n -= k;
    }
    return o;
  }
  char* other_scalar(char* o, const JsonValue& v) const {
    o = room(o);
    switch (v.kind()) {
      case JsonKind::null:
        return literal(o, "null");
      case JsonKind::boolean:
        return literal(o, v.as_bool() ? std::string_view("true") : std::string_view("false"));
      case JsonKind::unsigned_integer:
        return detail::write_unsigned(o, v.as_unsigned());
      case JsonKind::signed_integer:
        return detail::write_signed(o, v.as_signed());
      case JsonKind::floating:
        return detail::write_double(o, v.as_double());
      case JsonKind::array:
        return literal(o, "[]");
      case JsonKind::object:
        return literal(o, "{}");
      case JsonKind::string:
        break;
    }
    return o;
  }
  static char* literal(char* o, std::string_view text) { return detail::copy_bytes(o, text.data(), text.size()); }
  char* string(char* o, const JsonValue& v) const {
    const std::string_view s = v.as_string();
    if (!JsonValueAccess::plain(v) || s.size() > kStepRoom - 2) return long_or_escaped(o, v);
    o = room(o);  // nearly every string: copied whole in one step
    *o++ = '"';
    o = literal(o, s);
    *o++ = '"';
    return o;
  }
  // A long plain string is copied in pieces; in the others, runs of bytes that need no escape are.
  [[gnu::noinline]] char* long_or_escaped(char* o, const JsonValue& v) const {
    const std::string_view s = v.as_string();
    const bool plain = JsonValueAccess::plain(v);
    o = room(o);
    *o++ = '"';
    const std::size_t piece = plain ? kStepRoom - 1 : kPiece;
    for (std::size_t at = 0; at < s.size(); at += piece) {
      o = room(o);
      o = plain ? literal(o, s.substr(at, piece)) : escaped(o, s.substr(at, piece));
    }
    o = room(o);
    *o++ = '"';
    return o;
  }
  static char* escaped(char* o, std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    for (;;) {
      const char* q = detail::find_special(p, end);
      o = detail::copy_bytes(o, p, static_cast<std::size_t>(q - p));
      if (q == end) return o;
      const unsigned char c = static_cast<unsigned char>(*q);
      *o++ = '\\';
      switch (c) {
        case '"': *o++ = '"'; break;
        case '\\': *o++ = '\\'; break;
        case '\b': *o++ = 'b'; break;
        case '\t': *o++ = 't'; break;
        case '\n': *o++ = 'n'; break;
        case '\f': *o++ = 'f'; break;
        case '\r': *o++ = 'r'; break;
        default:
          o = literal(o, "u00");
          *o++ = kHexDigits[c >> 4];
          *o++ = kHexDigits[c & 0xf];
          break;
      }
      p = q + 1;
    }
  }
};

template <bool Pretty>
std::string write(const JsonValue& value) {
  SizeBound<Pretty> bound;
  walk(value, bound);
  std::string text;
  // The slack takes a line start's fixed-size copy at the very end.
  text.resize_and_overwrite(bound.total + sizeof kLineStart, [&value](char* buffer, std::size_t) {
    TextWriter<Pretty, false> sink{buffer, nullptr};
    walk(value, sink);
    return static_cast<std::size_t>(sink.out - buffer);
  });
  return text;
}

}  // namespace

std::string write_json(const JsonValue& value) { return write<false>(value); }

std::string write_json_pretty(const JsonValue& value) { return write<true>(value); }

void write_json_pretty(const JsonValue& value, const TextSink& sink) {
  auto chunks = std::make_unique_for_overwrite<Chunks>();  // pages are touched only as the text fills them
  chunks->sink = &sink;
  TextWriter<true, true> text{chunks->buffer, chunks.get()};
  walk(value, text);
  if (text.out != chunks->buffer) sink(std::string_view(chunks->buffer, static_cast<std::size_t>(text.out - chunks->buffer)));
}

}  // namespace json
