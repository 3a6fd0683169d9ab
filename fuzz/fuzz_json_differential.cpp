// Any bytes into both JSON engines, the fast one and the plain reference: they must reject a text for
// the same reason at the same position, or read the same document (from the usual entry stack and from
// one slot), find the same members, and write it to the same compact and indented bytes. And what the
// fast writers write must read back as the same document.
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
#include <string>
#include <string_view>

#include "json/number_text.h"
#include "json/reader.h"
#include "json/reference/compare_engines.h"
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
  if (doc) {
    round_trip(doc->root(), json::write_json(doc->root()), "compact");
    round_trip(doc->root(), json::write_json_pretty(doc->root()), "indented");
  }
  return 0;
}
