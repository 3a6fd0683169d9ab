#include "json/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "json/bytes.h"
#include "json/internal.h"
#include "json/member_order.h"
#include "json/number_rule.h"
#include "json/read_fault.h"
#include "json/scan.h"
#include "json/string_rule.h"

namespace json {

namespace {

using Access = JsonValueAccess;
using R = JsonRejectReason;
using detail::byte_at;
using detail::is_space;

constexpr std::size_t kFirstStackSlots = 4096;  ///< 64 KiB

inline const char* skip_space(const char* p, const char* end) {
  while (p != end && is_space(p)) ++p;
  return p;
}

// Moves p past white space; false when the text ends first. Compact text has none, and one
// comparison tells so: all four white space bytes are below '!'.
inline bool to_token(const char*& p, const char* end) {
  if (p == end) return false;
  if (byte_at(p) > ' ') return true;
  p = skip_space(p, end);
  return p != end;
}

}  // namespace

// One pass over the text without recursion: open containers are frames, and the entries of open
// containers wait on one stack of slots (an object's members as key and value side by side). A
// container that closes is copied into the document's arena at its final size, or, when it makes up
// most of the live stack, settled where it lies: a large array is then never held twice.
//
// The entry stack, one block of the arena, by slot:
//
//   | settled containers | entries of the outermost open container | ... | of the innermost one | free |
//   0                    base_ = frames_[0].start                          frames_[depth_ - 1].start  top_  capacity_
//
// A container settled in place keeps its slots as its items or members; the live entries below it move
// up past it, and base_ with them. The stack starts small and grows as entries come: when it is full,
// the live entries move to a larger block, and the old one is given back unless containers settled
// in it, which stay where they lie.
//
// Read as it arrives (run<true>), the text may end anywhere, and reading stops at the end of what has
// arrived: then it goes back to the last point from which it can go on alone (the mark) and waits
// there for more. The mark is set after every step that cannot be undone: an entry pushed, and the
// root made. Going back undoes only the opening of containers and the pushing of keys since: the
// top, and the depth, which the frames tell by where they opened. A number that reaches the end may go
// on, so it is read again; any other token is told whole by the byte that ends it.
class JsonReader {
 public:
  /// `text_size`: how long the text is, or is expected to be while it arrives; it sizes the memory.
  JsonReader(const char* begin, const char* end, std::size_t text_size, JsonDocument& doc, std::size_t stack_slots)
      : begin_(begin), end_(end), text_size_(text_size), doc_(doc), arena_(text_size) {
    new_stack(stack_slots);
    mark_ = {begin, stack_};
  }

  // Two states, each a loop:
  //   VALUE     at the start of a value (the outer loop). A scalar or an empty container makes v
  //             whole: COMPLETE. '[' and '{' open a container: VALUE again, for its first entry (in
  //             an object after the first key).
  //   COMPLETE  v is a whole value (the inner loop). At depth 0 it is the root, and only white space
  //             may follow. Otherwise it is the innermost container's next entry, and the byte after
  //             it decides: a comma leads to VALUE (in an object after the next key; break), the
  //             closing bracket closes the container into v: COMPLETE again (continue).
  // The position and the stack's top live in locals here: every slot stored on the stack could
  // otherwise be the member they are kept in, and they would be read back after each store.
  // kResumable: from the mark, and the text may end anywhere unless final_; every stop there is a
  // failure, after which resume() goes back to the mark.
  template <bool kResumable>
  bool run() {
    const char* const end = end_;
    const char* p = mark_.p;
    JsonSlot* top = stack_ + top_;
    JsonSlot* limit = stack_ + capacity_;
    bool object = depth_ != 0 && frames_[depth_ - 1].object;  ///< the innermost open container is an object
    JsonSlot v{};
    if (kResumable && root_made_) goto after_root;
    if (kResumable && p != begin_) goto after_entry;  // only the first value starts at the text's start
    for (;;) {  // VALUE
      if (!to_token(p, end)) return fail_eof(R::eof_value);
      // Strings and numbers before the switch: they are most values, and its jump comes dearer.
      if (*p == '"') {
        p = read_string(p + 1, end, v);
      } else if (detail::is_digit(p)) {
        p = detail::read_unsigned(p, end, v, fault_);
        if (kResumable && p == end && !final_) return fail_eof(R::eof_value);
      } else {
        switch (*p) {
          case '-':
            p = detail::read_number(p, end, v, fault_);
            if (kResumable && p == end && !final_) return fail_eof(R::eof_value);
            break;
          case 'n':
            v = {{}, Access::meta(JsonKind::null)};
            p = read_literal(p, "null");
            break;
          case 't':
            v = {{}, Access::meta(JsonKind::boolean)};
            v.payload.u = 1;
            p = read_literal(p, "true");
            break;
          case 'f':
            v = {{}, Access::meta(JsonKind::boolean)};
            p = read_literal(p, "false");
            break;
          case '[':
            if (depth_ == kMaxOpenContainers) return fail_at(R::recursion_limit, p);
            if (!to_token(++p, end)) return fail_eof(R::eof_list);
            if (*p == ']') {
              ++p;
              v = {{}, Access::meta(JsonKind::array)};
              break;
            }
            open<kResumable>(top, false, p);
            object = false;
            continue;
          case '{':
            if (depth_ == kMaxOpenContainers) return fail_at(R::recursion_limit, p);
            if (!to_token(++p, end)) return fail_eof(R::eof_object);
            if (*p == '}') {
              ++p;
              v = {{}, Access::meta(JsonKind::object)};
              break;
            }
            open<kResumable>(top, true, p);
            object = true;
            if (*p != '"') return fail_at(R::key_must_be_string, p);
            p = read_key(p + 1, end, top, limit, false);
            if (p == nullptr) return false;
            continue;
          case ']':  // in an array only a comma leads here: '[' takes an empty array itself
            return fail_at(depth_ != 0 && !object ? R::trailing_comma : R::expected_value, p);
          default:
            return fail_at(R::expected_value, p);
        }
      }
      if (p == nullptr) return false;
      for (;;) {  // COMPLETE
        if (depth_ == 0) {
          doc_.root_ = Access::value(v);
          doc_.arena_ = std::move(arena_);
          if constexpr (kResumable) {
            root_made_ = true;
            mark_.p = p;
          }
        after_root:
          p = skip_space(p, end);
          if (p != end) return fail_at(R::trailing_characters, p);
          if (kResumable && !final_) return fail_eof(R::eof_value);  // white space may go on
          return true;
        }
        push(top, limit, v, p);
        if constexpr (kResumable) mark_ = {p, top};
      after_entry:
        if (!to_token(p, end)) return fail_eof(object ? R::eof_object : R::eof_list);
        const char c = *p;
        if (c == ',') {
          ++p;
          if (!object) break;
          if (!to_token(p, end)) return fail_eof(R::eof_value);
          if (*p != '"') return fail_at(*p == '}' ? R::trailing_comma : R::key_must_be_string, p);
          p = read_key(p + 1, end, top, limit, true);
          if (p == nullptr) return false;
          break;
        }
        if (c == (object ? '}' : ']')) {
          ++p;
          top_ = static_cast<std::size_t>(top - stack_);
          v = close(frames_[depth_ - 1], p);
          top = stack_ + top_;
          if (--depth_ != 0) object = frames_[depth_ - 1].object;
          continue;
        }
        return fail_at(object ? R::expected_comma_or_brace : R::expected_comma_or_bracket, p);
      }
    }
  }

  JsonRejection rejection() const { return {fault_.reason, static_cast<std::size_t>(fault_.past - begin_)}; }

  /// More of the text has arrived: it now ends at `end`, and is expected to be `text_size` bytes long.
  /// `final`: it is whole.
  void arrived(const char* end, std::size_t text_size, bool final) {
    end_ = end;
    text_size_ = text_size;
    arena_.expect_text(text_size);
    final_ = final;
  }
  /// After a stop of run<true> before the end: back to the mark. Whether the stop came at the end of
  /// what has arrived, where more may let reading go on; otherwise the text is rejected, and only its
  /// reason and position wait for the final run.
  bool resume() {
    if (!root_made_) {
      top_ = static_cast<std::size_t>(mark_.top - stack_);
      while (depth_ != 0 && frames_[depth_ - 1].opened >= mark_.p) --depth_;
    }
    return fault_.past == end_;
  }
  /// The bytes read again from the mark when reading goes on.
  std::size_t unsettled() const { return static_cast<std::size_t>(end_ - mark_.p); }

 private:
  struct Frame {
    std::size_t start;  ///< where this container's entries begin on the stack
    bool object;
    const char* opened;  ///< its bracket, when read as it arrives
  };

  // Where run<true> goes on from: the text's start, just after an entry pushed (before its comma or
  // bracket), or after the root, where only white space may follow.
  struct Mark {
    const char* p;
    JsonSlot* top;
  };

  // What a failed step gives back: false to run(), and no position to go on from to a step that
  // returns one.
  struct Failed {
    operator bool() const { return false; }
    operator const char*() const { return nullptr; }
  };
  Failed fail(R reason, const char* past) {
    fault_ = {reason, past};
    return {};
  }
  /// Rejects at the byte *q: the position is just past it.
  Failed fail_at(R reason, const char* q) { return fail(reason, q + 1); }
  Failed fail_eof(R reason) { return fail(reason, end_); }

  const char* read_literal(const char* p, const char* word) {
    const std::size_t n = std::strlen(word);
    for (std::size_t i = 1; i < n; ++i) {
      if (p + i == end_) return fail_eof(R::eof_value);
      if (p[i] != word[i]) return fail_at(R::expected_ident, p + i);
    }
    return p + n;
  }

  // Just past a key's opening quote; puts the key on the stack and reads its colon. After a comma
  // the member before it is the object's, so no bound check comes before comparing their keys.
  // Inlined, as read_string is, or the stack top would have to leave its register.
  [[gnu::always_inline]] const char* read_key(const char* p, const char* end, JsonSlot*& top, JsonSlot*& limit,
                                              bool after_member) {
    JsonSlot key;
    p = read_string(p, end, key);
    if (p == nullptr) return nullptr;
    // Of equal keys only the last member is kept, so one that follows its twin replaces it at once:
    // an object of one key said a million times then takes the room of one member.
    if (after_member && detail::same_bytes(Access::slot_string(top[-2]), Access::slot_string(key))) top -= 2;
    push(top, limit, key, p);
    if (!to_token(p, end)) return fail_eof(R::eof_object);
    if (*p != ':') return fail_at(R::expected_colon, p);
    return p + 1;
  }

  // Just past the opening quote. Without escapes the string is a view of the text.
  [[gnu::always_inline]] const char* read_string(const char* p, const char* end, JsonSlot& v) {
    const char* q = detail::find_special_in_string(p, end);
    if (q != end && *q == '"') [[likely]] {
      v = Access::string_slot(p, static_cast<std::size_t>(q - p), true);
      return q + 1;
    }
    return read_escaped(p, q, v);
  }

  // The string from start has an escape, or a byte it cannot hold, or no end, at q. Out of line, as
  // read_number is: the loop keeps its registers for the common cases.
  [[gnu::noinline]] const char* read_escaped(const char* start, const char* q, JsonSlot& v) {
    std::size_t size = 0;
    q = detail::unescape_string(start, q, end_, scratch_, size, fault_);
    if (q == nullptr) return nullptr;
    const auto text_read = [&] { return static_cast<std::size_t>(q - begin_); };
    char* copy = static_cast<char*>(arena_.allocate(size, text_read));
    detail::copy_bytes(copy, scratch_.data(), size);
    v = Access::string_slot(copy, size, detail::is_plain({copy, size}));
    return q + 1;
  }

  // A container whose bracket is at p opens; its entries start at top.
  template <bool kResumable>
  void open(const JsonSlot* top, bool object, const char* p) {
    Frame& f = frames_[depth_++];
    f.start = static_cast<std::size_t>(top - stack_);
    f.object = object;
    if constexpr (kResumable) f.opened = p;
  }

  // p is where the text goes on after the slot.
  void push(JsonSlot*& top, JsonSlot*& limit, const JsonSlot& slot, const char* p) {
    if (top == limit) [[unlikely]] {
      top_ = static_cast<std::size_t>(top - stack_);
      new_stack(grown_capacity(p));
      top = stack_ + top_;
      limit = stack_ + capacity_;
    }
    // Word by word: a slot just made is often still on its way to memory in two words, and one load of
    // both would wait for them to get there.
    top->payload = slot.payload;
    top->meta = slot.meta;
    ++top;
  }

  // Twice the room, or up to eight times when that is all the rest of the text can need: then a long
  // array, the usual reason for a large stack, moves once while it is still small, and the old block
  // and the new one are never both large.
  std::size_t grown_capacity(const char* p) const {
    const auto read = static_cast<std::size_t>(p - begin_);
    const std::size_t rest = text_size_ > read ? text_size_ - read : 0;
    // An entry takes at least two bytes of text ("1," or half of a member), and a quarter more may be
    // needed for live entries moved above containers settled in place.
    const std::size_t enough = top_ - base_ + 1 + rest / 2 + rest / 8 + 16;
    return enough <= 8 * capacity_ ? std::max(enough, 2 * capacity_) : 2 * capacity_;
  }

  // Continues the stack in a fresh block. The old one is given back, unless containers settled in it:
  // they stay there.
  void new_stack(std::size_t capacity) {
    JsonSlot* const old = stack_;
    const bool settled = base_ != 0;
    auto* fresh = reinterpret_cast<JsonSlot*>(arena_.separate_block(capacity * sizeof(JsonSlot)));
    move_live_stack(fresh, 0);
    capacity_ = capacity;
    if (old != nullptr && !settled) arena_.release(reinterpret_cast<std::byte*>(old));
  }

  // Moves the live entries (those of open containers) to stack[at], where the live stack then begins.
  void move_live_stack(JsonSlot* stack, std::size_t at) {
    if (top_ != base_) std::memcpy(stack + at, stack_ + base_, (top_ - base_) * sizeof(JsonSlot));
    // In integers: a mark made before a container settled lies below the live stack, and is made
    // again before it counts.
    mark_.top = reinterpret_cast<JsonSlot*>(reinterpret_cast<std::uintptr_t>(stack + at) +
                                            (reinterpret_cast<std::uintptr_t>(mark_.top) -
                                             reinterpret_cast<std::uintptr_t>(stack_ + base_)));
    for (int i = 0; i < depth_; ++i) frames_[i].start = frames_[i].start - base_ + at;
    stack_ = stack;
    top_ = at + top_ - base_;
    base_ = at;
  }

  // The closing container's entries are the top of the stack; `past` is just past its bracket.
  JsonSlot close(const Frame& f, const char* past) {
    JsonSlot* first = stack_ + f.start;
    const std::size_t slots = top_ - f.start;
    const auto text_read = [this, past] { return static_cast<std::size_t>(past - begin_); };
    const std::size_t below = f.start - base_;  // live entries of the containers around it
    // Settled in place when that moves at most a quarter as many entries as it saves copying.
    const bool in_place = 4 * below <= slots && top_ + below <= capacity_;
    JsonSlot v;
    if (f.object) {
      auto* entries = reinterpret_cast<MemberSlot*>(first);
      const MemberOrder order = orders_.order(entries, slots / 2);
      const std::size_t n = order.kept;
      auto* members = in_place ? reinterpret_cast<JsonMember*>(first)
                               : static_cast<JsonMember*>(arena_.allocate(n * sizeof(JsonMember), text_read));
      if (order.positions == nullptr) {
        if (!in_place) place_members(members, entries, n);  // in place the slots are the members already
      } else if (!in_place) {
        for (std::size_t i = 0; i < n; ++i) {
          const MemberSlot& m = entries[order.positions[i]];
          Access::place_member(members + i, m.key, m.value);
        }
      } else {  // the order is taken out before the members are overwritten
        for (std::size_t i = 0; i < n; ++i) reordered_[i] = entries[order.positions[i]];
        place_members(members, reordered_, n);
      }
      v = {{}, Access::meta(JsonKind::object, n)};
      v.payload.o = members;
    } else {
      auto* items = reinterpret_cast<JsonValue*>(first);  // in place the slots are the items already
      if (!in_place) {
        items = static_cast<JsonValue*>(arena_.allocate(slots * sizeof(JsonValue), text_read));
        for (std::size_t i = 0; i < slots; ++i) Access::place(items + i, first[i]);
      }
      v = {{}, Access::meta(JsonKind::array, slots)};
      v.payload.a = items;
    }
    const std::size_t settled_end = top_;
    top_ = f.start;
    if (in_place) move_live_stack(stack_, settled_end);
    return v;
  }

  static void place_members(JsonMember* out, const MemberSlot* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Access::place_member(out + i, from[i].key, from[i].value);
  }

  const char* begin_;
  const char* end_;
  std::size_t text_size_;
  JsonDocument& doc_;
  ReadFault fault_;

  Frame frames_[kMaxOpenContainers];
  int depth_ = 0;
  JsonSlot* stack_ = nullptr;
  std::size_t base_ = 0;  ///< the live stack begins here; below it lie containers settled in place
  std::size_t top_ = 0;
  std::size_t capacity_ = 0;
  std::string scratch_;  ///< room for a string unescaped; only its size grows

  KnownOrders orders_;
  MemberSlot reordered_[KnownOrders::kMaxMembers];  ///< a reordered object on its way back to where it lies

  JsonArena arena_;  ///< the document's once it is read
  Mark mark_{};
  bool root_made_ = false;
  bool final_ = true;  ///< the text ends at end_
};

namespace detail {

std::expected<JsonDocument, JsonRejection> read_json(std::string_view text, std::size_t stack_slots) {
  JsonDocument doc;
  JsonReader reader(text.data(), text.data() + text.size(), text.size(), doc, stack_slots);
  if (!reader.run<false>()) return std::unexpected(reader.rejection());
  return doc;
}

}  // namespace detail

std::expected<JsonDocument, JsonRejection> read_json(std::string_view text) {
  // The stack grows as entries come: most texts are a few thousand entries deep at most, and reserving
  // room for every entry the text could hold (one in two bytes) would cost memory that counts against
  // the system's limit even untouched.
  return detail::read_json(text, kFirstStackSlots);
}

struct JsonStreamReader::State {
  State(const char* text, std::size_t text_size)
      : reader(text, text, text_size, doc, kFirstStackSlots), begin(text) {}
  JsonDocument doc;
  JsonReader reader;
  const char* begin;
  std::size_t read_again_at = 0;  ///< the length from which reading goes on
  bool rejected = false;
};

JsonStreamReader::JsonStreamReader(std::optional<std::size_t> length) : length_(length) {}
JsonStreamReader::JsonStreamReader(JsonStreamReader&&) noexcept = default;
JsonStreamReader& JsonStreamReader::operator=(JsonStreamReader&&) noexcept = default;
JsonStreamReader::~JsonStreamReader() = default;

void JsonStreamReader::read_on(std::string_view arrived) {
  if (arrived.empty()) return;
  if (!state_) {
    state_ = std::make_unique<State>(arrived.data(), length_.value_or(arrived.size()));
  }
  State& s = *state_;
  // A token longer than what arrives at a time is read again only once what has arrived since is at
  // least as long as what is read again: so no byte is read more than twice over.
  if (s.rejected || arrived.size() < s.read_again_at) return;
  s.reader.arrived(arrived.data() + arrived.size(), length_.value_or(arrived.size()), false);
  (void)s.reader.run<true>();  // never whole before the text is
  s.rejected = !s.reader.resume();
  s.read_again_at = arrived.size() + std::max<std::size_t>(1, s.reader.unsettled());
}

std::expected<JsonDocument, JsonRejection> JsonStreamReader::finish(std::string_view text) {
  if (!state_ || state_->begin != text.data()) return read_json(text);
  State& s = *state_;
  s.reader.arrived(text.data() + text.size(), text.size(), true);
  if (!s.reader.run<true>()) return std::unexpected(s.reader.rejection());
  return std::move(s.doc);
}

}  // namespace json
