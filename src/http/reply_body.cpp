#include "http/reply_body.h"

#include <algorithm>
#include <optional>

#include "http/syntax.h"
#include "platform/utf8.h"

namespace http {

namespace {

constexpr std::size_t kReadLimit = kMaxBody + 1;  // one byte past the limit tells "too big" from "just fits"

BodyError chunk_error() { return BodyError{"Error while decoding chunks"}; }
BodyError os_failure(const platform::OsError& error) { return BodyError{error.describe()}; }
BodyError out_of_memory() { return BodyError{"out of memory"}; }

// An unsigned decimal with an optional leading '+', as the whole text; nullopt otherwise or on overflow.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The body as it is read, and who is told of its bytes.
struct Receiving {
  BodyWatcher* watcher;
  std::optional<std::uint64_t> length;
};

// Reads into body[filled, want), the body growing a step at a time as the bytes arrive, so that a peer
// that promises much and sends little costs little; stops early only at the end of the stream. The body
// ends up as long as what was read.
std::expected<std::size_t, BodyError> read_into(ByteReader& reader, platform::LargeString& body, std::size_t filled,
                                                std::size_t want, const Receiving& receiving) {
  while (filled < want) {
    if (filled == body.size() && !body.resize(std::min(want, filled + platform::kLargeBlock)))
      return std::unexpected(out_of_memory());
    auto got = reader.read(std::span<char>(body.data() + filled, body.size() - filled));
    if (!got) return std::unexpected(os_failure(got.error()));
    if (*got == 0) break;
    filled += *got;
    if (receiving.watcher) receiving.watcher->arrived({body.data(), filled}, receiving.length);
  }
  (void)body.resize(filled);  // shrinks: cannot fail
  return filled;
}

std::expected<platform::LargeString, BodyError> read_length(ByteReader& reader, std::uint64_t length,
                                                            BodyWatcher* watcher) {
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kReadLimit));
  auto body = platform::LargeString::with_limit(want);
  if (!body) return std::unexpected(out_of_memory());
  // Announced, so nearly always written whole: huge pages pay.
  body->expect_full();
  auto filled = read_into(reader, *body, 0, want, {watcher, length});
  if (!filled) return std::unexpected(std::move(filled.error()));
  if (*filled < want) return std::unexpected(BodyError{"response body closed before all bytes were read"});
  return std::move(*body);
}

std::expected<platform::LargeString, BodyError> read_until_close(ByteReader& reader, BodyWatcher* watcher) {
  auto body = platform::LargeString::with_limit(kReadLimit);
  if (!body) return std::unexpected(out_of_memory());
  auto filled = read_into(reader, *body, 0, kReadLimit, {watcher, std::nullopt});
  if (!filled) return std::unexpected(std::move(filled.error()));
  return std::move(*body);
}

// The next byte of the stream; nullopt at its end.
std::expected<std::optional<char>, BodyError> next_byte(ByteReader& reader) {
  if (reader.buffered().empty()) {
    auto got = reader.fill();
    if (!got) return std::unexpected(os_failure(got.error()));
    if (*got == 0) return std::optional<char>();
  }
  char c = reader.buffered().front();
  reader.consume(1);
  return std::optional<char>(c);
}

std::expected<void, BodyError> expect_byte(ByteReader& reader, char wanted) {
  auto c = next_byte(reader);
  if (!c) return std::unexpected(std::move(c.error()));
  if (*c != wanted) return std::unexpected(chunk_error());
  return {};
}

std::expected<void, BodyError> expect_line_end(ByteReader& reader) {
  if (auto r = expect_byte(reader, '\r'); !r) return r;
  return expect_byte(reader, '\n');
}

// A chunk-size line: hex digits (a leading '+' and surrounding blanks allowed), extensions ignored, CRLF.
std::expected<std::uint64_t, BodyError> read_chunk_size(ByteReader& reader) {
  std::uint64_t size = 0;
  int digits = 0;
  bool sign = false;
  bool done_digits = false;
  bool in_extension = false;
  for (;;) {
    auto c = next_byte(reader);
    if (!c) return std::unexpected(std::move(c.error()));
    if (!*c) return std::unexpected(chunk_error());
    char byte = **c;
    if (byte == '\r') break;
    if (in_extension) continue;
    if (byte == ';') {
      in_extension = true;
      continue;
    }
    if (byte == ' ' || byte == '\t') {
      if (digits || sign) done_digits = true;
      continue;
    }
    if (byte == '+' && !sign && !digits && !done_digits) {
      sign = true;
      continue;
    }
    int value = byte >= '0' && byte <= '9' ? byte - '0'
                : byte >= 'a' && byte <= 'f' ? byte - 'a' + 10
                : byte >= 'A' && byte <= 'F' ? byte - 'A' + 10
                                             : -1;
    if (value < 0 || done_digits || size > (UINT64_MAX >> 4)) return std::unexpected(chunk_error());
    size = size << 4 | static_cast<std::uint64_t>(value);
    ++digits;
  }
  if (!digits) return std::unexpected(chunk_error());
  if (auto r = expect_byte(reader, '\n'); !r) return std::unexpected(std::move(r.error()));
  return size;
}

// Trailer fields after the last chunk are read and dropped, up to the empty line.
std::expected<void, BodyError> skip_trailers(ByteReader& reader) {
  bool line_empty = true;
  for (;;) {
    auto c = next_byte(reader);
    if (!c) return std::unexpected(std::move(c.error()));
    if (!*c) return std::unexpected(chunk_error());
    if (**c == '\r') {
      if (auto r = expect_byte(reader, '\n'); !r) return r;
      if (line_empty) return {};
      line_empty = true;
    } else {
      line_empty = false;
    }
  }
}

std::expected<platform::LargeString, BodyError> read_chunked(ByteReader& reader, BodyWatcher* watcher) {
  auto body = platform::LargeString::with_limit(kReadLimit);
  if (!body) return std::unexpected(out_of_memory());
  std::size_t filled = 0;
  for (;;) {
    auto size = read_chunk_size(reader);
    if (!size) return std::unexpected(std::move(size.error()));
    if (*size == 0) {
      if (auto r = skip_trailers(reader); !r) return std::unexpected(std::move(r.error()));
      break;
    }
    std::size_t want = filled + static_cast<std::size_t>(std::min<std::uint64_t>(*size, kReadLimit - filled));
    auto got = read_into(reader, *body, filled, want, {watcher, std::nullopt});
    if (!got) return std::unexpected(std::move(got.error()));
    // A stream that ends inside a chunk has lost part of the body.
    if (*got < want) return std::unexpected(chunk_error());
    filled = *got;
    if (filled == kReadLimit) break;
    if (auto r = expect_line_end(reader); !r) return std::unexpected(std::move(r.error()));
  }
  return std::move(*body);
}

}  // namespace

BodyFraming body_framing(const ReplyHead& head) {
  if (head.status == 204 || head.status == 304) return {BodyMode::none};
  auto encoding = head.field("Transfer-Encoding");
  if (!equal_ignoring_case(head.version, "HTTP/1.0") && encoding && !encoding->empty()) return {BodyMode::chunked};
  if (auto length = head.field("Content-Length")) {
    if (auto value = parse_decimal(*length)) return {BodyMode::length, *value};
  }
  return {BodyMode::until_close};
}

std::expected<platform::LargeString, BodyError> read_reply_body(ByteReader& reader, const ReplyHead& head,
                                                                BodyWatcher* watcher) {
  BodyFraming framing = body_framing(head);
  std::expected<platform::LargeString, BodyError> body;
  switch (framing.mode) {
    case BodyMode::none: return platform::LargeString();
    case BodyMode::chunked: body = read_chunked(reader, watcher); break;
    case BodyMode::length: body = read_length(reader, framing.length, watcher); break;
    case BodyMode::until_close: body = read_until_close(reader, watcher); break;
  }
  if (body && body->size() > kMaxBody) return std::unexpected(BodyError{"response too big for into_string"});
  return body;
}

platform::LargeString lossy_utf8(platform::LargeString bytes) {
  if (platform::is_valid_utf8(bytes)) return bytes;
  return platform::LargeString(platform::replace_invalid_utf8(bytes));
}

}  // namespace http
