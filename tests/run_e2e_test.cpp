// The whole run against a scripted node: what each reply makes the program print, on which stream, with
// which status, and that the earliest failure decides.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "support/e2e.h"
#include "support/fake_node.h"

namespace {

namespace fs = std::filesystem;

using test_support::EnvChange;
using test_support::fresh_temp_dir;
using test_support::Output;
using test_support::run_cli;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::utf8;

// Builds a complete reply whose Content-Length is the body's exact byte count, so the transfer
// itself succeeds and only the body is under test. `status` replaces the code and the reason
// phrase together, as in "401 Unauthorized". Tests that need a cut or chunked transfer write their
// own head instead.
std::string http_reply(const std::string& body, const std::string& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The exact standard error for a body that is not valid JSON: `cause` is the reader's message with
// its line and column, indented by four spaces under "Caused by:".
std::string malformed(const std::string& cause) {
  return "Error: node sent a malformed reply\n\nCaused by:\n    " + cause + "\n";
}

/// No usable base for the default data directory, whatever the machine has.
RunOptions no_home() {
  RunOptions options;
  // Both the Windows and the Unix variables are listed, so the same options serve on either
  // platform.
  options.env = {{"APPDATA", std::nullopt}, {"USERPROFILE", std::nullopt}, {"XDG_DATA_HOME", std::nullopt},
                 {"HOME", std::nullopt}};
  return options;
}

// One case for check_rows. The tables fill it by position, so the order of the fields matters:
// body sent, --snippet or not, then the exact stdout, stderr and exit status expected.
struct ReplyRow {
  std::string body;
  bool snippet;
  std::string out;
  std::string err;
  int status;
};

// Gives each test its own data directory with a cookie file, so that runs do not depend on the
// machine's real one. A test hands call() the raw bytes of a reply and gets back what the program
// printed and its status; what the program sent is then in requests_. Tests that need no node, or
// one that outlives a single run, use run_cli directly.
class RunE2e : public testing::Test {
 protected:
  void SetUp() override {
    datadir_ = fresh_temp_dir("wdmr-run-e2e-");
    // Binary mode keeps the line end as exactly CR LF on Windows too.
    // SendsTheCallWithTheCookieToken expects the bare `t0ken` in the header, so the line end has
    // to be dropped by the program.
    std::ofstream(datadir_ / ".cookie", std::ios::binary) << "t0ken\r\n";
  }
  void TearDown() override { fs::remove_all(datadir_); }

  /// wdmr-cli aimed at a fake node that answers every connection with `reply`.
  RunResult call(const std::string& reply, std::vector<std::string> args, const RunOptions& options = {}) {
    auto node = FakeNode::start({{reply}});
    // ASSERT_TRUE cannot be used here, as it returns without a value; the failure is recorded and
    // an empty result returned by hand.
    EXPECT_TRUE(node.has_value());
    if (!node) return {};
    // The options go in front, so `args` from a test starts with the method name. `args` is a
    // copy, and the caller's list stays as it was.
    args.insert(args.begin(), {"--datadir", utf8(datadir_), "--rpc-port", std::to_string((*node)->port())});
    RunResult result = run_cli(args, options);
    // Copied out before the node is destroyed on return. Each call replaces the list, so it holds
    // the requests of the latest run only.
    requests_ = (*node)->requests();
    return result;
  }

  /// Each reply body as the answer to `getsomething` (with --snippet where the row says so).
  void check_rows(const std::vector<ReplyRow>& rows) {
    for (const ReplyRow& row : rows) {
      // Every row fails at the same source lines, so the trace is what tells which body was at
      // fault. The checks are EXPECTs, and later rows still run.
      SCOPED_TRACE("reply body: " + row.body + (row.snippet ? " (--snippet)" : ""));
      std::vector<std::string> args = {"getsomething"};
      if (row.snippet) args.push_back("--snippet");
      RunResult result = call(http_reply(row.body), args);
      EXPECT_EQ(result.out, row.out);
      EXPECT_EQ(result.err, row.err);
      EXPECT_EQ(result.status, row.status);
    }
  }

  fs::path datadir_;
  std::vector<std::string> requests_;
};

TEST_F(RunE2e, MalformedReplies) {
  check_rows({
                 {"", false, "", malformed("EOF while parsing a value at line 1 column 0"), 1},
                 {"\n", false, "", malformed("EOF while parsing a value at line 2 column 0"), 1},
                 {"<!DOCTYPE html>\n<html></html>", false, "", malformed("expected value at line 1 column 1"), 1},
                 {"\xEF\xBB\xBF{\"result\":1}", false, "", malformed("expected value at line 1 column 1"), 1},
                 {"{\"result\":1} x", false, "", malformed("trailing characters at line 1 column 14"), 1},
                 {"{\"result\":[1,2,]}", false, "", malformed("trailing comma at line 1 column 16"), 1},
                 {std::string(128, '['), false, "", malformed("recursion limit exceeded at line 1 column 128"), 1},
                 {"{\"result\":{\"rust_snippet\":\"a\"}", true, "",
                  malformed("EOF while parsing an object at line 1 column 30"), 1},
             });
}

// Any `error` other than null makes the call fail, even `false` beside a result; Results has the
// null case. Only a string `message` is shown, as it stands: an empty one leaves "Error: " and a
// line feed in it is printed raw. Anything else gives "unknown error".
TEST_F(RunE2e, NodeErrors) {
  check_rows({
                 {R"({"error":{"code":-32601,"message":"Method not found"},"result":null})", false, "",
                  "Error: Method not found\n", 1},
                 {R"({"error":"boom"})", false, "", "Error: unknown error\n", 1},
                 {R"({"error":{"message":42}})", false, "", "Error: unknown error\n", 1},
                 {R"({"error":false,"result":1})", false, "", "Error: unknown error\n", 1},
                 {R"({"error":{"message":""}})", false, "", "Error: \n", 1},
                 {R"({"error":{"message":"first line\nsecond line"}})", false, "",
                  "Error: first line\nsecond line\n", 1},
                 {R"({"error":{"message":"x"}})", true, "", "Error: x\n", 1},
             });
}

TEST_F(RunE2e, Results) {
  // A missing `result`, or a body that is not an object, counts as null, so `42` prints null. Keys
  // come out sorted, and the last of two equal keys wins. 18446744073709551615 is the largest
  // unsigned 64-bit integer and stays exact; the longer number becomes a double, and -0 prints as
  // -0.0 to keep its sign. Control characters are escaped again, while é and the slash are written
  // as they are.
  check_rows({
                 {R"({"result":5,"error":null})", false, "5\n", "", 0},
                 {R"({"result":null})", false, "null\n", "", 0},
                 {"{}", false, "null\n", "", 0},
                 {"[1,2]", false, "null\n", "", 0},
                 {"42", false, "null\n", "", 0},
                 {R"({"result":"abc"})", false, "\"abc\"\n", "", 0},
                 {R"({"result":{"b":1,"a":2}})", false, "{\n  \"a\": 2,\n  \"b\": 1\n}\n", "", 0},
                 {R"({"result":1,"result":2})", false, "2\n", "", 0},
                 {R"({"result":-0})", false, "-0.0\n", "", 0},
                 {R"({"result":1e2})", false, "100.0\n", "", 0},
                 {R"({"result":1.50})", false, "1.5\n", "", 0},
                 {R"({"result":18446744073709551615})", false, "18446744073709551615\n", "", 0},
                 {R"({"result":123456789012345678901})", false, "1.2345678901234567e+20\n", "", 0},
                 {R"({"result":"\u001f"})", false, "\"\\u001f\"\n", "", 0},
                 {"{\"result\":\"\xC3\xA9/\"}", false, "\"\xC3\xA9/\"\n", "", 0},
                 {R"({"result":{"b":[1,2.5,"x"],"a":{},"c":[]}})", false,
                  "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2.5,\n    \"x\"\n  ],\n  \"c\": []\n}\n", "", 0},
             });
}

TEST_F(RunE2e, Snippets) {
  // The snippet is written raw, without quotes or a line feed added, so an empty one prints
  // nothing and still succeeds. A result whose `rust_snippet` is missing or not a string gets the
  // error.
  check_rows({
                 {R"({"result":{"rust_snippet":"a\nb"}})", true, "a\nb", "", 0},
                 {R"({"result":{"rust_snippet":""}})", true, "", "", 0},
                 {R"({"result":{"height":5}})", true, "", "Error: --snippet works only with getreleasecheckpoint\n", 1},
                 {R"({"result":{"rust_snippet":["a"]}})", true, "",
                  "Error: --snippet works only with getreleasecheckpoint\n", 1},
             });
}

TEST_F(RunE2e, StatusOfTheReplyDoesNotMatter) {
  for (std::string status : {"500 Internal Server Error", "401 Unauthorized", "404 Not Found"}) {
    RunResult result = call(http_reply(R"({"result":"fine"})", status), {"getsomething"});
    EXPECT_EQ(result.out, "\"fine\"\n") << status;
    EXPECT_EQ(result.status, 0);
  }
  // With no body there is nothing to parse, and the user sees the JSON error, not one about
  // authorization.
  RunResult empty = call(http_reply("", "401 Unauthorized"), {"getsomething"});
  EXPECT_EQ(empty.err, malformed("EOF while parsing a value at line 1 column 0"));
  EXPECT_EQ(empty.status, 1);
}

TEST_F(RunE2e, SendsTheCallWithTheCookieToken) {
  RunResult result = call(http_reply(R"({"result":[]})"), {"getblock", "00ab", "2"});
  EXPECT_EQ(result.out, "[]\n");
  // Guards the index below, and shows that one run makes one connection.
  ASSERT_EQ(requests_.size(), 1u);
  const std::string& request = requests_[0];
  EXPECT_TRUE(request.starts_with("POST / HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nAuthorization: Bearer t0ken\r\n"), std::string::npos) << request;
  // The whole body is pinned: `00ab` is sent as a string and `2` as a number, which makes 41
  // bytes.
  EXPECT_TRUE(request.ends_with("\r\nContent-Length: 41\r\n\r\n{\"method\":\"getblock\",\"params\":[\"00ab\",2]}"))
      << request;
}

TEST_F(RunE2e, ClosedStdoutIsAnInternalFault) {
  RunOptions options;
  options.out = Output::closed_pipe;
  RunResult result = call(http_reply(R"({"result":"x"})"), {"getsomething"}, options);
  // 101 keeps this apart from the 1 of a failed call and the 2 of a command-line error: the reply
  // was good, and only writing it failed.
  EXPECT_EQ(result.status, 101);
  EXPECT_TRUE(result.err.starts_with("failed printing to stdout: ")) << result.err;
}

// About 10 MB of objects of 16 members each, as a reply.
std::string objects_reply() {
  // Keys run from k10 to k25, so all have the same length. One object is 135 bytes and each repeat
  // adds a comma, so about 73,500 objects are needed. The total ends just above 10,000,000 bytes,
  // below the 10,485,760 at which a body is refused as too big.
  std::string object = "{";
  for (int i = 0; i < 16; ++i) object += (i ? ",\"k" : "\"k") + std::to_string(10 + i) + "\":" + std::to_string(i);
  object += "}";
  std::string reply = R"({"result":[)" + object;
  while (reply.size() < 10'000'000) reply += "," + object;
  return reply + "]}";
}

// A reply that does not fit in memory is a failure like any other: no abort, no core, nothing printed;
// whether the body or the document is what does not fit.
TEST_F(RunE2e, MemoryRunningOutIsReported) {
  if (auto why = test_support::no_address_space_limit()) GTEST_SKIP() << *why;
  // Under 10 MiB the 10 MB body has no room beside the program itself. Under 40 MiB the body fits,
  // as PlainStringOf10MBFitsIn40MiB shows, and it is the tree built from the many small objects
  // that does not.
  const struct {
    std::string reply;
    std::size_t limit_kib;
  } rows[] = {{R"({"result":")" + std::string(10'000'000, 'a') + R"("})", 10 * 1024}, {objects_reply(), 40 * 1024}};
  for (const auto& row : rows) {
    RunOptions options;
    options.address_space_kib = row.limit_kib;
    RunResult result = call(http_reply(row.reply), {"getblock"}, options);
    EXPECT_EQ(result.status, 1) << row.limit_kib;
    EXPECT_EQ(result.err, "Error: out of memory\n");
    EXPECT_EQ(result.out, "");
  }
}

// The tree running out of memory while the body still arrives is not the failure: the transfer's is, as
// when the text was read after it.
TEST_F(RunE2e, TheTransfersFailureWinsOverMemoryRunningOut) {
  if (auto why = test_support::no_address_space_limit()) GTEST_SKIP() << *why;
  const std::string body = objects_reply();
  RunOptions options;
  options.address_space_kib = 40 * 1024;
  // Announces one byte more than is sent, so the connection closes with the JSON complete but the
  // transfer short. The limit and body are those of the second row above, which there end in "out
  // of memory".
  RunResult result = call("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() + 1) + "\r\n\r\n" + body,
                          {"getblock"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error: response body closed before all bytes were read\n");
  EXPECT_EQ(result.out, "");
}

// The document borrows a plain string from the reply, so such a reply needs little more than itself.
TEST_F(RunE2e, PlainStringOf10MBFitsIn40MiB) {
  if (auto why = test_support::no_address_space_limit()) GTEST_SKIP() << *why;
  RunOptions options;
  options.address_space_kib = 40 * 1024;
  const std::string text(10'000'000, 'a');
  RunResult result = call(http_reply(R"({"result":")" + text + R"("})"), {"getblock"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Compared inside EXPECT_TRUE so that a mismatch prints a size and not two texts of 10 MB.
  EXPECT_TRUE(result.out == '"' + text + "\"\n") << result.out.size() << " bytes out";
}

// The reply is read as JSON while it arrives (a chunk a piece here): what the JSON showed before the
// transfer failed does not count, and a number or a character cut by a chunk's end reads as whole.
TEST_F(RunE2e, TheTransfersFailureWinsOverTheJsonReadSoFar) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string too_deep = std::string(128, '[');
  // Chunk sizes are hexadecimal: 80 is the 128 brackets, and c is the 12 bytes of `{"result":[1`,
  // whose 1 joins the 2 of the next chunk as 12. In the same way C3 and A9 meet across chunks as
  // é, while the lone FF becomes U+FFFD. The padded row is 10,485,761 bytes, one over the limit,
  // and its size is reported rather than its depth. Columns run on across chunks, so the x is
  // again at 14.
  const struct {
    std::string reply;
    std::string out;
    std::string err;
    int status;
  } rows[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n[1,]", "",
       "Error: response body closed before all bytes were read\n", 1},
      {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"result\":1}", "",
       "Error: response body closed before all bytes were read\n", 1},
      {chunked + "4\r\n[1,]\r\nzz", "", "Error: Error while decoding chunks\n", 1},
      {chunked + "80\r\n" + too_deep + "\r\n5\r\n[", "", "Error: Error while decoding chunks\n", 1},
      {http_reply(too_deep + std::string(10485761 - too_deep.size(), ' ')), "",
       "Error: response too big for into_string\n", 1},
      {chunked + "c\r\n{\"result\":[1\r\n3\r\n2]}\r\n0\r\n\r\n", "[\n  12\n]\n", "", 0},
      {chunked + "c\r\n{\"result\":\"\xC3\r\n5\r\n\xA9\\n\"}\r\n0\r\n\r\n", "\"\xC3\xA9\\n\"\n", "", 0},
      {chunked + "b\r\n{\"result\":\"\r\n4\r\n\xFFz\"}\r\n0\r\n\r\n", "\"\xEF\xBF\xBDz\"\n", "", 0},
      {chunked + "b\r\n{\"result\":1\r\n3\r\n} x\r\n0\r\n\r\n", "",
       malformed("trailing characters at line 1 column 14"), 1},
  };
  for (const auto& row : rows) {
    // Cut to 120 bytes because one of the replies is over 10 MB.
    SCOPED_TRACE("reply: " + row.reply.substr(0, 120));
    RunResult result = call(row.reply, {"getsomething"});
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(result.status, row.status);
  }
}

TEST_F(RunE2e, EarliestFailureDecides) {
  // Unknown network, no data directory and no node: only the network is reported.
  RunResult network = run_cli({"--network", "Regtest", "--rpc-port", "1", "getblockcount"}, no_home());
  EXPECT_EQ(network.err, "Error: unknown network `Regtest`\n");
  EXPECT_EQ(network.out, "");
  EXPECT_EQ(network.status, 1);

  // A port that is not a number is a command-line error, before the network is looked at.
  RunResult port = run_cli({"--network", "nonet", "--rpc-port", "abc", "getblockcount"}, no_home());
  EXPECT_EQ(port.status, 2);
  EXPECT_EQ(port.out, "");
  EXPECT_TRUE(port.err.starts_with("error: ")) << port.err;
  EXPECT_NE(port.err.find("--rpc-port"), std::string::npos) << port.err;
  // The bad network name must not appear, which shows that the port was rejected first.
  EXPECT_EQ(port.err.find("nonet"), std::string::npos) << port.err;

  // No data directory at all, with a node waiting: no call is made.
  auto node = FakeNode::start({{http_reply(R"({"result":1})")}});
  ASSERT_TRUE(node.has_value());
  RunResult homeless = run_cli({"--rpc-port", std::to_string((*node)->port()), "getblockcount"}, no_home());
  EXPECT_EQ(homeless.err,
            "Error: no home or application data folder for this account; give the node's with --datadir\n");
  EXPECT_EQ(homeless.status, 1);

  // --help after a valid call: only the help screen; no cookie is read (there is none) and no call is made.
  RunResult help = run_cli({"--datadir", utf8(datadir_ / "missing"), "--rpc-port", std::to_string((*node)->port()),
                            "getblockcount", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Wendmoor node RPC client\n")) << help.out;
  EXPECT_EQ(help.err, "");
  // Covers the run without a data directory as well, since both were pointed at this node.
  EXPECT_TRUE((*node)->requests().empty());
}

TEST_F(RunE2e, NoNodeListening) {
  std::uint16_t port = 0;
  {
    // Port 0 lets the system pick a free port. The listener lives only in this block, so the
    // number is known but nobody listens on it when the program runs.
    auto listener = platform::TcpListener::bind_loopback(0);
    ASSERT_TRUE(listener.has_value());
    port = listener->port();
  }
  RunResult result = run_cli({"--datadir", utf8(datadir_), "--rpc-port", std::to_string(port), "getblockcount"});
  const std::string p = std::to_string(port);
  const std::string head = "Error: could not reach the node on port " + p + ": http://127.0.0.1:" + p +
                           "/: Connection Failed: Connect error: ";
  // Has to be an ASSERT: the length computed below would wrap around if the text were shorter than
  // `head` plus its line feed.
  ASSERT_TRUE(result.err.starts_with(head) && result.err.ends_with("\n")) << result.err;
  // Only the part between `head` and the final line feed is the system's own text, so only its
  // form is checked.
  EXPECT_TRUE(test_support::is_os_error_text(result.err.substr(head.size(), result.err.size() - head.size() - 1)))
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
