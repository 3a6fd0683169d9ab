/*
 * Turns the node's reply text into printed output or a CliError. The text is needed again after a
 * failed read, to say where the reader stopped. Each failure is settled before the first call to
 * out, so a failed reply leaves no partial output.
 */
#include "rpc/reply.h"

#include "json/reader.h"
#include "json/writer.h"

namespace rpc {

std::expected<RpcReply, cli::CliError> parse_reply(std::string_view text) {
  auto document = json::read_json(text);
  if (!document) {
    return std::unexpected(cli::CliError::over("node sent a malformed reply", json::rejection_text(document.error(), text)));
  }
  return std::move(*document);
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
