/*
 * Scores two texts by pairing equal characters that lie close enough together, then averaging
 * three ratios: the matched share of each text, and the share of matches that are in order.
 */
#include "args/jaro.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace args {
namespace {

std::u32string code_points(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const platform::Utf8Char next = platform::decode_next(text);
    out.push_back(next.code_point);
    text.remove_prefix(next.length);
  }
  return out;
}

}  // namespace

double jaro_similarity(std::string_view a_text, std::string_view b_text) {
  const std::u32string a = code_points(a_text);
  const std::u32string b = code_points(b_text);
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;

  // Lengths 7 and 6 give 7 / 2 - 1 = 2 places either way. The test for zero keeps the unsigned
  // value from wrapping when both texts have one character.
  std::size_t window = std::max(a.size(), b.size()) / 2;
  window = window > 0 ? window - 1 : 0;
  std::vector<bool> a_matched(a.size()), b_matched(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t low = i > window ? i - window : 0;
    const std::size_t high = std::min(b.size(), i + window + 1);
    for (std::size_t j = low; j < high; ++j) {
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  // Also keeps the division by m below from dividing by zero.
  if (matches == 0) return 0.0;

  // Matched characters taken in order from each side; every pair that differs is half a transposition.
  std::size_t out_of_order = 0;
  // Both sides hold equally many marks, so j stays in range. MARTHA and MARHTA match in all 6, two
  // pairs differ, giving one transposition: (1 + 1 + 5/6) / 3 = 0.944.
  for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++out_of_order;
    ++j;
  }
  const std::size_t transpositions = out_of_order / 2;

  const double m = static_cast<double>(matches);
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
          static_cast<double>(matches - transpositions) / m) /
         3.0;
}

}  // namespace args
