/*
 * Runs raw reply bodies through parse_reply and handle_reply together and compares what was
 * written, or the error's message and causes. Each table row is one body, and check takes it along
 * the whole path with a sink that collects the output in a string. The tests are grouped by what
 * decides the outcome: the JSON reader, the error member, the printed result, or the snippet. The
 * expected positions and number formats pin down the JSON reader and writer as well.
 */
#include "rpc/reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rpc {

namespace {

struct ReplyCase {
  std::string body;
  bool snippet;
  // Tells success from failure by being set, not by being non-empty: an empty rust_snippet
  // succeeds with "", while {} in a row means that the call must fail.
  std::optional<std::string> output;  ///< set when the call succeeds
  std::string message;                ///< otherwise the error's message
  std::vector<std::string> causes;
};

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

void check(const ReplyCase& row) {
  SCOPED_TRACE("body: " + row.body + (row.snippet ? " (snippet)" : ""));
  auto reply = parse_reply(row.body);
  std::string written;
  // A body that cannot be read becomes the same kind of outcome as one that is judged a failure,
  // so the checks below serve both. The sink appends because the output arrives in pieces, the
  // closing line feed being one of its own.
  std::expected<void, cli::CliError> outcome =
      reply ? handle_reply(*reply, row.snippet, [&written](std::string_view piece) { written += piece; })
            : std::unexpected(reply.error());
  if (row.output) {
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(written, *row.output);
  } else {
    ASSERT_FALSE(outcome.has_value()) << written;
    // A failure must come before anything is written, or a user would see part of a result
    // followed by an error.
    EXPECT_EQ(written, "");
    EXPECT_EQ(outcome.error().message, row.message);
    EXPECT_EQ(outcome.error().causes, row.causes);
  }
}

const std::string kMalformed = "node sent a malformed reply";

TEST(ParseReply, MalformedTextsNameTheRejectionAndWhere) {
  const std::vector<ReplyCase> rows = {
      {"", false, {}, kMalformed, {"EOF while parsing a value at line 1 column 0"}},
      {"\n", false, {}, kMalformed, {"EOF while parsing a value at line 2 column 0"}},
      {"<html><body>Bad Gateway</body></html>", false, {}, kMalformed, {"expected value at line 1 column 1"}},
      {"\xEF\xBB\xBF{\"result\":1}", false, {}, kMalformed, {"expected value at line 1 column 1"}},
      {" {\"result\":1}", false, "1\n", "", {}},
      {"{\"result\":1} x", false, {}, kMalformed, {"trailing characters at line 1 column 14"}},
      {"{\"result\":[1,2,]}", false, {}, kMalformed, {"trailing comma at line 1 column 16"}},
      {std::string(128, '['), false, {}, kMalformed, {"recursion limit exceeded at line 1 column 128"}},
      {"{\"result\":\n\"a\nb\"}", false, {}, kMalformed,
       {"control character (\\u0000-\\u001F) found while parsing a string at line 3 column 0"}},
      // The malformed error wins over --snippet: nothing was read to judge.
      {"{", true, {}, kMalformed, {"EOF while parsing an object at line 1 column 1"}},
  };
  for (const auto& row : rows) check(row);
}

TEST(ParseReply, NestingOf127IsAccepted) {
  EXPECT_TRUE(parse_reply(nested_arrays(127)).has_value());
  EXPECT_TRUE(parse_reply("{\"result\":" + nested_arrays(126) + "}").has_value());
  // The object is a level too, so 126 arrays inside it make the allowed 127 and 127 arrays make
  // 128. The member's opening takes 10 characters, which puts the 127th bracket, the one too many,
  // at column 137.
  check({"{\"result\":" + nested_arrays(127) + "}", false, {}, kMalformed,
         {"recursion limit exceeded at line 1 column 137"}});
}

TEST(HandleReply, NodeErrorComesFirst) {
  // Only null or a missing error lets the result through. An error without a string message gives
  // "unknown error", but an empty message is a string and is passed on empty.
  const std::vector<ReplyCase> rows = {
      {R"({"error":{"code":-32601,"message":"Method not found"},"result":null})", false, {}, "Method not found", {}},
      {R"({"error":"boom"})", false, {}, "unknown error", {}},
      {R"({"error":{"message":42}})", false, {}, "unknown error", {}},
      {R"({"error":false,"result":1})", false, {}, "unknown error", {}},
      {R"({"error":0,"result":1})", false, {}, "unknown error", {}},
      {R"({"error":"","result":1})", false, {}, "unknown error", {}},
      {R"({"error":{},"result":1})", false, {}, "unknown error", {}},
      {R"({"error":{"message":""}})", false, {}, "", {}},
      {R"({"error":{"message":"first line\nsecond line"}})", false, {}, "first line\nsecond line", {}},
      {R"({"error":{"message":"x"}})", true, {}, "x", {}},
      {R"({"error":{"message":"x"},"result":{"rust_snippet":"s"}})", true, {}, "x", {}},
      {R"({"error":null,"result":1})", false, "1\n", "", {}},
  };
  for (const auto& row : rows) check(row);
}

TEST(HandleReply, ResultIsPrintedIndented) {
  // A reply with no result member, even one that is not an object, prints null. Object keys come
  // out sorted, and of two equal keys the last wins. 18446744073709551615 is the largest 64-bit
  // unsigned integer and stays exact; the longer number is held as floating point and loses
  // digits, and -0 becomes -0.0.
  const std::vector<ReplyCase> rows = {
      {R"({"result":5,"error":null})", false, "5\n", "", {}},
      {R"({"result":null})", false, "null\n", "", {}},
      {"{}", false, "null\n", "", {}},
      {"[1,2]", false, "null\n", "", {}},
      {"42", false, "null\n", "", {}},
      {R"("result")", false, "null\n", "", {}},
      {R"({"result":"abc"})", false, "\"abc\"\n", "", {}},
      {R"({"result":{"b":1,"a":2}})", false, "{\n  \"a\": 2,\n  \"b\": 1\n}\n", "", {}},
      {R"({"result":1,"result":2})", false, "2\n", "", {}},
      {R"({"result":-0})", false, "-0.0\n", "", {}},
      {R"({"result":1e2})", false, "100.0\n", "", {}},
      {R"({"result":1.50})", false, "1.5\n", "", {}},
      {R"({"result":18446744073709551615})", false, "18446744073709551615\n", "", {}},
      {R"({"result":123456789012345678901})", false, "1.2345678901234567e+20\n", "", {}},
      {R"({"result":"a\u001f"})", false, "\"a\\u001f\"\n", "", {}},
      {"{\"result\":\"\xC3\xA9/\"}", false, "\"\xC3\xA9/\"\n", "", {}},
      {R"({"result":{"b":[1,2.5,"x"],"a":{},"c":[]}})", false,
       "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2.5,\n    \"x\"\n  ],\n  \"c\": []\n}\n", "", {}},
  };
  for (const auto& row : rows) check(row);
}

TEST(HandleReply, SnippetIsWrittenAsItStands) {
  const std::string kNoSnippet = "--snippet works only with getreleasecheckpoint";
  // No line feed is added to a snippet, unlike a printed result. A missing or non-string
  // rust_snippet gets the same message, whatever shape the result has.
  const std::vector<ReplyCase> rows = {
      {R"({"result":{"rust_snippet":"a\nb"}})", true, "a\nb", "", {}},
      {R"({"result":{"rust_snippet":""}})", true, "", "", {}},
      {R"({"result":{"rust_snippet":"x\n"},"error":null})", true, "x\n", "", {}},
      {R"({"result":{"height":5}})", true, {}, kNoSnippet, {}},
      {R"({"result":{"rust_snippet":5}})", true, {}, kNoSnippet, {}},
      {R"({"result":"text"})", true, {}, kNoSnippet, {}},
      {R"({"rust_snippet":"top level"})", true, {}, kNoSnippet, {}},
      {"{}", true, {}, kNoSnippet, {}},
      // Without --snippet the whole result prints, snippet member included.
      {R"({"result":{"rust_snippet":"s"}})", false, "{\n  \"rust_snippet\": \"s\"\n}\n", "", {}},
  };
  for (const auto& row : rows) check(row);
}

}  // namespace

}  // namespace rpc
