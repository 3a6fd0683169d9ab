#pragma once
// The node's reply: read as one JSON document, then judged: the node's error, the snippet, or the result.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "cli/cli_error.h"
#include "http/reply_body.h"
#include "json/document.h"
#include "json/reader.h"
#include "json/writer.h"

namespace rpc {

/// The document read from the whole reply text; it borrows from that text, so keep the text alive.
using RpcReply = json::JsonDocument;

/// Reads the text exactly as received (no trimming, a byte-order mark is not skipped).
std::expected<RpcReply, cli::CliError> parse_reply(std::string_view text);

/// Reads the reply while it arrives, in the thread that receives it: the program starts no threads.
/// When the last byte is there, only the rest of the last piece is left to read.
class ReplyReader final : public http::BodyWatcher {
 public:
  void arrived(std::string_view so_far, std::optional<std::uint64_t> length) override;
  /// parse_reply(text) for the whole reply text, from where reading stopped.
  std::expected<RpcReply, cli::CliError> finish(std::string_view text);

 private:
  std::optional<json::JsonStreamReader> reader_;  ///< from the first byte, when the length is known
  bool gave_up_ = false;                          ///< memory ran out: the text is read whole at the end
};

/// Writes to `out` the indented result and a line feed, or with `snippet` the result's `rust_snippet` text
/// as it stands; a non-null `error` fails first, and then nothing is written.
std::expected<void, cli::CliError> handle_reply(const RpcReply& reply, bool snippet, const json::TextSink& out);

}  // namespace rpc
