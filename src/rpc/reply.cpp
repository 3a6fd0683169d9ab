#include "rpc/reply.h"

#include "json/json_reader.h"
#include "json/json_writer.h"

namespace {

// What a successful call prints before it is written out: the snippet's text, or the result value.
struct Printable {
  const JsonValue* result;  ///< null for a snippet
  std::string_view snippet;
};

std::expected<Printable, CliError> printable(const RpcReply& reply, bool snippet) {
  const JsonValue& error = reply.root().member("error");
  if (!error.is_null()) {
    const JsonValue& message = error.member("message");
    return std::unexpected(CliError(message.is_string() ? std::string(message.as_string()) : "unknown error"));
  }
  const JsonValue& result = reply.root().member("result");
  if (snippet) {
    const JsonValue& text = result.member("rust_snippet");
    if (!text.is_string()) return std::unexpected(CliError("--snippet works only with getreleasecheckpoint"));
    return Printable{nullptr, text.as_string()};
  }
  return Printable{&result, {}};
}

}  // namespace

std::expected<RpcReply, CliError> parse_reply(std::string_view text) {
  auto document = read_json(text);
  if (!document) {
    return std::unexpected(CliError::over("node sent a malformed reply", rejection_text(document.error(), text)));
  }
  return std::move(*document);
}

std::expected<void, CliError> handle_reply(const RpcReply& reply, bool snippet, const OutputSink& out) {
  auto output = printable(reply, snippet);
  if (!output) return std::unexpected(std::move(output.error()));
  if (!output->result) {
    out(output->snippet);
    return {};
  }
  // Written as it is made: a result of megabytes never lies whole in memory.
  write_json_pretty(*output->result, out);
  out("\n");
  return {};
}
