/*
 * Drives DevnodeService with hand-built requests, so no socket or header parsing takes part, and
 * checks the status, the reply text and the stop flag. Tests mostly go through call(), which sends
 * the right token unless given another, and body_of(), which checks that a reply parses and copies
 * it. The copy matters because an answer's body is valid only until the next answer: to compare
 * two replies, the first must be copied before the second is asked for.
 */
#include "devnode_service.h"

#include <gtest/gtest.h>

#include <string>

#include "chain.h"
#include "json/reader.h"

namespace devnode {

namespace {

class DevnodeServiceTest : public testing::Test {
 protected:
  // Passing std::nullopt sends no Authorization at all, which differs from leaving the argument
  // out: that sends the right token.
  RpcAnswer call(std::string_view body, std::optional<std::string_view> authorization = "Bearer s3cret") {
    return service_.answer(HttpRequest{"POST", "/", authorization, body});
  }
  /// The answer's body, checked to be JSON, as text.
  std::string body_of(const RpcAnswer& answer) {
    EXPECT_TRUE(json::read_json(answer.body).has_value()) << answer.body;
    return std::string(answer.body);
  }

  DevnodeService service_{"s3cret"};
};

TEST_F(DevnodeServiceTest, AnswersOnlyTheRightBearerToken) {
  // In turn: no header, a token one character short, one character too long, no scheme, and an
  // empty token. The short and the long one catch a comparison that stops at the end of either
  // string.
  for (std::optional<std::string_view> authorization :
       {std::optional<std::string_view>(), std::optional<std::string_view>("Bearer s3cre"),
        std::optional<std::string_view>("Bearer s3cret2"), std::optional<std::string_view>("s3cret"),
        std::optional<std::string_view>("Bearer ")}) {
    RpcAnswer answer = call(R"({"method":"getblockcount","params":[]})", authorization);
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(body_of(answer),
              R"({"error":{"code":-32001,"message":"unauthorized: wrong or missing bearer token"},"result":null})");
    EXPECT_EQ(std::string(answer.body).find("s3cret"), std::string::npos);
  }
}

TEST_F(DevnodeServiceTest, TurnsDownRequestsThatAreNotCalls) {
  struct Row {
    std::string body;
    int status;
  };
  // Nothing at all, cut-off JSON, an array in place of the call object, a method that is not a
  // string, and params that are an object instead of an array.
  for (const Row& row : {Row{"", 400}, Row{"{\"method\":", 400}, Row{"[]", 400}, Row{R"({"method":5})", 400},
                         Row{R"({"method":"echo","params":{}})", 400}}) {
    RpcAnswer answer = call(row.body);
    EXPECT_EQ(answer.status, row.status) << row.body;
    EXPECT_TRUE(json::read_json(answer.body).value().root().member("error").is_object()) << row.body;
  }
  // The token is right here, so the 405 can come only from the HTTP method.
  EXPECT_EQ(service_.answer(HttpRequest{"GET", "/", "Bearer s3cret", ""}).status, 405);
  EXPECT_EQ(body_of(service_.reject("bad Content-Length")),
            R"({"error":{"code":-32700,"message":"bad Content-Length"},"result":null})");
}

TEST_F(DevnodeServiceTest, ServesTheFixedChain) {
  struct Row {
    std::string request;
    int status;
    std::string body;
  };
  const std::string tip_hash = block_hash(kTipHeight);
  // Replies are compared as text, so key order and spacing count too. The tip is at height 120,
  // and 121 is the first height past it: getblockhash answers that with 500 and code -8, getblock
  // with 404 and code -5. The second row shows that missing params count as an empty list.
  const Row rows[] = {
      {R"({"method":"getblockcount","params":[]})", 200, R"({"error":null,"result":120})"},
      {R"({"method":"getblockcount"})", 200, R"({"error":null,"result":120})"},
      {R"({"method":"getblockhash","params":[120]})", 200, R"({"error":null,"result":")" + tip_hash + "\"}"},
      {R"({"method":"getblockhash","params":[121]})", 500,
       R"({"error":{"code":-8,"message":"Block height out of range"},"result":null})"},
      {R"({"method":"getblock","params":[121]})", 404,
       R"({"error":{"code":-5,"message":"Block not found"},"result":null})"},
      {R"({"method":"getblock","params":["00ab"]})", 404,
       R"({"error":{"code":-5,"message":"Block not found"},"result":null})"},
      {R"({"method":"getblock","params":[1,4]})", 500,
       R"({"error":{"code":-8,"message":"verbosity must be 1, 2 or 3"},"result":null})"},
      {R"({"method":"echo","params":["a",[1,{"b":null}],-2.5]})", 200,
       R"({"error":null,"result":["a",[1,{"b":null}],-2.5]})"},
      {R"({"method":"getbalance","params":[]})", 404,
       R"({"error":{"code":-32601,"message":"Method not found"},"result":null})"},
  };
  for (const Row& row : rows) {
    RpcAnswer answer = call(row.request);
    EXPECT_EQ(answer.status, row.status) << row.request;
    EXPECT_EQ(body_of(answer), row.body);
    EXPECT_FALSE(answer.stop);
  }
}

TEST_F(DevnodeServiceTest, BlocksAreTheSameByHeightOrHashAndLinked) {
  std::string by_height = body_of(call(R"({"method":"getblock","params":[5]})"));
  std::string by_hash = body_of(call(R"({"method":"getblock","params":[")" + block_hash(5) + "\"]}"));
  EXPECT_EQ(by_height, by_hash);
  // A second service with another token must give the same bytes, so a block may not depend on
  // anything held by one instance.
  DevnodeService other("other");
  EXPECT_EQ(by_height, body_of(other.answer({"POST", "/", "Bearer other", R"({"method":"getblock","params":[5]})"})));

  auto block = json::read_json(by_height).value();
  const json::JsonValue& result = block.root().member("result");
  EXPECT_EQ(result.member("hash").as_string(), block_hash(5));
  EXPECT_EQ(result.member("previousblockhash").as_string(), block_hash(4));
  EXPECT_EQ(result.member("nextblockhash").as_string(), block_hash(6));
  EXPECT_EQ(result.member("tx").items().size(), result.member("nTx").as_unsigned());
  EXPECT_TRUE(result.member("tx").items()[0].is_object());

  // Verbosity 1 lists transactions as plain id strings, while the call without a verbosity gave
  // objects; both must name the same first transaction.
  std::string ids_text = body_of(call(R"({"method":"getblock","params":[5,1]})"));
  auto ids = json::read_json(ids_text).value();
  EXPECT_EQ(ids.root().member("result").member("tx").items()[0].as_string(),
            result.member("tx").items()[0].member("txid").as_string());
}

TEST_F(DevnodeServiceTest, BulkBlockFitsUnderTheClientsBodyLimit) {
  RpcAnswer answer = call(R"({"method":"getblock","params":[7,3]})");
  EXPECT_EQ(answer.status, 200);
  // The lower bound keeps the block big enough to be a real load; the upper one is 10 * 1024 *
  // 1024 bytes.
  EXPECT_GT(answer.body.size(), 9'000'000u);
  EXPECT_LE(answer.body.size(), 10'485'760u);
  std::string first(answer.body);
  // The repeated call may be served from the kept bulk block and must match the first byte for
  // byte. Height 8 must then differ, which fails if the block kept for height 7 is handed out for
  // another height.
  EXPECT_EQ(call(R"({"method":"getblock","params":[7,3]})").body, first);
  EXPECT_NE(call(R"({"method":"getblock","params":[8,3]})").body, first);
}

TEST_F(DevnodeServiceTest, ReleaseCheckpointCarriesASnippet) {
  std::string text = body_of(call(R"({"method":"getreleasecheckpoint","params":[]})"));
  auto reply = json::read_json(text).value();
  const json::JsonValue& snippet = reply.root().member("result").member("rust_snippet");
  ASSERT_TRUE(snippet.is_string());
  EXPECT_NE(snippet.as_string().find(block_hash(kTipHeight)), std::string_view::npos);
}

TEST_F(DevnodeServiceTest, StopAnswersThenStops) {
  RpcAnswer answer = call(R"({"method":"stop","params":[]})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(body_of(answer), R"({"error":null,"result":"wdmr-devnode stopping"})");
  EXPECT_TRUE(answer.stop);
  // A stop request with a wrong token must not set the flag, or a caller without the token could
  // end the node.
  EXPECT_FALSE(call(R"({"method":"stop","params":[]})", "Bearer wrong").stop);
}

}  // namespace

}  // namespace devnode
