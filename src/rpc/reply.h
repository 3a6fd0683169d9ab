#pragma once
// The node's reply: read as one JSON document, then judged: the node's error, the snippet, or the result.

#include <expected>
#include <string>
#include <string_view>

#include "cli/cli_error.h"
#include "json/json_document.h"

/// The document read from the whole reply text; it borrows from that text, so keep the text alive.
using RpcReply = JsonDocument;

/// Reads the text exactly as received (no trimming, a byte-order mark is not skipped).
std::expected<RpcReply, CliError> parse_reply(std::string_view text);

/// What a successful call prints: `text`, then a line feed unless it is a snippet.
struct ReplyOutput {
  std::string text;
  bool line_feed;
};

/// The indented result, or with `snippet` the result's `rust_snippet` text as it stands; a non-null
/// `error` fails first.
std::expected<ReplyOutput, CliError> reply_output(const RpcReply& reply, bool snippet);

/// reply_output, written to standard output.
std::expected<void, CliError> handle_reply(const RpcReply& reply, bool snippet);
