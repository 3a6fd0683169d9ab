/*
 * Plays a scripted HTTP peer on its own thread: connections are taken one at a time, and each
 * request is read and recorded before its reply goes out. One mutex guards the request list and
 * the stopping flag, and one condition variable announces changes to both. Stopping sets the flag,
 * wakes the thread, joins it and then drops the listener, because the thread uses the listener
 * without holding the lock.
 */
#include "support/fake_node.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/socket.h"

struct FakeNode::State {
  State(platform::TcpListener bound, platform::IpAddress local, std::vector<FakeReply> scripted)
      : listener(std::move(bound)), address(local), port(listener->port()), replies(std::move(scripted)) {}

  // Declared before port, which is initialised by asking this listener, so that a request for port
  // 0 ends up as the real number.
  std::optional<platform::TcpListener> listener;  // reset on stop: later connects are refused
  platform::IpAddress address;
  std::uint16_t port;
  std::vector<FakeReply> replies;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::string> requests;
  bool stopping = false;
  std::thread thread;

  void serve();
  void answer(platform::TcpStream& connection, const FakeReply& reply);
};

namespace {

std::optional<std::size_t> content_length(const std::string& head) {
  std::string lower;
  for (char c : head) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  // The leading line break makes the name match only at the start of a header line; it is part of
  // the 17 characters skipped below.
  std::size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return std::nullopt;
  std::size_t i = at + 17;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
  std::size_t length = 0;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) length = length * 10 + static_cast<std::size_t>(head[i] - '0');
  return length;
}

// The head and its Content-Length body, or whatever came before the peer closed.
std::string read_request(platform::TcpStream& connection) {
  std::string bytes;
  std::optional<std::size_t> total;
  char buffer[4096];
  while (!total || bytes.size() < *total) {
    auto got = connection.read_some(buffer);
    if (!got || *got == 0) break;
    bytes.append(buffer, *got);
    if (!total) {
      std::size_t end = bytes.find("\r\n\r\n");
      // The total counts from the first byte: a blank line found at offset 50 with a
      // Content-Length of 2 gives 50 + 4 + 2 = 56.
      if (end != std::string::npos) total = end + 4 + content_length(bytes.substr(0, end + 2)).value_or(0);
    }
  }
  return bytes;
}

}  // namespace

void FakeNode::State::answer(platform::TcpStream& connection, const FakeReply& reply) {
  std::string request = read_request(connection);
  {
    // Recorded before the reply is written, so a client that has its answer can already find its
    // request in the list.
    std::lock_guard lock(mutex);
    requests.push_back(std::move(request));
  }
  changed.notify_all();
  (void)connection.write_all(reply.bytes);
  if (reply.hang) {
    std::unique_lock lock(mutex);
    // Holds the serving thread too, so no further connection is accepted until the stop.
    changed.wait(lock, [&] { return stopping; });
  }
  connection.shutdown_write();
}

void FakeNode::State::serve() {
  for (std::size_t served = 0;; ++served) {
    auto connection = listener->accept();
    {
      std::lock_guard lock(mutex);
      // The connection that stop() makes to wake the accept ends here, neither recorded nor
      // answered.
      if (stopping || !connection) return;
    }
    // With two replies, connections 0, 1 and 2 get replies 0, 1 and 1. start() puts in an empty
    // reply when given none, so the subtraction cannot wrap.
    answer(*connection, replies[std::min(served, replies.size() - 1)]);
  }
}

std::expected<std::unique_ptr<FakeNode>, std::string> FakeNode::start(std::vector<FakeReply> replies,
                                                                      std::uint16_t port, platform::IpAddress address) {
  if (replies.empty()) replies.push_back({});
  auto listener = platform::TcpListener::bind(address, port);
  if (!listener) return std::unexpected("cannot listen on port " + std::to_string(port) + ": " + listener.error().describe());
  auto state = std::make_unique<State>(std::move(*listener), address, std::move(replies));
  // The raw pointer stays valid when the unique_ptr moves into the FakeNode, since the State
  // itself does not move.
  state->thread = std::thread([raw = state.get()] { raw->serve(); });
  return std::unique_ptr<FakeNode>(new FakeNode(std::move(state)));
}

FakeNode::FakeNode(std::unique_ptr<State> state) : state_(std::move(state)) {}

FakeNode::~FakeNode() { stop(); }

std::uint16_t FakeNode::port() const { return state_->port; }

std::string FakeNode::url(const std::string& path) const {
  const auto* v6 = std::get_if<platform::Ipv6Address>(&state_->address);
  const std::string host = v6 ? "[" + platform::ipv6_text(*v6) + "]" : "127.0.0.1";
  return "http://" + host + ":" + std::to_string(port()) + path;
}

std::vector<std::string> FakeNode::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

bool FakeNode::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->requests.size() >= count; });
}

void FakeNode::stop() {
  {
    std::lock_guard lock(state_->mutex);
    // The destructor comes through here after an explicit stop(); joining the thread a second time
    // would throw.
    if (state_->stopping) return;
    state_->stopping = true;
  }
  state_->changed.notify_all();
  // A connection of our own wakes the accept.
  (void)platform::TcpStream::connect(state_->address, port(), std::chrono::seconds(5));
  state_->thread.join();
  state_->listener.reset();
}
