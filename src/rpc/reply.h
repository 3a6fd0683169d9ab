#pragma once
// The node's reply: read as one JSON document, then judged: the node's error, the snippet, or the result.

#include <expected>
#include <string_view>

#include "cli/cli_error.h"
#include "json/document.h"
#include "json/writer.h"

namespace rpc {

/// The document read from the whole reply text; it borrows from that text, so keep the text alive.
using RpcReply = json::JsonDocument;

/// Reads the text exactly as received (no trimming, a byte-order mark is not skipped).
std::expected<RpcReply, cli::CliError> parse_reply(std::string_view text);

/// Writes to `out` the indented result and a line feed, or with `snippet` the result's `rust_snippet` text
/// as it stands; a non-null `error` fails first, and then nothing is written.
std::expected<void, cli::CliError> handle_reply(const RpcReply& reply, bool snippet, const json::TextSink& out);

}  // namespace rpc
