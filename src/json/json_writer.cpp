/*
 * Turns a JsonValue tree into text by walking it twice with different sinks: the first adds up an
 * upper bound of the length, the second writes into a buffer of that size without checking for its
 * end. The sinks must therefore stay in step: whatever TextSink writes for a call, SizeBound must
 * have counted at least as much for the same call. Compact and indented output share all of this
 * and differ only in the Pretty flag.
 */
#include "json/json_writer.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "json/json_number_text.h"
#include "json/json_scan.h"

namespace {

// Visits the tree in text order with an explicit stack, so depth is bounded only by memory.
template <class Sink>
void walk(const JsonValue& root, Sink& sink) {
  // A container that is open. Just one of items and members is set, and that tells an array from
  // an object; next is the index of the entry to visit next.
  struct Frame {
    const JsonValue* items;
    const JsonMember* members;
    std::size_t next;
    std::size_t count;
  };
  std::vector<Frame> stack;
  const JsonValue* v = &root;
  for (;;) {
    // Empty containers go to sink.scalar instead, so a pushed frame has at least one entry and a
    // real pointer to it.
    if (v->is_array() && !v->items().empty()) {
      sink.open('[');
      stack.push_back({v->items().data(), nullptr, 0, v->items().size()});
    } else if (v->is_object() && !v->members().empty()) {
      sink.open('{');
      stack.push_back({nullptr, v->members().data(), 0, v->members().size()});
    } else {
      sink.scalar(*v);
    }
    // Closes the containers that are finished until one has another entry, or the root is done.
    // For [[1]], it closes two arrays after the 1 and then returns.
    for (;;) {
      if (stack.empty()) return;
      Frame& f = stack.back();
      if (f.next == f.count) {
        // Read before the pop, which ends the frame that f refers to.
        const char close = f.members ? '}' : ']';
        stack.pop_back();
        // The depth after the pop is that of the enclosing level, so the bracket lines up with the
        // line that opened it; separator gets one level more.
        sink.close(close, stack.size());
        continue;
      }
      sink.separator(f.next != 0, stack.size());
      if (f.members) {
        const JsonMember& m = f.members[f.next++];
        sink.key(m.key());
        v = &m.value();
      } else {
        v = &f.items[f.next++];
      }
      break;
    }
  }
}

/// An upper bound of the text's length, so the output is allocated once and never moved.
template <bool Pretty>
struct SizeBound {
  std::size_t total = 0;

  void open(char) { total += 1; }
  void close(char, std::size_t depth) { total += 1 + (Pretty ? 1 + 2 * depth : 0); }
  // Counts a comma for the first entry too, which has none. The indented form adds a newline and
  // two spaces a level.
  void separator(bool, std::size_t depth) { total += 1 + (Pretty ? 1 + 2 * depth : 0); }
  void key(std::string_view k) { total += string_bound(k) + (Pretty ? 2 : 1); }
  void scalar(const JsonValue& v) {
    // The number bound also stands for literals and empty containers, so it must not fall below 5,
    // the length of "false".
    total += v.is_string() ? string_bound(v.as_string()) : json_number_text::kMaxLength;
  }
  static std::size_t string_bound(std::string_view s) { return 2 + 6 * s.size(); }
};

constexpr char kHexDigits[] = "0123456789abcdef";

template <bool Pretty>
struct TextSink {
  char* out;

  void open(char c) { *out++ = c; }
  void close(char c, std::size_t depth) {
    if (Pretty) newline(depth);
    *out++ = c;
  }
  void separator(bool comma, std::size_t depth) {
    if (comma) *out++ = ',';
    if (Pretty) newline(depth);
  }
  void key(std::string_view k) {
    string(k);
    *out++ = ':';
    if (Pretty) *out++ = ' ';
  }
  void newline(std::size_t depth) {
    *out++ = '\n';
    std::memset(out, ' ', 2 * depth);
    out += 2 * depth;
  }
  void scalar(const JsonValue& v) {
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
        out = json_number_text::write_unsigned(out, v.as_unsigned());
        break;
      case JsonKind::signed_integer:
        out = json_number_text::write_signed(out, v.as_signed());
        break;
      case JsonKind::floating:
        out = json_number_text::write_double(out, v.as_double());
        break;
      case JsonKind::string:
        string(v.as_string());
        break;
      case JsonKind::array:
        // The walk passes only empty containers here, so the brackets are the whole text.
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
  // Runs of bytes that need no escape are copied whole.
  void string(std::string_view s) {
    *out++ = '"';
    const char* p = s.data();
    const char* end = p + s.size();
    for (;;) {
      const char* q = json_scan::find_special(p, end);
      std::memcpy(out, p, static_cast<std::size_t>(q - p));
      out += q - p;
      if (q == end) break;
      // Unsigned, so that the shift and mask below give indexes from 0 to 15: 0x1f becomes the
      // digits 1 and f.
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
    *out++ = '"';
  }
};

template <bool Pretty>
std::string write(const JsonValue& value) {
  SizeBound<Pretty> bound;
  walk(value, bound);
  std::string text;
  // The returned count of bytes written becomes the string's size, cutting off the unused part of
  // the bound.
  text.resize_and_overwrite(bound.total, [&value](char* buffer, std::size_t) {
    TextSink<Pretty> sink{buffer};
    walk(value, sink);
    return static_cast<std::size_t>(sink.out - buffer);
  });
  return text;
}

}  // namespace

std::string write_json(const JsonValue& value) { return write<false>(value); }

std::string write_json_pretty(const JsonValue& value) { return write<true>(value); }
