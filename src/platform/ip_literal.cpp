/*
 * Converts address text to numbers and IPv6 numbers back to text, without name lookup. Both
 * parsers demand that the whole text be one address and return nullopt otherwise. The IPv6 parser
 * hands a dotted ending to the IPv4 one after a stricter check for leading zeros, and ipv6_text
 * writes the shortened lowercase form.
 */
#include "platform/socket.h"

#include <utility>

// IP address literals need no socket: the URL reader, and its fuzzer, use them alone.

namespace platform {

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
  std::uint32_t value = 0;
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    std::size_t start = i;
    std::uint32_t part = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) part = part * 10 + (text[i++] - '0');
    // At most three digits are read, so a part is at most 999 here; a fourth digit fails the dot
    // or end check instead.
    if (i == start || part > 255) return std::nullopt;
    value = value << 8 | part;
    ++parts;
    if (parts < 4) {
      if (i >= text.size() || text[i] != '.') return std::nullopt;
      ++i;
    }
  }
  if (i != text.size()) return std::nullopt;
  return Ipv4Address{value};
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A dotted quad that ends an IPv6 literal, into its last two groups. Browsers refuse a leading zero
// there, which a plain IPv4 literal may have.
bool read_embedded_ipv4(std::string_view text, std::uint16_t* groups) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_part = i == 0 || text[i - 1] == '.';
    if (starts_part && text[i] == '0' && i + 1 < text.size() && text[i + 1] != '.') return false;
  }
  const std::optional<Ipv4Address> address = parse_ipv4(text);
  if (!address) return false;
  groups[0] = static_cast<std::uint16_t>(address->value >> 16);
  groups[1] = static_cast<std::uint16_t>(address->value);
  return true;
}

}  // namespace

std::optional<Ipv6Address> parse_ipv6(std::string_view text) {
  std::uint16_t groups[8] = {};
  int filled = 0;
  int compress = -1;  // the group after "::"; what follows it moves to the end
  std::size_t i = 0;
  if (text.starts_with(':')) {
    if (!text.starts_with("::")) return std::nullopt;
    i = 2;
    // The `::` itself uses up one zero group, so filled and compress both become 1.
    compress = ++filled;
  }
  while (i < text.size()) {
    if (filled == 8) return std::nullopt;
    // The group before has consumed its own colon, so a colon here is the second of a `::`,
    // allowed once.
    if (text[i] == ':') {
      if (compress >= 0) return std::nullopt;
      ++i;
      compress = ++filled;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    for (; length < 4 && i < text.size() && hex_value(text[i]) >= 0; ++i, ++length)
      value = value * 16 + static_cast<std::uint32_t>(hex_value(text[i]));
    if (i < text.size() && text[i] == '.') {
      // The digits just read were the quad's first part, so the text is taken again from their
      // start. The quad needs two free groups and must reach the end of the text.
      if (length == 0 || filled > 6 || !read_embedded_ipv4(text.substr(i - length), groups + filled))
        return std::nullopt;
      filled += 2;
      break;
    }
    if (i < text.size()) {
      // Refuses a single trailing colon as in `1:`, while in `1::` a second colon still follows.
      if (text[i] != ':' || ++i == text.size()) return std::nullopt;
    }
    groups[filled++] = static_cast<std::uint16_t>(value);
  }
  if (compress >= 0) {
    // Swaps the groups after the `::` to the end, last one first, leaving zeros between. For
    // `1::2`, compress is 2 and filled is 3, so one move swaps group 2 with group 7.
    for (int to = 7, moves = filled - compress; to != 0 && moves > 0; --to, --moves)
      std::swap(groups[to], groups[compress + moves - 1]);
  } else if (filled != 8) {
    return std::nullopt;
  }
  Ipv6Address address;
  for (int k = 0; k < 8; ++k) {
    address.bytes[2 * k] = static_cast<std::uint8_t>(groups[k] >> 8);
    address.bytes[2 * k + 1] = static_cast<std::uint8_t>(groups[k]);
  }
  return address;
}

std::string ipv6_text(const Ipv6Address& address) {
  std::uint16_t groups[8];
  for (int k = 0; k < 8; ++k) groups[k] = static_cast<std::uint16_t>(address.bytes[2 * k] << 8 | address.bytes[2 * k + 1]);
  int best = -1;
  int best_length = 1;  // a single zero group is written out
  for (int k = 0; k < 8;) {
    int end = k;
    while (end < 8 && groups[end] == 0) ++end;
    // The strict comparison keeps the first of two equally long zero runs.
    if (end - k > best_length) {
      best = k;
      best_length = end - k;
    }
    k = end == k ? k + 1 : end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int k = 0; k < 8; ++k) {
    if (k == best) {
      // The group before has already written one colon, so one more completes the `::`; at the
      // start both are needed.
      text += k == 0 ? "::" : ":";
      // Stops on the run's last group, because the loop adds one more.
      k += best_length - 1;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = groups[k] >> shift & 15;
      // Drops leading zeros but keeps the last digit: 0db8 becomes `db8` and 0000 becomes `0`.
      if (leading && digit == 0 && shift > 0) continue;
      leading = false;
      text += kHex[digit];
    }
    if (k < 7) text += ':';
  }
  return text;
}

}  // namespace platform
