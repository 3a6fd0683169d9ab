#pragma once
// The one call of a run: the request document, sent as an HTTP POST to the node on the loopback address.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_error.h"
#include "http/reply_body.h"
#include "json/value.h"
#include "platform/memory.h"

namespace rpc {

/// Where the node listens and the token it expects.
struct NodeEndpoint {
  std::uint16_t port = 0;
  std::string token;  ///< already stripped of surrounding white space
};

/// {"method":...,"params":[...]} as compact JSON text.
std::string make_request_body(std::string_view method, const std::vector<json::JsonValue>& params);

/// POSTs the body to http://127.0.0.1:{port}/ with the bearer token and returns the reply body as text,
/// whatever the HTTP status; `watcher`, when given, is told of the reply's bytes as they arrive.
std::expected<platform::LargeString, cli::CliError> send_rpc(const NodeEndpoint& endpoint, std::string_view body,
                                                             http::BodyWatcher* watcher = nullptr);

/// send_rpc of make_request_body.
std::expected<platform::LargeString, cli::CliError> call_node(std::string_view method,
                                                              const std::vector<json::JsonValue>& params,
                                                              const NodeEndpoint& endpoint,
                                                              http::BodyWatcher* watcher = nullptr);

}  // namespace rpc
