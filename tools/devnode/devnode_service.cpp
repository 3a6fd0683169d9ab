/*
 * Answers one JSON-RPC request at a time. The answer method checks the HTTP method, then the
 * token, then the JSON, and passes the call on by name; the helpers return either a value or a
 * failure with its status and code. Replies are written into a buffer of the service, and the
 * large bulk block has a second one that is kept between calls. The block data itself comes from
 * the chain functions.
 */
#include "devnode_service.h"

#include <span>

#include "chain.h"
#include "json/reader.h"
#include "json/writer.h"

namespace devnode {

namespace {

/// Compares without an early exit, so the time taken does not tell how much of a guess was right.
bool same_secret(std::string_view a, std::string_view b) {
  // Each difference leaves bits set that later characters cannot clear: b against c adds 1, and
  // the result stays nonzero. Unequal lengths set a bit at the start, so a correct beginning of
  // the token is not enough.
  unsigned difference = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// Success carries a null error, the mirror of the null result that error() writes, so both members
// are present in every reply.
std::string success_body(json::JsonValue result) {
  return json::write_json(json::JsonValue::object({{"result", std::move(result)}, {"error", json::JsonValue()}}));
}

using MethodResult = std::expected<json::JsonValue, MethodFailure>;

MethodFailure invalid_params(std::string message) { return MethodFailure{500, -8, std::move(message)}; }

// Negative numbers and fractions have another kind and give nullopt, as does any height above the
// tip, such as 121. The result therefore meets block_json's limit.
std::optional<std::uint64_t> height_param(const json::JsonValue& value) {
  if (value.kind() != json::JsonKind::unsigned_integer || value.as_unsigned() > kTipHeight) return std::nullopt;
  return value.as_unsigned();
}

MethodResult get_block_hash(std::span<const json::JsonValue> params) {
  // A value that is not a number is a wrong call, while a number such as -1 or 121 passes here and
  // is reported as out of range below.
  if (params.size() != 1 || !params[0].is_number()) {
    return std::unexpected(invalid_params("getblockhash takes one block height"));
  }
  auto height = height_param(params[0]);
  if (!height) return std::unexpected(invalid_params("Block height out of range"));
  return json::JsonValue::string(block_hash(*height));
}

std::expected<BlockDetail, MethodFailure> block_detail(std::span<const json::JsonValue> params) {
  if (params.size() < 2) return BlockDetail::transactions;
  // A verbosity of another kind, a string for instance, is turned into 0, which no case accepts,
  // so it gets the same error as 4.
  switch (params[1].kind() == json::JsonKind::unsigned_integer ? params[1].as_unsigned() : 0) {
    case 1: return BlockDetail::txids;
    case 2: return BlockDetail::transactions;
    case 3: return BlockDetail::bulk;
    default: return std::unexpected(invalid_params("verbosity must be 1, 2 or 3"));
  }
}

std::expected<std::uint64_t, MethodFailure> block_param(std::span<const json::JsonValue> params) {
  if (params.empty() || params.size() > 2 || !(params[0].is_string() || params[0].is_number())) {
    return std::unexpected(invalid_params("getblock takes a block hash or height, then optionally a verbosity"));
  }
  // A string is taken as a hash and a number as a height, so "5" in quotes finds no block.
  auto height = params[0].is_string() ? block_height(params[0].as_string()) : height_param(params[0]);
  if (!height) return std::unexpected(MethodFailure{404, -5, "Block not found"});
  return *height;
}

}  // namespace

RpcAnswer DevnodeService::failure(const MethodFailure& failure) {
  return error(failure.status, failure.code, failure.message);
}

RpcAnswer DevnodeService::get_block(std::span<const json::JsonValue> params) {
  // This runs first because it also limits the number of parameters. With an unknown block and a
  // bad verbosity, the client hears about the block.
  auto height = block_param(params);
  if (!height) return failure(height.error());
  auto detail = block_detail(params);
  if (!detail) return failure(detail.error());
  if (*detail != BlockDetail::bulk) {
    body_ = success_body(block_json(*height, *detail));
    return RpcAnswer{200, body_};
  }
  // The chain does not change, so the last bulk reply stays valid and is built again only for
  // another height. The height is stored after the body: if building runs out of memory, the old
  // pair still belongs together.
  if (bulk_height_ != *height) {
    bulk_body_ = success_body(block_json(*height, *detail));
    bulk_height_ = *height;
  }
  return RpcAnswer{200, bulk_body_};
}

RpcAnswer DevnodeService::error(int status, std::int64_t code, std::string_view message) {
  body_ = json::write_json(json::JsonValue::object({
      {"result", json::JsonValue()},
      {"error", json::JsonValue::object({
                    {"code", json::JsonValue::signed_integer(code)},
                    {"message", json::JsonValue::string(message)},
                })},
  }));
  return RpcAnswer{status, body_};
}

RpcAnswer DevnodeService::reject(std::string_view problem) { return error(400, -32700, problem); }

RpcAnswer DevnodeService::answer(const HttpRequest& request) {
  // The order matters: without the right token a client gets 401 before its body is parsed and
  // learns nothing about the JSON or the methods.
  if (request.method != "POST") return error(405, -32600, "only POST requests are served");
  if (!request.authorization || !same_secret(*request.authorization, "Bearer " + token_)) {
    return error(401, -32001, "unauthorized: wrong or missing bearer token");
  }
  auto document = json::read_json(request.body);
  if (!document) return reject("Parse error: " + json::rejection_text(document.error(), request.body));
  // These references, and the name and args taken from them, point into document, which has to
  // live until the answer is built.
  const json::JsonValue& call = document->root();
  const json::JsonValue& method = call.member("method");
  const json::JsonValue& params = call.member("params");
  // Null params are accepted as an empty list; an object with named parameters is refused.
  if (!method.is_string() || !(params.is_array() || params.is_null())) {
    return error(400, -32600, "Invalid Request: a string method and an array of params are needed");
  }
  std::string_view name = method.as_string();
  std::span<const json::JsonValue> args = params.items();

  // Handled apart from the other methods because it chooses its own buffer, so that a bulk reply
  // can be reused.
  if (name == "getblock") return get_block(args);
  if (name == "stop") {
    body_ = success_body(json::JsonValue::string("wdmr-devnode stopping"));
    // The third field makes the server loop end, after this reply has been sent.
    return RpcAnswer{200, body_, true};
  }
  // Called on the spot, so each branch can return a value or a failure and the reply is written in
  // one place below.
  MethodResult result = [&]() -> MethodResult {
    if (name == "getblockcount") return json::JsonValue::unsigned_integer(kTipHeight);
    if (name == "getblockhash") return get_block_hash(args);
    if (name == "getreleasecheckpoint") return release_checkpoint_json();
    // Missing params come back as an empty array, not as null.
    if (name == "echo") return json::JsonValue(params.is_null() ? json::JsonValue::array({}) : params);
    return std::unexpected(MethodFailure{404, -32601, "Method not found"});
  }();
  if (!result) return failure(result.error());
  body_ = success_body(std::move(*result));
  return RpcAnswer{200, body_};
}

}  // namespace devnode
