/*
 * Checks the parsing and writing of address literals, host lookup, and streams and listeners over
 * real loopback connections. Listeners are bound to port 0 and asked for the port they got, so the
 * tests need no fixed port to be free. Cases that depend on the machine, such as IPv6 loopback or
 * a connect that stays unanswered, are skipped where the system does not offer them.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <new>
#include <thread>

// The resolver's own codes, to feed its failure texts.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <netdb.h>
#endif

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr Ipv4Address kLoopback{0x7f000001};

TEST(Ipv4Literal, ReadsDottedQuadsOnly) {
  EXPECT_EQ(parse_ipv4("127.0.0.1"), kLoopback);
  EXPECT_EQ(parse_ipv4("255.255.255.255"), Ipv4Address{0xffffffff});
  // Each text breaks one rule: among them a missing or empty part, a trailing dot or space, a
  // value over 255 and a part of four digits.
  for (const char* text : {"", "127.0.0", "127.0.0.1.", "256.0.0.1", "1.2.3.4 ", "a.b.c.d", "1..2.3", "1234.0.0.1"})
    EXPECT_EQ(parse_ipv4(text), std::nullopt) << text;
}

TEST(Ipv6Literal, ReadsAndWritesTheBrowserForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"::1", "::1"},
      {"::", "::"},
      {"0:0:0:0:0:0:0:1", "::1"},
      {"2001:DB8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},  // the first of two equal zero runs
      {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},              // the longer one
      {"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},         // a single zero group stays
      {"1::", "1::"},
      {"::ffff:127.0.0.1", "::ffff:7f00:1"},
      {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
      {"0001:02:003::", "1:2:3::"},
  };
  for (const auto& [text, written] : cases) {
    auto address = parse_ipv6(text);
    ASSERT_TRUE(address) << text;
    EXPECT_EQ(ipv6_text(*address), written) << text;
  }
  EXPECT_EQ(parse_ipv6("::1"), kIpv6Loopback);
  // Group counts matter in several of these: "::1:2:3:4:5:6:7:8" leaves the "::" nothing to stand
  // for, and seven groups before a dotted quad make nine.
  for (const char* text : {"", ":", ":1", "1:", "1:::2", "1::2::3", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "::1:2:3:4:5:6:7:8",
                           "12345::", "g::", "::1.2.3", "::1.2.3.4.5", "::01.2.3.4", "::256.0.0.1", "1:2:3:4:5:6:7:1.2.3.4",
                           "::1%eth0", "[::1]", "127.0.0.1"})
    EXPECT_EQ(parse_ipv6(text), std::nullopt) << text;
}

TEST(Resolve, LiteralAndLocalName) {
  auto literal = resolve_host("127.0.0.1");
  ASSERT_TRUE(literal);
  EXPECT_EQ(*literal, std::vector<IpAddress>{kLoopback});
  auto v6 = resolve_host("::1");
  ASSERT_TRUE(v6);
  EXPECT_EQ(*v6, std::vector<IpAddress>{kIpv6Loopback});
  auto name = resolve_host("localhost");
  ASSERT_TRUE(name) << name.error().text;
  // Only some address is required, because how many the name has depends on the machine.
  EXPECT_FALSE(name->empty());
}

TEST(Resolve, UnknownNameIsAResolveError) {
  // The top-level domain "invalid" is reserved and never has hosts.
  auto result = resolve_host("no-such-host.invalid");
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().text.empty());
}

// EAI_SYSTEM names its cause in errno, but a resolver module that fails may leave errno as it was: then
// the program's own last failure (its connect's EINPROGRESS) would be reported in the resolver's place.
TEST(Resolve, FailureTexts) {
#ifdef _WIN32
  // Only the ending is compared, as the words before it are the system's own.
  EXPECT_TRUE(resolve_failure(WSAHOST_NOT_FOUND, 0).text.ends_with(" (os error 11001)"));
  EXPECT_THROW(resolve_failure(EAI_MEMORY, 0), std::bad_alloc);
#else
  // With no errno to point to, the resolver's text is used.
  EXPECT_EQ(resolve_failure(EAI_SYSTEM, 0).text, gai_strerror(EAI_SYSTEM));
  EXPECT_EQ(resolve_failure(EAI_SYSTEM, ENOENT).text, os_error(ENOENT).describe());
  // EINPROGRESS stands for a leftover errno; the status is not EAI_SYSTEM, so it must not show up
  // in the text.
  EXPECT_EQ(resolve_failure(EAI_NONAME, EINPROGRESS).text, gai_strerror(EAI_NONAME));
  EXPECT_THROW(resolve_failure(EAI_MEMORY, 0), std::bad_alloc);
#endif
}

TEST(Stream, BytesTravelBothWaysAndCloseIsSeen) {
  for (const IpAddress& address : {IpAddress{kLoopback}, IpAddress{kIpv6Loopback}}) {
    SCOPED_TRACE(address.index() == 0 ? "IPv4" : "IPv6");
    auto listener = TcpListener::bind(address, 0);
    // Comes before the assertion so that a machine without IPv6 skips instead of failing; the IPv4
    // round has run by then.
    if (!listener && address.index() == 1) GTEST_SKIP() << "no IPv6 loopback: " << listener.error().describe();
    ASSERT_TRUE(listener) << listener.error().describe();
    ASSERT_NE(listener->port(), 0);
    std::string received;
    // accept blocks, so the server needs its own thread. The listener is already listening, so the
    // client may connect before the thread reaches accept.
    std::thread server([&] {
      auto peer = listener->accept();
      ASSERT_TRUE(peer);
      char buffer[64];
      for (;;) {
        auto got = peer->read_some(buffer);
        ASSERT_TRUE(got);
        // This 0 arrives only because the client shuts down its write side. Without that the
        // server would wait for more bytes and the client for its answer, forever.
        if (*got == 0) break;
        received.append(buffer, *got);
      }
      ASSERT_TRUE(peer->write_all("pong"));
    });
    auto client = TcpStream::connect(address, listener->port(), 5s);
    ASSERT_TRUE(client) << client.error().describe();
    ASSERT_TRUE(client->write_all("ping"));
    client->shutdown_write();
    std::string answer;
    char buffer[64];
    for (;;) {
      auto got = client->read_some(buffer);
      ASSERT_TRUE(got);
      // The server's stream is destroyed when its thread function ends, which closes the
      // connection and ends this loop.
      if (*got == 0) break;
      answer.append(buffer, *got);
    }
    // Joined before the comparison, since the thread writes to the same string, and before the
    // listener it uses goes away.
    server.join();
    EXPECT_EQ(received, "ping");
    EXPECT_EQ(answer, "pong");
  }
}

TEST(Stream, RefusedConnectCarriesTheSystemText) {
  std::uint16_t port;
  {
    auto listener = TcpListener::bind_loopback(0);
    ASSERT_TRUE(listener);
    // The listener closes at the end of this block, leaving a port number that nothing should be
    // listening on.
    port = listener->port();
  }
  auto client = TcpStream::connect(kLoopback, port, 5s);
  ASSERT_FALSE(client);
  // An OS error must be present: a time-out would have none and would mean that the refusal was
  // missed.
  ASSERT_TRUE(client.error().os);
  EXPECT_NE(client.error().describe().find("(os error "), std::string::npos) << client.error().describe();
}

TEST(Stream, ConnectGivesUpAtItsTimeOut) {
  // A listener that never accepts, with its queue filled, leaves further connects unanswered.
  auto listener = TcpListener::bind_loopback(0, 0);
  ASSERT_TRUE(listener);
  std::vector<TcpStream> filling;
  // Even with a backlog of 0 the system may complete a few connects by itself, so several are
  // tried until one is left waiting.
  for (int i = 0; i < 8; ++i) {
    // Taken anew for each attempt, so that only the one that fails is timed.
    auto start = std::chrono::steady_clock::now();
    auto client = TcpStream::connect(kLoopback, listener->port(), 300ms);
    if (!client) {
      // An OS error means that the system answered instead of leaving the connect pending, so
      // there is no time-out to observe.
      if (client.error().os) GTEST_SKIP() << "connect failed at once: " << client.error().describe();
      EXPECT_EQ(client.error().describe(), "connection timed out");
      // Somewhat below the 300 ms asked for, because rounding to whole milliseconds can end the
      // wait a little early.
      EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
      return;
    }
    filling.push_back(std::move(*client));
  }
  GTEST_SKIP() << "this system queues every connect";
}

TEST(Listener, BusyPortFails) {
  auto first = TcpListener::bind_loopback(0);
  ASSERT_TRUE(first);
  // The first listener is still open, so the address options set before bind must not let two
  // listeners share a port.
  auto second = TcpListener::bind_loopback(first->port());
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace platform
