/*
 * Reads a reply's status line and header fields from a ByteReader. read_reply_head takes one line
 * at a time from read_line, hands the first to parse_status_line and stores the others as fields
 * until an empty line. Both limits are enforced while reading, so a peer that never stops sending
 * can't grow the head without bound. What follows the empty line stays in the reader, ready for
 * the body to be read from the same object.
 */
#include "http/reply_head.h"

#include <algorithm>

#include "http/syntax.h"

namespace http {

namespace {

// Wider than the blanks that trim_blanks removes: CR, LF, vertical tab and form feed count too.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Returns a view into the same characters; text made only of spaces becomes empty.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The text goes in the third slot, the same one that holds the system error's description in
// read_line, and the second stays empty.
HttpError io_failure(std::string cause) { return HttpError{ErrorKind::io, std::nullopt, std::move(cause), std::nullopt}; }

HttpError bad_status(std::string message) {
  return HttpError{ErrorKind::bad_status, std::move(message), std::nullopt, std::nullopt};
}

// Shows the bytes as decimal numbers, so "HT" becomes "[72, 84]". The cast to unsigned char keeps
// bytes from 0x80 up from printing as negative where char is signed.
std::string byte_list(std::string_view bytes) {
  std::string text = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return text + "]";
}

// One head line without its line ending. `context` names the line in socket failures.
std::expected<std::string, HttpError> read_line(ByteReader& reader, std::string_view context) {
  std::string line;
  // Each round either refills an empty buffer or moves bytes from it into `line`, so a line may
  // span any number of reads.
  for (;;) {
    std::string_view held = reader.buffered();
    if (held.empty()) {
      auto got = reader.fill();
      if (!got) {
        // The inner error is rendered to text and becomes the cause of an outer one, which is why
        // the final message carries "Network Error: " twice. The tests expect exactly that.
        HttpError inner{ErrorKind::io, "Error encountered in " + std::string(context), got.error().describe(), std::nullopt};
        return std::unexpected(io_failure(inner.text()));
      }
      if (*got == 0) {
        // Ending between lines and ending inside one are told apart; only the second has bytes
        // worth listing.
        if (line.empty()) return std::unexpected(io_failure("Unexpected EOF"));
        return std::unexpected(io_failure("Header field didn't end with \\n: " + byte_list(line)));
      }
      continue;
    }
    // Takes at most one byte more than the limit still allows, enough to detect an overrun without
    // collecting the excess. The subtraction can't wrap, because a line longer than kMaxHeadLine
    // has already returned below.
    std::string_view window = held.substr(0, kMaxHeadLine + 1 - line.size());
    std::size_t feed = window.find('\n');
    line.append(window.substr(0, feed));
    // Consumed only after the append, since `window` looks into the reader's buffer. Bytes after
    // the line feed stay there for the next line.
    reader.consume(feed == std::string_view::npos ? window.size() : feed + 1);
    // The feed is counted though it is not stored: 102399 characters and a feed make 102400 and
    // pass, one character more fails.
    std::size_t taken = line.size() + (feed == std::string_view::npos ? 0 : 1);
    if (taken > kMaxHeadLine)
      return std::unexpected(io_failure("header field longer than " + std::to_string(kMaxHeadLine) + " bytes"));
    if (feed != std::string_view::npos) {
      // Removes a single CR, and only after the limit check, so the CR has been counted as well.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::expected<void, HttpError> parse_status_line(std::string_view line, ReplyHead& head) {
  // Runs before the other checks, so a non-ASCII byte anywhere, even in the reason phrase, decides
  // the error.
  if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return std::unexpected(bad_status("Status line not ASCII"));
  std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return std::unexpected(bad_status("Wrong number of tokens in status line"));
  std::string_view version = line.substr(0, first);
  std::string_view rest = line.substr(first + 1);
  // Without a second space the code is the whole rest, so "HTTP/1.1 200" is accepted. Two spaces
  // after the version leave the code empty, which fails the length check below.
  std::string_view code = rest.substr(0, rest.find(' '));
  if (!version.starts_with("HTTP/")) return std::unexpected(bad_status("HTTP version did not start with HTTP/"));
  // The exact length also makes the indexing of characters 5 and 7 on the next line valid.
  if (version.size() != 8) return std::unexpected(bad_status("HTTP version was wrong length"));
  if (!is_digit(version[5]) || !is_digit(version[7])) return std::unexpected(bad_status("HTTP version did not match format"));
  if (code.size() != 3) return std::unexpected(bad_status("Status code was wrong length"));
  // Read like an unsigned decimal that may carry a leading '+'.
  std::string_view digits = code.front() == '+' ? code.substr(1) : code;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit))
    return std::unexpected(bad_status("unable to parse status as u16 (" + std::string(code) + ")"));
  std::uint16_t status = 0;
  // At most three digits get here, so the value can't pass 999 and fits 16 bits; "+99" gives 99.
  for (char c : digits) status = static_cast<std::uint16_t>(status * 10 + (c - '0'));
  // `head` is written only after the last check, so a failed parse leaves it untouched.
  head.version = std::string(version);
  head.status = status;
  return {};
}

}  // namespace

// The result points into this object's `fields`; it must not be used after the head is gone or its
// fields change.
std::optional<std::string_view> ReplyHead::field(std::string_view name) const {
  for (const auto& [key, value] : fields)
    if (equal_ignoring_case(key, name)) return trim(value);
  return std::nullopt;
}

std::expected<ReplyHead, HttpError> read_reply_head(ByteReader& reader) {
  ReplyHead head;
  auto status_line = read_line(reader, "the status line");
  if (!status_line) return std::unexpected(std::move(status_line.error()));
  if (auto parsed = parse_status_line(*status_line, head); !parsed) return std::unexpected(std::move(parsed.error()));
  // With 100 fields stored the loop must still run, to meet the empty line or skip lines that are
  // no field. A 101st field is stored, ends the loop and trips the check after it.
  while (head.fields.size() <= kMaxHeaderFields) {
    auto line = read_line(reader, "a header");
    if (!line) return std::unexpected(std::move(line.error()));
    if (line->empty()) break;
    // A line that is not "token:value" is no field: skipped, not counted.
    std::size_t colon = line->find(':');
    // The missing colon is tested first because the token check needs a position. An empty name,
    // or one with a space before the colon, is not a token either.
    if (colon == std::string::npos || !is_token(std::string_view(*line).substr(0, colon))) continue;
    head.fields.emplace_back(line->substr(0, colon), line->substr(colon + 1));
  }
  if (head.fields.size() > kMaxHeaderFields)
    return std::unexpected(HttpError{ErrorKind::bad_header,
                                     "more than " + std::to_string(kMaxHeaderFields) + " header fields in response",
                                     std::nullopt, std::nullopt});
  return head;
}

}  // namespace http

