// What one call commits on Windows, where committed memory counts against the system's commit limit
// whether or not it is ever touched: memory is committed as the reply is read, not for all it might be.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "json/reader.h"
#include "platform/memory.h"
#include "rpc/request.h"
#include "support/fake_node.h"

namespace {

using namespace std::chrono_literals;

// The process's committed private memory, region by region as VirtualQuery reports it.
std::size_t committed_bytes() {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
  }
  return total;
}

std::size_t grown_since(std::size_t before) {
  const std::size_t now = committed_bytes();
  return now > before ? now - before : 0;
}

std::string http_reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Measured while the reply and its document are both held, as they are when the result is written: a
// plain string, and objects of 16 members that hold 64-character strings, as a block's transactions do.
TEST(CommitCharge, ReplyAndDocumentStayWithinThreeTimesTheReply) {
  std::string object = "{";
  for (int i = 0; i < 16; ++i)
    object += (i ? ",\"k" : "\"k") + std::to_string(10 + i) + "\":\"" + std::string(64, 'a' + i) + '"';
  object += "}";
  std::string objects = R"({"result":[)" + object;
  while (objects.size() < 10'000'000) objects += "," + object;
  objects += "]}";
  for (const std::string& body : {R"({"result":")" + std::string(10'000'000, 'a') + R"("})", objects}) {
    auto node = FakeNode::start({{http_reply(body)}});
    ASSERT_TRUE(node) << node.error();
    const std::size_t before = committed_bytes();
    auto text = rpc::send_rpc({(*node)->port(), "T"}, "{}");
    ASSERT_TRUE(text);
    auto document = json::read_json(*text);
    ASSERT_TRUE(document);
    EXPECT_LE(grown_since(before), 3 * body.size()) << body.substr(0, 20);
  }
}

// A node that announces the largest body allowed and sends 5 bytes of it.
TEST(CommitCharge, PromisedButUnsentBodyCommitsWhatArrivedAndOneStep) {
  auto node = FakeNode::start({{"HTTP/1.1 200 OK\r\nContent-Length: 10485760\r\n\r\nabcde", true}});
  ASSERT_TRUE(node) << node.error();
  std::promise<std::size_t> started;
  auto baseline = started.get_future();
  auto pending = std::async(std::launch::async, [&, port = (*node)->port()] {
    started.set_value(committed_bytes());
    return rpc::send_rpc({port, "T"}, "{}");
  });
  const std::size_t before = baseline.get();
  // The client is waiting for the rest by now; the most it ever held is what counts.
  std::size_t most = 0;
  for (auto end = std::chrono::steady_clock::now() + 500ms; std::chrono::steady_clock::now() < end;) {
    most = std::max(most, grown_since(before));
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
  (*node)->stop();
  EXPECT_FALSE(pending.get());
  EXPECT_LE(most, 5 + platform::kLargeBlock);
}

}  // namespace
