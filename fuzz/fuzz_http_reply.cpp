// Reply bytes into the head and body readers, in pieces the input picks; a redirect's Location goes
// through URL resolution. Checks what must hold for any input; and that the reply read as JSON while its
// body arrives gives what the whole text gives, with the body read alike with and without the reader.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "http/reply_body.h"
#include "http/reply_head.h"
#include "http/scripted_source.h"
#include "http/url.h"
#include "json/writer.h"
#include "platform/utf8.h"
#include "rpc/reply.h"

namespace {

// First byte: low nibble the piece size (0: everything at once), 0x40 pieces of sizes drawn from the
// input's hash instead (1 to 2^k bytes, k from 0 to 15), high bit a socket error at the end.
http::ScriptedSource source_for(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<platform::OsError> failure;
  if (data[0] & 0x80) failure = platform::OsError{104, "Connection reset by peer"};
  const std::size_t piece = data[0] & 0x0f;
  std::vector<std::size_t> pieces{piece ? piece : SIZE_MAX};
  if (data[0] & 0x40) {
    std::uint64_t state = 0xcbf29ce484222325;
    for (unsigned char c : bytes) state = (state ^ c) * 0x100000001b3;  // FNV-1a
    const std::uint64_t largest = std::uint64_t{1} << (state % 16);
    pieces.clear();
    for (int i = 0; i < 64; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      pieces.push_back(1 + state % largest);
    }
  }
  return http::ScriptedSource(std::move(bytes), std::move(pieces), failure);
}

std::string said(const std::expected<rpc::RpcReply, cli::CliError>& reply) {
  if (reply) return "document " + json::write_json(reply->root());
  std::string text = "rejected: " + reply.error().message;
  for (const auto& cause : reply.error().causes) text += "; " + cause;
  return text;
}

[[noreturn]] void differ(const char* what, const std::string& whole, const std::string& arrived) {
  std::fprintf(stderr, "%s: %s\nas it arrived: %s\n", what, whole.c_str(), arrived.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  http::ScriptedSource source = source_for(data, size);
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

  // The same bytes again, the body watched by the reader of the program's replies.
  http::ScriptedSource watched_source = source_for(data, size);
  http::ByteReader watched_reader(watched_source);
  if (!http::read_reply_head(watched_reader)) std::abort();
  rpc::ReplyReader reading;
  auto watched = http::read_reply_body(watched_reader, *head, &reading);
  if (body.has_value() != watched.has_value()) std::abort();
  if (!body) {
    if (body.error().text != watched.error().text) differ("body failures", body.error().text, watched.error().text);
    return 0;
  }
  if (std::string_view(*body) != std::string_view(*watched)) std::abort();
  if (body->size() > http::kMaxBody) std::abort();
  const platform::LargeString text = http::lossy_utf8(std::move(*watched));
  if (!platform::is_valid_utf8(text)) std::abort();
  const std::string whole = said(rpc::parse_reply(text));
  const std::string arrived = said(reading.finish(text));
  if (whole != arrived) differ("reply read whole", whole, arrived);
  return 0;
}
