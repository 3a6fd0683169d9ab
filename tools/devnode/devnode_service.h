#pragma once
// What the dev node answers: the bearer check, the JSON-RPC envelope and its few methods.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "http_request.h"
#include "json/value.h"

namespace devnode {

/// A method call the node turns down: the HTTP status, the JSON-RPC code and the message.
struct MethodFailure {
  int status;
  std::int64_t code;
  std::string message;
};

struct RpcAnswer {
  int status;
  std::string_view body;  ///< valid until the next answer
  bool stop = false;      ///< the node stops once this reply is sent
};

class DevnodeService {
 public:
  explicit DevnodeService(std::string token) : token_(std::move(token)) {}

  RpcAnswer answer(const HttpRequest& request);
  /// The 400 reply to bytes that are not a request this node can read.
  RpcAnswer reject(std::string_view problem);

 private:
  RpcAnswer error(int status, std::int64_t code, std::string_view message);
  RpcAnswer failure(const MethodFailure& failure);
  RpcAnswer get_block(std::span<const json::JsonValue> params);

  std::string token_;
  std::string body_;
  // The bulk block takes a while to build and is asked for again and again by benchmarks.
  std::optional<std::uint64_t> bulk_height_;
  std::string bulk_body_;
};

}  // namespace devnode
