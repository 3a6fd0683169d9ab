#include "json/writer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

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

// Without Chunked the output was sized beforehand and needs no checks on the way.
template <bool Pretty, bool Chunked>
struct TextWriter {
  char* out;
  Chunks* chunks;

  // Before each step of at most kStepRoom bytes.
  void room() {
    if (Chunked && out + kStepRoom > chunks->buffer + kChunkSize) out = chunks->flush(out);
  }

  void open(char c) {
    room();
    *out++ = c;
  }
  void close(char c, std::size_t depth) {
    if (Pretty) newline(depth);
    room();
    *out++ = c;
  }
  void separator(bool comma, std::size_t depth) {
    room();
    if (comma) *out++ = ',';
    if (Pretty) newline(depth);
  }
  void key(const JsonValue& k) {
    string(k);
    room();
    *out++ = ':';
    if (Pretty) *out++ = ' ';
  }
  void newline(std::size_t depth) {
    room();
    // A fixed-size copy of a ready line start beats a memset of a few bytes.
    if (2 * depth < sizeof kLineStart) {
      std::memcpy(out, kLineStart, sizeof kLineStart);
      out += 1 + 2 * depth;
      return;
    }
    *out++ = '\n';
    for (std::size_t n = 2 * depth; n != 0;) {
      const std::size_t k = n < kPiece ? n : kPiece;
      room();
      std::memset(out, ' ', k);
      out += k;
      n -= k;
    }
  }
  void scalar(const JsonValue& v) {
    if (v.is_string()) return string(v);
    room();
    switch (v.kind()) {
      case JsonKind::null:
        literal("null");
        break;
      case JsonKind::boolean:
        if (v.as_bool()) {
          literal("true");
        } else {
          literal("false");
        }
        break;
      case JsonKind::unsigned_integer:
        out = detail::write_unsigned(out, v.as_unsigned());
        break;
      case JsonKind::signed_integer:
        out = detail::write_signed(out, v.as_signed());
        break;
      case JsonKind::floating:
        out = detail::write_double(out, v.as_double());
        break;
      case JsonKind::string:
        break;
      case JsonKind::array:
        literal("[]");
        break;
      case JsonKind::object:
        literal("{}");
        break;
    }
  }
  void literal(std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  }
  void string(const JsonValue& v) {
    const std::string_view s = v.as_string();
    room();
    *out++ = '"';
    // A plain string is copied as it stands; in the others, runs of bytes that need no escape are.
    const bool plain = JsonValueAccess::plain(v);
    const std::size_t piece = plain ? kStepRoom - 1 : kPiece;
    for (std::size_t at = 0; at < s.size(); at += piece) {
      room();
      if (plain) {
        literal(s.substr(at, piece));
      } else {
        escaped(s.substr(at, piece));
      }
    }
    room();
    *out++ = '"';
  }
  void escaped(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    for (;;) {
      const char* q = detail::find_special(p, end);
      std::memcpy(out, p, static_cast<std::size_t>(q - p));
      out += q - p;
      if (q == end) break;
      const unsigned char c = static_cast<unsigned char>(*q);
      *out++ = '\\';
      switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\t': *out++ = 't'; break;
        case '\n': *out++ = 'n'; break;
        case '\f': *out++ = 'f'; break;
        case '\r': *out++ = 'r'; break;
        default:
          literal("u00");
          *out++ = kHexDigits[c >> 4];
          *out++ = kHexDigits[c & 0xf];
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
