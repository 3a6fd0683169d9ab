#include "rpc/request.h"

#include "http/client.h"
#include "json/json_writer.h"

std::string make_request_body(std::string_view method, const std::vector<JsonValue>& params) {
  std::vector<JsonMember> members;
  members.emplace_back("method", JsonValue::string(method));
  members.emplace_back("params", JsonValue::array(params));
  return write_json(JsonValue::object(std::move(members)));
}

std::expected<platform::LargeString, CliError> send_rpc(const NodeEndpoint& endpoint, std::string_view body) {
  const http::Url url{"http", "127.0.0.1", endpoint.port, "/"};
  std::vector<http::Header> headers{{"Authorization", "Bearer " + endpoint.token}};
  auto reply = http::post(url, std::move(headers), body);
  if (!reply)
    return std::unexpected(CliError("could not reach the node on port " + std::to_string(endpoint.port) + ": " +
                                    reply.error().text()));
  auto text = reply->read_text();
  if (!text) return std::unexpected(CliError::from_failure(std::move(text.error().text)));
  return std::move(*text);
}

std::expected<platform::LargeString, CliError> call_node(std::string_view method, const std::vector<JsonValue>& params,
                                               const NodeEndpoint& endpoint) {
  return send_rpc(endpoint, make_request_body(method, params));
}
