// A whole session against wdmr-devnode: it writes its cookie where the client looks by default, answers
// the client's calls, turns away a wrong token and broken requests, survives clients that leave early,
// and takes its cookie away when it stops.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

using test_support::EnvChange;
using test_support::fresh_temp_dir;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::utf8;

// Runs the dev node as a separate process and judges it by its streams, exit status, cookie file
// and socket replies. The fixture starts the node on a thread, waits until the cookie holds a
// whole token, and lets each test drive the node with the client program or with raw bytes. The
// node's result is written by that thread, so it may be read only after stop() has joined it. The
// tests outside the fixture start node processes of their own, for the command line and for a run
// short of memory.
bool is_hex_id(std::string_view text) {
  auto hex_digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return text.size() == 64 && std::ranges::all_of(text, hex_digit);
}

// Binding to port 0 makes the system pick an unused port. The listener lives only until the
// return, so that the node can bind the same number afterwards; 0 means that no port could be had.
std::uint16_t free_port() {
  auto listener = platform::TcpListener::bind_loopback(0);
  return listener ? listener->port() : 0;
}

// A file that cannot be opened gives an empty string, which is_hex_id rejects, so the wait in
// SetUp goes on.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Sends raw bytes to the port and returns whatever comes back until the node closes.
std::string exchange(std::uint16_t port, const std::string& bytes) {
  auto stream = platform::TcpStream::connect(*platform::parse_ipv4("127.0.0.1"), port, std::chrono::seconds(10));
  // A failure comes back as text, so the caller's check for a status line fails and prints the
  // reason.
  if (!stream) return "connect failed: " + stream.error().describe();
  if (!stream->write_all(bytes)) return "write failed";
  std::string received;
  char chunk[4096];
  for (;;) {
    auto got = stream->read_some(chunk);
    // A read error ends the loop just as zero bytes do, so the part already received is still
    // returned and judged.
    if (!got || *got == 0) return received;
    received.append(chunk, *got);
  }
}

constexpr const char* kDevnodeName = test_support::kWindows ? "wdmr-devnode.exe" : "wdmr-devnode";

// Returns only when the process has ended, since the result holds its exit status; a node that is
// to keep serving needs a thread of its own.
RunResult run_devnode(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return test_support::run_program(test_support::own_folder() / kDevnodeName, args, options);
}

// Help, a rejected word and a failed write to standard output end as they do for the client.
TEST(DevnodeCommandLine, StreamsAndStatuses) {
  RunResult help = run_devnode({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.find("\nUsage: wdmr-devnode") != std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  // 65536 is one more than a 16-bit port can hold, so the argument itself is refused.
  RunResult rejected = run_devnode({"--rpc-port", "65536"});
  EXPECT_EQ(rejected.status, 2);
  EXPECT_EQ(rejected.out, "");
  EXPECT_TRUE(rejected.err.starts_with("error: ")) << rejected.err;

  RunOptions closed;
  closed.out = test_support::Output::closed_pipe;
  RunResult unwritten = run_devnode({"--help"}, closed);
  EXPECT_EQ(unwritten.status, 101);
  const std::string prefix = "failed printing to stdout: ";
  ASSERT_TRUE(unwritten.err.starts_with(prefix) && unwritten.err.ends_with("\n")) << unwritten.err;
  // The prefix and the final line feed are cut off, which leaves the system's own words to be
  // checked.
  EXPECT_TRUE(test_support::is_os_error_text(
      std::string_view(unwritten.err).substr(prefix.size(), unwritten.err.size() - prefix.size() - 1)))
      << unwritten.err;
}

// A request that does not fit in memory ends the node as any failure does, its cookie taken away.
TEST(DevnodeMemory, RunningOutIsReported) {
  if (auto why = test_support::no_address_space_limit()) GTEST_SKIP() << *why;
  const fs::path datadir = fresh_temp_dir("wdmr-devnode-memory-");
  const std::uint16_t port = free_port();
  RunOptions limited;
  limited.address_space_kib = 16 * 1024;  // enough to start, not to hold a 15 MB request twice over
  RunResult result;
  std::thread node([&] {
    result = run_devnode({"--datadir", utf8(datadir), "--rpc-port", std::to_string(port)}, limited);
  });
  // Waits at most 600 times 50 ms, about 30 seconds, for the cookie to appear before the large
  // request is sent.
  for (int i = 0; i < 600 && !fs::exists(datadir / ".cookie"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string body = R"({"method":"getblockcount","params":[")" + std::string(15'000'000, 'a') + R"("]})";
  // In parentheses: std::exchange is not meant.
  (exchange)(port, "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  // No stop is sent: the node has to end by itself, or join() would go on waiting. Only after it
  // may result be read.
  node.join();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.ends_with("\nwdmr-devnode: out of memory\n")) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(datadir / ".cookie"));
  fs::remove_all(datadir);
}

/// A dev node on a free port with its own APPDATA, run on a thread until it stops.
class DevnodeSession : public testing::Test {
 protected:
  void SetUp() override {
    appdata_ = fresh_temp_dir("wdmr-devnode-e2e-");
    port_ = free_port();
    // A failed ASSERT leaves SetUp before the thread exists, and TearDown still runs; that is why
    // it asks joinable() first.
    ASSERT_NE(port_, 0);
    cookie_ = appdata_ / "Wendmoor" / "node" / "regtest" / ".cookie";
    node_ = std::thread([this] {
      node_result_ = run_devnode({"--rpc-port", std::to_string(port_)}, env());
    });
    // The cookie is written once the port is listening; wine's first start can be slow. The file exists
    // a moment before its token is in it.
    for (int i = 0; i < 600 && !is_hex_id(token_); ++i) {
      // The whole file is read again each round until it is exactly 64 hex digits, and the sleep
      // is skipped once it is.
      if (fs::exists(cookie_)) token_ = read_whole(cookie_);
      if (!is_hex_id(token_)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(is_hex_id(token_)) << "the dev node wrote no whole cookie at " << utf8(cookie_);
  }

  void TearDown() override {
    // A test that called stop() has joined the thread already. In the other tests the node is
    // still running, and destroying a joinable std::thread would end the whole test program.
    if (node_.joinable()) {
      stop();
    }
    fs::remove_all(appdata_);
  }

  // Node and client get the same APPDATA, so the client finds the node's cookie without being told
  // where it is.
  RunOptions env() const {
    RunOptions options;
    options.env = {EnvChange{"APPDATA", utf8(appdata_)}};
    return options;
  }

  /// The client with the session's APPDATA, aimed at the session's port.
  RunResult cli(std::vector<std::string> args) {
    // The port goes in front of the test's own arguments: {"stop"} becomes --rpc-port, the number,
    // stop.
    args.insert(args.begin(), {"--rpc-port", std::to_string(port_)});
    return test_support::run_cli(args, env());
  }

  // The join waits for the node to exit, so node_result_ is complete on return. A second call
  // would throw, as the thread is no longer joinable.
  RunResult stop() {
    RunResult stopped = cli({"stop"});
    node_.join();
    return stopped;
  }

  fs::path appdata_;
  fs::path cookie_;
  std::uint16_t port_ = 0;
  std::string token_;
  std::thread node_;
  RunResult node_result_;
};

TEST_F(DevnodeSession, ServesTheClientAndRemovesItsCookieOnStop) {
  EXPECT_TRUE(is_hex_id(token_)) << token_;
  if (!test_support::kWindows) {
    // Mode 0600: the token lets a caller in, so only the owner may read it.
    EXPECT_EQ(fs::status(cookie_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }

  RunResult count = cli({"getblockcount"});
  EXPECT_EQ(count.status, 0);
  EXPECT_EQ(count.out, "120\n");
  EXPECT_EQ(count.err, "");

  RunResult hash = cli({"getblockhash", "1"});
  EXPECT_EQ(hash.status, 0);
  // 67 characters are 64 hex digits, two quotation marks and a line feed, as a string result is
  // printed as JSON.
  ASSERT_TRUE(hash.out.size() == 67 && hash.out.starts_with('"') && hash.out.ends_with("\"\n") &&
              is_hex_id(std::string_view(hash.out).substr(1, 64)))
      << hash.out;
  RunResult block = cli({"getblock", "1"});
  EXPECT_EQ(block.status, 0);
  EXPECT_TRUE(block.out.starts_with("{\n  \"bits\": \"207fffff\",\n")) << block.out.substr(0, 200);
  // Only the line feed is taken off the hash here; its quotation marks stay, to match the JSON
  // member.
  EXPECT_NE(block.out.find("\n  \"hash\": " + hash.out.substr(0, hash.out.size() - 1) + ",\n"), std::string::npos);
  EXPECT_TRUE(block.out.ends_with("\n}\n"));
  EXPECT_EQ(cli({"getblock", hash.out.substr(1, 64)}).out, block.out);

  RunResult snippet = cli({"getreleasecheckpoint", "--snippet"});
  EXPECT_EQ(snippet.status, 0);
  EXPECT_TRUE(snippet.out.starts_with("ReleaseCheckpoint {\n")) << snippet.out;
  // The snippet is printed raw, so no quotation mark and no line feed follows the closing brace.
  EXPECT_TRUE(snippet.out.ends_with("}")) << snippet.out;
  EXPECT_EQ(snippet.err, "");

  // An argument that is valid JSON is sent as that value and other text as a string: 12 comes back
  // as a number, word as text.
  RunResult echo = cli({"echo", "word", "12", "[true,null]"});
  EXPECT_EQ(echo.out, "[\n  \"word\",\n  12,\n  [\n    true,\n    null\n  ]\n]\n");

  RunResult unknown = cli({"getbalance"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "Error: Method not found\n");

  RunResult stopped = stop();
  EXPECT_EQ(stopped.status, 0);
  EXPECT_EQ(stopped.out, "\"wdmr-devnode stopping\"\n");
  EXPECT_EQ(node_result_.status, 0);
  EXPECT_FALSE(fs::exists(cookie_));
  EXPECT_EQ(node_result_.err.find(token_), std::string::npos) << "the token must not be shown";
  EXPECT_TRUE(node_result_.err.starts_with("listening on 127.0.0.1:" + std::to_string(port_) + ", cookie " +
                                           utf8(cookie_) + "\n"))
      << node_result_.err;
}

TEST_F(DevnodeSession, WrongOrMissingTokenIsTurnedAway) {
  const fs::path other = appdata_ / "other";
  const std::string expected = "Error: unauthorized: wrong or missing bearer token\n";
  // A wrong token of the right length, a cookie that is only a line feed, and the real token with
  // one character more, which must not pass on its matching start.
  for (const std::string& cookie : {std::string(64, '0'), std::string("\n"), token_ + "x"}) {
    fs::create_directories(other);
    // The temporary stream closes at the end of this statement, so the cookie is written out
    // before the client starts.
    std::ofstream(other / ".cookie", std::ios::binary) << cookie;
    RunResult result = cli({"--datadir", utf8(other), "getblockcount"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, expected);
  }
  std::string reply = exchange(port_, "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 401 Unauthorized\r\n")) << reply;
}

TEST_F(DevnodeSession, MalformedRequestsGet400AndEarlyLeaversDoNotStopIt) {
  // The first two carry no token and still get 400, not 401, so a broken head is reported before
  // the token is missed. The third has the right token, so that its broken body is what counts.
  const std::vector<std::string> broken = {
      "GARBAGE\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n",
      "POST / HTTP/1.1\r\nAuthorization: Bearer " + token_ + "\r\nContent-Length: 3\r\n\r\n{]}",
  };
  for (const std::string& bytes : broken) {
    std::string reply = exchange(port_, bytes);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 Bad Request\r\n")) << bytes << "\n->\n" << reply;
    // -32700 is the JSON-RPC code for a parse error.
    EXPECT_NE(reply.find("\r\n\r\n{\"error\":{\"code\":-32700,"), std::string::npos) << reply;
  }

  // Leaving at once, halfway through the head, halfway through the body, and before a 9 MB reply is read.
  const std::string bulk = R"({"method":"getblock","params":[1,3]})";
  for (const std::string& bytes :
       {std::string(), std::string("POST / HT"), std::string("POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"me"),
        "POST / HTTP/1.1\r\nAuthorization: Bearer " + token_ + "\r\nContent-Length: " +
            std::to_string(bulk.size()) + "\r\n\r\n" + bulk}) {
    // The stream is destroyed at the end of each round without a single read, which is how the
    // client leaves.
    auto stream = platform::TcpStream::connect(*platform::parse_ipv4("127.0.0.1"), port_, std::chrono::seconds(10));
    ASSERT_TRUE(stream.has_value());
    if (!bytes.empty()) {
      ASSERT_TRUE(stream->write_all(bytes).has_value());
    }
  }
  RunResult count = cli({"getblockcount"});
  EXPECT_EQ(count.status, 0);
  EXPECT_EQ(count.out, "120\n");
}

TEST_F(DevnodeSession, BulkBlockReachesTheClientWhole) {
  RunResult block = cli({"getblock", "2", "3"});
  EXPECT_EQ(block.status, 0) << block.err;
  EXPECT_EQ(block.err, "");
  // The size rules out a large loss in the middle, and the closing brace a missing end.
  EXPECT_GT(block.out.size(), 9'000'000u);
  EXPECT_TRUE(block.out.ends_with("\n}\n"));
}

}  // namespace
