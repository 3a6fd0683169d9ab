// Reply bytes into the head and body readers, in pieces of a size the input picks; a redirect's
// Location goes through URL resolution. Checks what must hold for any input.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/reply_body.h"
#include "http/reply_head.h"
#include "http/scripted_source.h"
#include "http/url.h"
#include "platform/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: low nibble the piece size (0: everything at once), high bit a socket error at the end.
  std::size_t piece = data[0] & 0x0f;
  std::optional<platform::OsError> failure;
  if (data[0] & 0x80) failure = platform::OsError{104, "Connection reset by peer"};
  http::ScriptedSource source(std::string(reinterpret_cast<const char*>(data + 1), size - 1), piece ? piece : SIZE_MAX,
                              failure);
  http::ByteReader reader(source);
  auto head = http::read_reply_head(reader);
  if (!head) {
    if (head.error().text().empty()) std::abort();
    return 0;
  }
  if (head->fields.size() > http::kMaxHeaderFields) std::abort();
  if (auto location = head->field("Location")) {
    const http::Url base{"http", "127.0.0.1", 39332, "/a/b"};
    if (auto url = http::resolve_url(base, *location); url && url->scheme == "http") {
      // A resolved URL reads back as itself.
      auto again = http::parse_url(url->to_string());
      if (!again || again->to_string() != url->to_string()) std::abort();
    }
  }
  auto body = http::read_reply_body(reader, *head);
  if (!body) return 0;
  if (body->size() > http::kMaxBody) std::abort();
  if (!platform::is_valid_utf8(http::lossy_utf8(std::move(*body)))) std::abort();
  return 0;
}
