// Any bytes into both JSON engines, the fast one and the plain reference: they must reject a text for
// the same reason at the same position, or read the same document (from the usual entry stack and from
// one slot), find the same members, and write it to the same compact and indented bytes. And what the
// fast writers write must read back as the same document. Read as it arrives, in pieces (cut at every
// byte for a short text, at random points for any), the text must give what it gave read whole.
//
// Doubles are the one exception to "the same" on the way back: the writer gives the shortest digits that
// a correctly rounded reading maps back to the same bits, but the reader's fixed procedure is not
// correctly rounded (a significand above 2^53 is rounded before it is scaled), so it may land one step
// away. What must hold instead: the writer's digits read correctly rounded give the bits back, and the
// kind survives.

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/number_text.h"
#include "json/reader.h"
#include "json/reference/compare_engines.h"
#include "json/reference/split_reading.h"
#include "json/writer.h"

namespace {

bool shortest_digits_round_trip(double x) {
  char text[json::detail::kMaxLength];
  char* end = json::detail::write_double(text, x);
  double back = 0;
  if (std::from_chars(text, end, back).ec != std::errc()) return false;
  return std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(x);
}

// Depth is bounded by the reader's nesting budget, so recursion is safe here.
bool same(const json::JsonValue& a, const json::JsonValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case json::JsonKind::floating:
      return a == b || shortest_digits_round_trip(a.as_double());
    case json::JsonKind::array:
      if (a.items().size() != b.items().size()) return false;
      for (std::size_t i = 0; i < a.items().size(); ++i) {
        if (!same(a.items()[i], b.items()[i])) return false;
      }
      return true;
    case json::JsonKind::object:
      if (a.members().size() != b.members().size()) return false;
      for (std::size_t i = 0; i < a.members().size(); ++i) {
        if (a.members()[i].key() != b.members()[i].key() || !same(a.members()[i].value(), b.members()[i].value()))
          return false;
      }
      return true;
    default:
      return a == b;
  }
}

void round_trip(const json::JsonValue& value, const std::string& text, const char* form) {
  auto again = json::read_json(text);
  if (!again) {
    std::fprintf(stderr, "%s form rejected: %s\n%s\n", form, json::rejection_text(again.error(), text).c_str(), text.c_str());
    std::abort();
  }
  if (!same(value, again->root())) {
    std::fprintf(stderr, "%s form reads back different:\n%s\n", form, text.c_str());
    std::abort();
  }
}

// Deterministic for an input, as the fuzzer needs.
class SplitPoints {
 public:
  explicit SplitPoints(std::string_view text) {
    for (unsigned char c : text) state_ = (state_ ^ c) * 0x100000001b3;  // FNV-1a
  }
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  /// Ascending cuts inside a text of `size` bytes, the pieces up to 2^k bytes for a k of its own.
  std::vector<std::size_t> cuts(std::size_t size) {
    const std::uint64_t largest = std::uint64_t{1} << (next() % 13);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1 + next() % largest; at < size; at += 1 + next() % largest) cuts.push_back(at);
    return cuts;
  }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325;
};

void check_split(std::string_view text, const json::reference::FastReading& whole, std::span<const std::size_t> cuts,
                 char not_arrived, bool length_known) {
  std::string buffer;
  const std::string difference =
      json::reference::split_difference(text, whole, json::reference::read_in_pieces(buffer, text, cuts, not_arrived, length_known));
  if (difference.empty()) return;
  std::fprintf(stderr, "read in %zu pieces (length %s): %s\n", cuts.size() + 1, length_known ? "known" : "unknown",
               difference.c_str());
  std::abort();
}

void check_splits(std::string_view text, const json::reference::FastReading& whole) {
  constexpr std::size_t kEveryCutUpTo = 64;
  if (text.size() <= kEveryCutUpTo) {
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
      const std::size_t cuts[] = {cut};
      check_split(text, whole, cuts, cut % 2 ? '1' : '"', true);
    }
  }
  SplitPoints points(text);
  for (int i = 0; i < 3; ++i) {
    const auto cuts = points.cuts(text.size());
    check_split(text, whole, cuts, "1\"e "[i], i != 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string difference = json::reference::engine_difference(text);
  if (!difference.empty()) {
    std::fprintf(stderr, "the engines differ: %s\n", difference.c_str());
    std::abort();
  }
  // The engines agree, and both writers were held to the reference's bytes: one way back is enough.
  const auto doc = json::read_json(text);
  check_splits(text, doc);
  if (doc) {
    round_trip(doc->root(), json::write_json(doc->root()), "compact");
    round_trip(doc->root(), json::write_json_pretty(doc->root()), "indented");
  }
  return 0;
}
