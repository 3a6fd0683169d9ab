// Every allocation of a run made to fail in turn (support/alloc_fault.cpp), first from that one on, then
// that one alone. Each run must end as a normal run ends, the failure tolerated, or as running out of
// memory ends: status 1, the program's one line on standard error, nothing on standard output. Never an
// abort, a crash, a hang, another message or a stray byte.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "support/e2e.h"
#include "support/fake_node.h"

namespace {

namespace fs = std::filesystem;

using test_support::EnvChange;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::utf8;

constexpr const char* kExe = test_support::kWindows ? ".exe" : "";
const fs::path kFaultCli = test_support::own_folder() / (std::string("wdmr-cli-alloc-fault") + kExe);
const fs::path kFaultDevnode = test_support::own_folder() / (std::string("wdmr-devnode-alloc-fault") + kExe);

std::string http_reply(const std::string& body, const std::string& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::uint16_t free_port() {
  auto listener = platform::TcpListener::bind_loopback(0);
  return listener ? listener->port() : 0;
}

std::string shown(const std::string& text) { return text.size() > 300 ? text.substr(0, 300) + "..." : text; }

/// One run of the program under test with WDMR_ALLOC_FAULT set to `mode`.
using FaultedRun = std::function<RunResult(const std::string& mode)>;
/// Whether a run ended as a normal one does, or as one that ran out of memory.
using Outcome = std::function<bool(const RunResult&)>;

/// How wdmr-cli ends when memory runs out.
bool cli_out_of_memory(const RunResult& r) {
  return r.status == 1 && r.out.empty() && r.err == "Error: out of memory\n";
}

/// Counts a run's allocations, then fails each in turn in both modes.
void sweep(const FaultedRun& run, const Outcome& normal, const Outcome& out_of_memory = cli_out_of_memory) {
  RunResult counted = run("count");
  const std::string marker = "allocations: ";
  const std::size_t at = counted.err.rfind(marker);
  ASSERT_NE(at, std::string::npos) << shown(counted.err);
  const unsigned long count = std::stoul(counted.err.substr(at + marker.size()));
  counted.err.erase(at);
  ASSERT_TRUE(normal(counted)) << "status " << counted.status << ", stderr " << shown(counted.err);
  ASSERT_GT(count, 0u);

  for (const std::string mode : {"from:", "at:"}) {
    unsigned long tolerated = 0;
    unsigned long reported = 0;
    int faults = 0;
    for (unsigned long n = 1; n <= count; ++n) {
      RunResult result = run(mode + std::to_string(n));
      if (out_of_memory(result)) {
        ++reported;
      } else if (normal(result)) {
        ++tolerated;
      } else if (++faults <= 5) {
        ADD_FAILURE() << mode << n << " of " << count << ": status " << result.status << ", stdout "
                      << result.out.size() << " bytes: " << shown(result.out) << "\nstderr: " << shown(result.err);
      }
    }
    std::cout << count << " allocations; " << mode << "N: " << tolerated << " normal, " << reported
              << " out of memory, " << faults << " wrong\n";
    EXPECT_EQ(faults, 0) << mode;
  }
}

Outcome exactly(const std::string& out, const std::string& err, int status) {
  return [=](const RunResult& r) { return r.status == status && r.out == out && r.err == err; };
}

/// The test copy of wdmr-cli against fake nodes, with a cookie of its own.
class CliSweep : public testing::Test {
 protected:
  void SetUp() override {
    datadir_ = test_support::fresh_temp_dir("wdmr-alloc-fault-");
    std::ofstream(datadir_ / ".cookie", std::ios::binary) << "t0ken\n";
  }
  void TearDown() override { fs::remove_all(datadir_); }

  FaultedRun cli(std::uint16_t port, const std::vector<std::string>& call,
                 test_support::Output out = test_support::Output::capture) const {
    std::vector<std::string> args = {"--datadir", utf8(datadir_), "--rpc-port", std::to_string(port)};
    args.insert(args.end(), call.begin(), call.end());
    return [args, out](const std::string& mode) {
      RunOptions options;
      options.env = {EnvChange{"WDMR_ALLOC_FAULT", mode}};
      options.out = out;
      return test_support::run_program(kFaultCli, args, options);
    };
  }

  /// The call against a node that answers every connection with `reply`.
  void sweep_call(const std::string& reply, const std::vector<std::string>& call, const Outcome& normal) {
    auto node = FakeNode::start({{reply}});
    ASSERT_TRUE(node.has_value());
    sweep(cli((*node)->port(), call), normal);
  }

  fs::path datadir_;
};

TEST_F(CliSweep, SmallCall) {
  sweep_call(http_reply(R"({"result":120,"error":null,"id":null})"), {"getblockcount"}, exactly("120\n", "", 0));
}

TEST_F(CliSweep, FiveWordsWithAnObject) {
  sweep_call(http_reply(R"({"result":[1,2]})"),
             {"getsomething", "text", "12", "true", R"({"k":[1,{"x":null}],"b":"c"})", "[2.5,[]]"},
             exactly("[\n  1,\n  2\n]\n", "", 0));
}

TEST_F(CliSweep, ErrorObject) {
  sweep_call(http_reply(R"({"result":null,"error":{"code":-5,"message":"Block not found"}})"), {"getblock", "x"},
             exactly("", "Error: Block not found\n", 1));
}

TEST_F(CliSweep, MalformedReply) {
  sweep_call(http_reply(R"({"result":[1,2,]})"), {"getsomething"},
             exactly("", "Error: node sent a malformed reply\n\nCaused by:\n    trailing comma at line 1 column 16\n", 1));
}

TEST_F(CliSweep, Redirect) {
  auto target = FakeNode::start({{http_reply(R"({"result":{"b":"x","a":[]}})")}});
  ASSERT_TRUE(target.has_value());
  auto first = FakeNode::start({{"HTTP/1.1 302 Found\r\nLocation: " + (*target)->url("/next") +
                                 "\r\nContent-Length: 0\r\n\r\n"}});
  ASSERT_TRUE(first.has_value());
  sweep(cli((*first)->port(), {"getsomething"}), exactly("{\n  \"a\": [],\n  \"b\": \"x\"\n}\n", "", 0));
}

// Output of one writer's piece and a bit: the piece goes straight out, the rest waits in the output buffer.
TEST_F(CliSweep, OutputLongerThanOnePiece) {
  const std::string text(280'000, 'a');
  sweep_call(http_reply(R"({"result":")" + text + R"("})"), {"getsomething"}, exactly('"' + text + "\"\n", "", 0));
}

// Standard output that takes no byte: the report of that failure is made when the run is over.
TEST_F(CliSweep, StdoutThatCannotBeWritten) {
  auto node = FakeNode::start({{http_reply(R"({"result":120})")}});
  ASSERT_TRUE(node.has_value());
  const std::string failed = "failed printing to stdout: ";
  sweep(cli((*node)->port(), {"getblockcount"}, test_support::Output::closed_pipe), [&](const RunResult& r) {
    return r.status == 101 && r.err.starts_with(failed) && r.err.ends_with("\n") &&
           test_support::is_os_error_text(std::string_view(r.err).substr(failed.size(), r.err.size() - failed.size() - 1));
  });
}

// The 10 MiB verbose block that the benchmarks time, served by support/reply_server.py on the port it
// names: the longest output, whose last piece is gathered in the output buffer after most has gone out.
TEST_F(CliSweep, VerboseBlock) {
  const char* port = std::getenv("WDMR_REPLY_PORT");
  if (!port) GTEST_SKIP() << "run by support/reply_server.py, which serves the block";
  const std::vector<std::string> call = {"getblock", "00ab", "3"};
  std::vector<std::string> args = {"--datadir", utf8(datadir_), "--rpc-port", port};
  args.insert(args.end(), call.begin(), call.end());
  // The shipped program's output is the normal one.
  RunResult expected = test_support::run_cli(args);
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_GT(expected.out.size(), 13'000'000u);
  sweep(cli(static_cast<std::uint16_t>(std::stoul(port)), call), exactly(expected.out, "", 0));
}

// The test copy of the dev node started, asked one call by the shipped client, and stopped.
TEST(DevnodeSweep, OneCall) {
  const fs::path datadir = test_support::fresh_temp_dir("wdmr-alloc-fault-node-");
  std::string listening;
  auto run = [&](const std::string& mode) {
    const std::uint16_t port = free_port();
    const std::vector<std::string> args = {"--datadir", utf8(datadir), "--rpc-port", std::to_string(port)};
    listening = "listening on 127.0.0.1:" + std::to_string(port) + ", cookie " + utf8(datadir / ".cookie") + "\n";
    RunOptions options;
    options.env = {EnvChange{"WDMR_ALLOC_FAULT", mode}};
    // A run that aborted left its cookie behind, and the next would call before its node listens.
    fs::remove(datadir / ".cookie");
    std::atomic<bool> ended{false};
    RunResult result;
    std::thread node([&] {
      result = test_support::run_program(kFaultDevnode, args, options);
      ended = true;
    });
    std::error_code no_file;
    while (!ended && fs::file_size(datadir / ".cookie", no_file) != 64)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!ended) {
      std::vector<std::string> call = args;
      call.push_back("getblockcount");
      test_support::run_cli(call);
      call.back() = "stop";
      test_support::run_cli(call);
    }
    node.join();
    return result;
  };
  // Memory may run out before the node listens or after; the port changes from run to run, so each
  // outcome is checked against the latest run's line.
  const std::string oom = "wdmr-devnode: out of memory\n";
  sweep(
      run, [&](const RunResult& r) { return r.status == 0 && r.out.empty() && r.err == listening + "stopped\n"; },
      [&](const RunResult& r) {
        return r.status == 1 && r.out.empty() && (r.err == oom || r.err == listening + oom);
      });
  fs::remove_all(datadir);
}

}  // namespace
