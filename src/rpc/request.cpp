/*
 * Builds a compact JSON request, posts it to the loopback address and returns the reply body
 * unparsed. Sending and reading the body are separate steps, each with its own error. Judging the
 * reply is left to the caller.
 */
#include "rpc/request.h"

#include "http/client.h"
#include "json/writer.h"
#include "wdmr_version.h"

namespace rpc {

namespace {

// The HTTP client's product token.
constexpr std::string_view kUserAgent = "wdmr-http/" WDMR_VERSION;

}  // namespace

std::string make_request_body(std::string_view method, const std::vector<json::JsonValue>& params) {
  std::vector<json::JsonMember> members;
  members.emplace_back("method", json::JsonValue::string(method));
  members.emplace_back("params", json::JsonValue::array(params));
  return json::write_json(json::JsonValue::object(std::move(members)));
}

std::expected<platform::LargeString, cli::CliError> send_rpc(const NodeEndpoint& endpoint, std::string_view body,
                                                             http::BodyWatcher* watcher) {
  const http::Url url{"http", "127.0.0.1", endpoint.port, "/"};
  // The token is inserted unchanged, so a line feed left on it would end up inside the header
  // value.
  std::vector<http::Header> headers{{"Authorization", "Bearer " + endpoint.token}};
  auto reply = http::post(url, kUserAgent, std::move(headers), body);
  if (!reply)
    return std::unexpected(cli::CliError("could not reach the node on port " + std::to_string(endpoint.port) + ": " +
                                         reply.error().text()));
  // The HTTP status is not checked here, so an error object sent with a failing status still comes
  // back as text.
  auto text = reply->read_text(watcher);
  if (!text) return std::unexpected(cli::CliError::from_failure(std::move(text.error().text)));
  return std::move(*text);
}

std::expected<platform::LargeString, cli::CliError> call_node(std::string_view method,
                                                              const std::vector<json::JsonValue>& params,
                                                              const NodeEndpoint& endpoint,
                                                              http::BodyWatcher* watcher) {
  // The temporary body lives until send_rpc returns, which keeps the view of it valid for the
  // whole exchange.
  return send_rpc(endpoint, make_request_body(method, params), watcher);
}

}  // namespace rpc
