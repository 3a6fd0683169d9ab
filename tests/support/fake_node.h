#pragma once
// A stand-in node for tests: a listener on 127.0.0.1 served by its own thread. It reads each request
// (the head up to its empty line, then Content-Length bytes), keeps its exact bytes, and answers with
// exact bytes chosen by the test. Several can run at once (e.g. one redirecting to another).
//
//   auto node = FakeNode::start({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"}});
//   ... call port (*node)->port() ...
//   (*node)->requests()  // what arrived, one string per connection
//
// After its bytes each connection is closed, so a reply cut short (mid-line, mid-body) is just shorter
// bytes; `hang` instead keeps the connection open, unanswered beyond the bytes, until the node stops.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket.h"

struct FakeReply {
  std::string bytes;
  bool hang = false;
};

class FakeNode {
 public:
  /// Listens on the address and port (0: any free one). The n-th connection gets replies[n]; the last one repeats.
  static std::expected<std::unique_ptr<FakeNode>, std::string> start(
      std::vector<FakeReply> replies, std::uint16_t port = 0,
      platform::IpAddress address = platform::Ipv4Address{0x7f000001});
  ~FakeNode();  ///< stop()
  FakeNode(const FakeNode&) = delete;
  FakeNode& operator=(const FakeNode&) = delete;

  std::uint16_t port() const;
  /// "http://127.0.0.1:{port}" (or "http://[::1]:{port}") followed by the path.
  std::string url(const std::string& path = "/") const;
  /// The exact bytes of every request so far, in the order they came.
  std::vector<std::string> requests() const;
  /// Waits until at least `count` requests are in; false when the time runs out first.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  /// Closes every connection (hanging ones too) and the listener; idempotent.
  void stop();

  struct State;

 private:
  explicit FakeNode(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
