#include "rpc/reply.h"

#include <algorithm>
#include <new>

#include "json/reader.h"
#include "json/writer.h"

namespace rpc {

namespace {

std::expected<RpcReply, cli::CliError> judged(std::expected<json::JsonDocument, json::JsonRejection> document,
                                              std::string_view text) {
  if (!document) {
    return std::unexpected(cli::CliError::over("node sent a malformed reply", json::rejection_text(document.error(), text)));
  }
  return std::move(*document);
}

}  // namespace

std::expected<RpcReply, cli::CliError> parse_reply(std::string_view text) { return judged(json::read_json(text), text); }

void ReplyReader::arrived(std::string_view so_far, std::optional<std::uint64_t> length) {
  if (gave_up_) return;
  try {
    if (!reader_) {
      // A length past the limit is never read whole: the transfer fails first.
      std::optional<std::size_t> expected;
      if (length) expected = static_cast<std::size_t>(std::min<std::uint64_t>(*length, http::kMaxBody));
      reader_.emplace(expected);
    }
    reader_->read_on(so_far);
  } catch (const std::bad_alloc&) {
    // The tree does not fit while the body still arrives. The transfer's own failure, if any, comes
    // first, as when the text was read after it: so it is read whole then, its memory given back now.
    reader_.reset();
    gave_up_ = true;
  }
}

std::expected<RpcReply, cli::CliError> ReplyReader::finish(std::string_view text) {
  if (!reader_) return parse_reply(text);
  return judged(reader_->finish(text), text);
}

std::expected<void, cli::CliError> handle_reply(const RpcReply& reply, bool snippet, const json::TextSink& out) {
  const json::JsonValue& error = reply.root().member("error");
  // A missing member reads as null, so {} has no error, while false, 0 or "" counts as one.
  if (!error.is_null()) {
    const json::JsonValue& message = error.member("message");
    return std::unexpected(cli::CliError(message.is_string() ? std::string(message.as_string()) : "unknown error"));
  }
  const json::JsonValue& result = reply.root().member("result");
  if (snippet) {
    const json::JsonValue& text = result.member("rust_snippet");
    if (!text.is_string()) return std::unexpected(cli::CliError("--snippet works only with getreleasecheckpoint"));
    out(text.as_string());
    return {};
  }
  // Written as it is made: a result of megabytes never lies whole in memory.
  json::write_json_pretty(result, out);
  out("\n");
  return {};
}

}  // namespace rpc
