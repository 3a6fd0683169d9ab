/*
 * Compares whole request bodies byte for byte, so an added member, a space or a changed escape
 * makes the test fail.
 */
#include "rpc/request.h"

#include <gtest/gtest.h>

namespace rpc {

namespace {

TEST(RequestBody, MethodThenParamsWithoutOtherMembers) {
  EXPECT_EQ(make_request_body("getblockcount", {}), R"({"method":"getblockcount","params":[]})");
  EXPECT_EQ(make_request_body("getblock", {json::JsonValue::string("00ab"), json::JsonValue::unsigned_integer(2)}),
            R"({"method":"getblock","params":["00ab",2]})");
  std::vector<json::JsonMember> members;
  members.emplace_back("b", json::JsonValue());
  members.emplace_back("a", json::JsonValue::boolean(true));
  EXPECT_EQ(make_request_body("a\"b\\c\x01", {json::JsonValue::object(std::move(members)), json::JsonValue::signed_integer(-5)}),
            R"({"method":"a\"b\\c\u0001","params":[{"a":true,"b":null},-5]})");
}

}  // namespace

}  // namespace rpc
