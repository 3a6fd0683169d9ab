#include "json/writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/bytes.h"
#include "json/internal.h"
#include "json/number_text.h"
#include "json/reader.h"
#include "json/scan.h"

namespace json {

namespace {

// Visits the tree in text order with an explicit stack, so depth is bounded only by memory. The
// innermost open container is kept apart from the others, in locals: the sink's byte stores could be
// stores to anything in memory, so a frame there would be loaded again after each of them.
// `frames` are reserved ahead, so that a tree no deeper than that allocates nothing once the sink has begun.
template <class Sink>
void walk(const JsonValue& root, Sink& sink, std::size_t frames = 0) {
  using Access = JsonValueAccess;
  struct Frame {
    const JsonValue* items;     ///< null in an object
    const JsonMember* members;  ///< null in an array
    std::size_t next;
    std::size_t count;
  };
  std::vector<Frame> outer;  ///< the open containers around `f`
  if (Access::size(root) != 0 && (root.is_array() || root.is_object())) outer.reserve(frames);
  Frame f{};
  std::size_t depth = 0;  ///< open containers, `f` included
  const JsonValue* v = &root;
  for (;;) {
    const JsonKind kind = v->kind();
    if ((kind == JsonKind::array || kind == JsonKind::object) && Access::size(*v) != 0) {
      const bool array = kind == JsonKind::array;
      sink.open(array ? '[' : '{');
      if (depth != 0) outer.push_back(f);
      f = {array ? Access::items(*v) : nullptr, array ? nullptr : Access::members(*v), 0, Access::size(*v)};
      ++depth;
    } else {
      sink.scalar(*v);
    }
    for (;;) {
      if (depth == 0) return;
      if (f.next == f.count) {
        const char close = f.members ? '}' : ']';
        if (--depth != 0) {
          f = outer.back();
          outer.pop_back();
        }
        sink.close(close, depth);
        continue;
      }
      sink.separator(f.next != 0, depth);
      if (f.members) {
        const JsonMember& m = f.members[f.next++];
        sink.key(Access::key(m));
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

// The most bytes of a string, or of indentation, written in one step: its text fits in a step's room,
// with slack for the short writes that follow a step without a check of their own (at most a line start
// and a number, or a closing bracket).
constexpr std::size_t kPiece = 4096;
constexpr std::size_t kSlack = 128;
constexpr std::size_t kStepRoom = 6 * kPiece + 2 + kSlack;
// Each piece is one write to stdout, a pipe mostly, and the reader at its other end wakes for each: fewer,
// larger pieces save wake-ups, but every byte of the buffer is a fresh page to touch, and past this size
// the wake-ups saved no longer pay for the pages (bench/results/2027-01-03-comment-figures.md).
constexpr std::size_t kChunkSize = 256 * 1024;
// A piece goes to the sink once the text passes the last step's room, less at most three bytes of a
// character cut off to start the next piece.
static_assert(kChunkSize - kStepRoom - 3 >= kMinPrettyPiece);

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

// Checked builds (sanitizers, fuzzers) hold the text written whole to its SizeBound: the buffer gets a
// step's room beyond the bound, and before each step the writer checks that it has not passed the bound,
// so a bound that falls short ends the program with a message before anything lands past the buffer.
#ifdef WDMR_JSON_CHECK_SIZE_BOUND
constexpr bool kCheckBound = true;
#else
constexpr bool kCheckBound = false;
#endif
struct Unchecked {};

// Without Chunked the output was sized beforehand and needs no checks on the way. Each step takes the
// position and returns it rather than working on `out`: any byte it stores might be a store to `out`,
// and the compiler would load it again after every one.
template <bool Pretty, bool Chunked>
struct TextWriter {
  char* out;
  Chunks* chunks;
  /// Past this a step might not fit in the chunk: one load and a compare before each step.
  const char* step_limit = Chunked ? chunks->buffer + kChunkSize - kStepRoom : nullptr;
  /// Where the SizeBound ends, in checked builds.
  [[no_unique_address]] std::conditional_t<kCheckBound && !Chunked, const char*, Unchecked> bound_end{};

  void open(char c) {
    char* o = room(out);
    *o++ = c;
    out = o;
  }
  void close(char c, std::size_t depth) {
    char* o = room(out);
    if (Pretty) o = newline(o, depth);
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
  // Not a container with entries. Every value but the root follows a separator or a key, whose room
  // covers a number or a literal; at the root the buffer is still empty.
  void scalar(const JsonValue& v) {
    char* o = out;
    switch (v.kind()) {
      case JsonKind::null:
        o = literal(o, "null");
        break;
      case JsonKind::boolean:
        o = literal(o, v.as_bool() ? std::string_view("true") : std::string_view("false"));
        break;
      case JsonKind::unsigned_integer:
        o = detail::write_unsigned(o, v.as_unsigned());
        break;
      case JsonKind::signed_integer:
        o = detail::write_signed(o, v.as_signed());
        break;
      case JsonKind::floating:
        o = detail::write_double(o, v.as_double());
        break;
      case JsonKind::string:
        o = string(o, v);
        break;
      case JsonKind::array:
        o = literal(o, "[]");
        break;
      case JsonKind::object:
        o = literal(o, "{}");
        break;
    }
    out = o;
  }

  // Before each step of at most kStepRoom bytes.
  char* room(char* o) const {
    if (Chunked && o > step_limit) o = chunks->flush(o);
    if constexpr (kCheckBound && !Chunked) check_bound(o);
    return o;
  }
  void check_bound(const char* o) const {
    if (o > bound_end) {
      std::fprintf(stderr, "json writer: the text outgrew its SizeBound by %td bytes\n", o - bound_end);
      std::abort();
    }
  }
  // After a check of room; a deep line start checks again on its way.
  char* newline(char* o, std::size_t depth) const {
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

// Beyond the bound of a text written whole: a line start's fixed-size copy at the very end, and in
// checked builds the room of the step that would pass the bound.
constexpr std::size_t kWholeSlack = sizeof kLineStart + (kCheckBound ? kStepRoom : 0);

template <bool Pretty>
std::string write(const JsonValue& value) {
  SizeBound<Pretty> bound;
  walk(value, bound);
  std::string text;
  text.resize_and_overwrite(bound.total + kWholeSlack, [&](char* buffer, std::size_t) {
    TextWriter<Pretty, false> sink{buffer, nullptr};
    if constexpr (kCheckBound) sink.bound_end = buffer + bound.total;
    walk(value, sink);
    if constexpr (kCheckBound) sink.check_bound(sink.out);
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
  // Whatever a document that was read holds, the first piece goes out with all the memory the rest needs:
  // a run that fails after it can have printed nothing. Only a deeper tree built by code grows the stack.
  walk(value, text, kMaxOpenContainers);
  if (text.out != chunks->buffer) sink(std::string_view(chunks->buffer, static_cast<std::size_t>(text.out - chunks->buffer)));
}

}  // namespace json
