/*
 * Builds, searches, copies, compares and frees trees of JSON values. The factories pack kind,
 * length and flags into one word beside the payload, and the owned bit in it decides whether
 * destruction frees storage. Container buffers are raw memory filled by placement new, so they
 * must be released with the matching operator delete, which runs no destructors. Copying,
 * comparing and freeing keep their pending nodes in a vector instead of recursing.
 */
#include "json/value.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "json/internal.h"
#include "json/member_sort.h"
#include "json/scan.h"

namespace json {

namespace {

// Initialised at compile time, so other static initialisers can already refer to it. It owns
// nothing, and its destructor has nothing to free.
constinit const JsonValue kNull{};

}  // namespace

const JsonValue& JsonValue::null_value() noexcept { return kNull; }

JsonValue JsonValue::boolean(bool value) noexcept {
  Payload p;
  p.u = value ? 1 : 0;
  return {p, JsonValueAccess::meta(JsonKind::boolean)};
}

JsonValue JsonValue::unsigned_integer(std::uint64_t value) noexcept {
  Payload p;
  p.u = value;
  return {p, JsonValueAccess::meta(JsonKind::unsigned_integer)};
}

JsonValue JsonValue::signed_integer(std::int64_t value) noexcept {
  // Keeps one representation per whole number: 5 built here equals 5 built as unsigned, although
  // comparison demands the same kind.
  if (value >= 0) return unsigned_integer(static_cast<std::uint64_t>(value));
  Payload p;
  p.i = value;
  return {p, JsonValueAccess::meta(JsonKind::signed_integer)};
}

JsonValue JsonValue::floating(double value) noexcept {
  Payload p;
  p.d = value;
  return {p, JsonValueAccess::meta(JsonKind::floating)};
}

JsonValue JsonValue::string(std::string_view utf8) {
  Payload p;
  // The text is scanned once here and the result kept in the plain bit, which spares the writers a
  // scan each time.
  const std::uint64_t meta = JsonValueAccess::meta(JsonKind::string, utf8.size()) | (detail::is_plain(utf8) ? kPlainBit : 0);
  if (utf8.empty()) {
    // Without the owned bit, release() does not try to delete the literal.
    p.s = "";
    return {p, meta};
  }
  // No terminator is stored; the length lives in the meta word.
  char* copy = new char[utf8.size()];
  std::memcpy(copy, utf8.data(), utf8.size());
  p.s = copy;
  return {p, meta | kOwnedBit};
}

JsonValue JsonValue::array(std::vector<JsonValue> items) {
  Payload p;
  const std::uint64_t meta = JsonValueAccess::meta(JsonKind::array, items.size());
  if (items.empty()) {
    p.a = nullptr;
    return {p, meta};
  }
  auto* buffer = static_cast<JsonValue*>(::operator new(items.size() * sizeof(JsonValue)));
  // Each move leaves a null behind, so the vector's own destruction frees none of the storage that
  // now belongs to the buffer.
  for (std::size_t i = 0; i < items.size(); ++i) new (buffer + i) JsonValue(std::move(items[i]));
  p.a = buffer;
  return {p, meta | kOwnedBit};
}

JsonValue JsonValue::object(std::vector<JsonMember> members) {
  // Sorting here is what makes the binary search in member() and the index-by-index comparison
  // valid. Keys b, a, b leave two members, a and b, and the leftover tail is erased.
  const std::size_t kept =
      sort_unique_members(members.data(), members.size(), [](const JsonMember& m) { return m.key(); });
  members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
  Payload p;
  const std::uint64_t meta = JsonValueAccess::meta(JsonKind::object, members.size());
  if (members.empty()) {
    p.o = nullptr;
    return {p, meta};
  }
  auto* buffer = static_cast<JsonMember*>(::operator new(members.size() * sizeof(JsonMember)));
  for (std::size_t i = 0; i < members.size(); ++i) new (buffer + i) JsonMember(std::move(members[i]));
  p.o = buffer;
  return {p, meta | kOwnedBit};
}

const JsonValue& JsonValue::member(std::string_view key) const noexcept {
  // For anything but an object this span is empty, so the loop is skipped and the shared null is
  // returned.
  std::span<const JsonMember> all = members();
  std::size_t lo = 0;
  std::size_t hi = all.size();
  while (lo < hi) {
    // The key, if present, lies in [lo, hi). Among keys a, c, e, a search for e tries index 1,
    // moves lo to 2 and finds it there.
    std::size_t mid = lo + (hi - lo) / 2;
    int order = all[mid].key().compare(key);
    if (order == 0) return all[mid].value();
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return kNull;
}

// Containers are freed from a work list rather than by recursion: a value built by code may
// nest deeper than any stack. Children are not destroyed one by one; their storage is handed
// to the list or freed here, then the buffer goes.
void JsonValue::release() noexcept {
  struct Pending {
    void* buffer;
    std::size_t size;
    bool object;
  };
  auto free_or_defer = [](const JsonValue& v, std::vector<Pending>& later) {
    // Borrowed storage belongs to the document it was read into and must not be freed here.
    if (!(v.meta_ & kOwnedBit)) return;
    switch (v.kind()) {
      case JsonKind::string:
        delete[] v.payload_.s;
        break;
      case JsonKind::array:
        // The buffer's address and size are copied into the list because v itself may sit in a
        // parent buffer that is freed before this entry's turn.
        later.push_back({v.payload_.a, v.size(), false});
        break;
      case JsonKind::object:
        later.push_back({v.payload_.o, v.size(), true});
        break;
      default:
        break;
    }
  };
  std::vector<Pending> later;
  free_or_defer(*this, later);
  while (!later.empty()) {
    Pending job = later.back();
    later.pop_back();
    if (job.object) {
      auto* members = static_cast<JsonMember*>(job.buffer);
      for (std::size_t i = 0; i < job.size; ++i) {
        // A key is a string, so it is freed on the spot and adds nothing to the list.
        free_or_defer(members[i].key_, later);
        free_or_defer(members[i].value_, later);
      }
    } else {
      auto* items = static_cast<JsonValue*>(job.buffer);
      for (std::size_t i = 0; i < job.size; ++i) free_or_defer(items[i], later);
    }
    ::operator delete(job.buffer);
  }
  // Back to null with no owned bit, so the destructor will not release the same storage again.
  meta_ = 0;
}

// Deep copy with a work list, for the same reason as release().
JsonValue::JsonValue(const JsonValue& other) {
  struct Pending {
    const JsonValue* from;
    JsonValue* to;
  };
  std::vector<Pending> later;
  // Copies one node into a null value; a non-empty container gets fresh storage of null
  // elements that are filled when its turn comes.
  auto copy_node = [&later](const JsonValue& from, JsonValue& to) {
    const std::size_t n = from.size();
    switch (from.kind()) {
      case JsonKind::string:
        // Even a borrowed string gets fresh storage, so the copy can outlive the document.
        to = string(from.as_string());
        return;
      case JsonKind::array:
        if (n == 0) break;
        to.payload_.a = static_cast<JsonValue*>(::operator new(n * sizeof(JsonValue)));
        // The elements must be live null values before the list reaches them, since a string is
        // later move-assigned into its slot. The buffer never moves, so pointers to its elements
        // stay valid in the list.
        for (std::size_t i = 0; i < n; ++i) new (to.payload_.a + i) JsonValue();
        // Kind and length carry over, while the owned bit is set even if the source only borrowed.
        to.meta_ = from.meta_ | kOwnedBit;
        later.push_back({&from, &to});
        return;
      case JsonKind::object:
        if (n == 0) break;
        to.payload_.o = static_cast<JsonMember*>(::operator new(n * sizeof(JsonMember)));
        for (std::size_t i = 0; i < n; ++i) {
          // Keys are copied at once and keep their sorted order; the values wait as nulls. The
          // extra 0 selects the private constructor that takes a ready key value.
          new (to.payload_.o + i) JsonMember(string(from.payload_.o[i].key()), JsonValue(), 0);
        }
        to.meta_ = from.meta_ | kOwnedBit;
        later.push_back({&from, &to});
        return;
      default:
        break;
    }
    // Scalars and empty containers have no storage to duplicate, so the payload is copied as it is
    // and the owned bit cleared.
    to.payload_ = from.payload_;
    to.meta_ = from.meta_ & ~kOwnedBit;
  };
  copy_node(other, *this);
  while (!later.empty()) {
    Pending job = later.back();
    later.pop_back();
    const std::size_t n = job.from->size();
    if (job.from->is_array()) {
      for (std::size_t i = 0; i < n; ++i) copy_node(job.from->payload_.a[i], job.to->payload_.a[i]);
    } else {
      for (std::size_t i = 0; i < n; ++i) copy_node(job.from->payload_.o[i].value_, job.to->payload_.o[i].value_);
    }
  }
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  // The full copy is made before the old content goes, so a failed allocation leaves this value
  // unchanged and other may be a part of it.
  if (this != &other) *this = JsonValue(other);
  return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this != &other) {
    // The content is taken out of other first, then swapped in, and the old tree dies with the
    // local. That order keeps v = std::move(child) sound when the child lies inside v.
    JsonValue taken(std::move(other));
    std::swap(payload_, taken.payload_);
    std::swap(meta_, taken.meta_);
  }
  return *this;
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  // Holds pairs of addresses still to be compared, so nothing is copied. The order they are taken
  // in does not affect the result.
  std::vector<std::pair<const JsonValue*, const JsonValue*>> later{{&a, &b}};
  while (!later.empty()) {
    auto [x, y] = later.back();
    later.pop_back();
    if (x->kind() != y->kind()) return false;
    switch (x->kind()) {
      case JsonKind::null:
        break;
      case JsonKind::boolean:
        if (x->as_bool() != y->as_bool()) return false;
        break;
      case JsonKind::unsigned_integer:
        if (x->as_unsigned() != y->as_unsigned()) return false;
        break;
      case JsonKind::signed_integer:
        if (x->as_signed() != y->as_signed()) return false;
        break;
      case JsonKind::floating:
        // Comparing bits makes a NaN equal to one with the same bits, so a value always equals its
        // own copy.
        if (std::bit_cast<std::uint64_t>(x->as_double()) != std::bit_cast<std::uint64_t>(y->as_double()))
          return false;
        break;
      case JsonKind::string:
        if (x->as_string() != y->as_string()) return false;
        break;
      case JsonKind::array: {
        auto xs = x->items();
        auto ys = y->items();
        if (xs.size() != ys.size()) return false;
        for (std::size_t i = 0; i < xs.size(); ++i) later.emplace_back(&xs[i], &ys[i]);
        break;
      }
      case JsonKind::object: {
        auto xs = x->members();
        auto ys = y->members();
        if (xs.size() != ys.size()) return false;
        // Keys are sorted and unique on both sides, so equal objects match index by index,
        // whatever order their members were given in.
        for (std::size_t i = 0; i < xs.size(); ++i) {
          if (xs[i].key() != ys[i].key()) return false;
          later.emplace_back(&xs[i].value(), &ys[i].value());
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace json
