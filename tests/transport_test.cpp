// send_rpc end to end against the scripted fake node: the bytes on the wire, the failure texts,
// status replies handed on, and the redirect rules.

#include <gtest/gtest.h>

#include <future>

#include "json/value.h"
#include "platform/socket.h"
#include "rpc/request.h"
#include "support/e2e.h"
#include "support/fake_node.h"
#include "wdmr_version.h"

namespace {

using namespace std::chrono_literals;

// Joined from adjacent literals, so the version in the expected header follows WDMR_VERSION and
// the exact comparisons below need no edit when it changes.
const std::string kAgent = "User-Agent: wdmr-http/" WDMR_VERSION "\r\n";

// A failed start is recorded but does not end the test, because ASSERT macros cannot be used in a
// function that returns a value. The caller gets null instead and must check it with ASSERT_TRUE
// before using the node.
std::unique_ptr<FakeNode> start_node(std::vector<FakeReply> replies, std::uint16_t port = 0) {
  auto node = FakeNode::start(std::move(replies), port);
  EXPECT_TRUE(node) << node.error();
  return node ? std::move(*node) : nullptr;
}

// The length is counted in bytes from the body itself, so ok("{}") announces 2 and the reply is
// complete without the connection closing.
FakeReply ok(std::string body) {
  return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body};
}

// The five-byte body "moved" tells the two outcomes apart: a test that gets it back saw the
// redirect handed on as the final reply, not followed.
FakeReply redirect(int status, const std::string& location) {
  return {"HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: 5\r\n\r\nmoved"};
}

std::string prefix(std::uint16_t port) {
  std::string p = std::to_string(port);
  return "could not reach the node on port " + p + ": http://127.0.0.1:" + p + "/: ";
}

// Folds success and failure into one string, so that a single EXPECT_EQ covers both. The expected
// bodies must therefore not be "failed" themselves.
std::string body_or_failed(const std::expected<platform::LargeString, cli::CliError>& result) {
  return result ? std::string(*result) : "failed";
}

// The message of a failed call, which must stand alone.
std::string failure_of(const std::expected<platform::LargeString, cli::CliError>& result) {
  // Reading error() from a result that holds a value is undefined, so an unexpected success
  // becomes a text that shows the body and matches no expected message.
  if (result) return "(no failure; body " + std::string(*result) + ")";
  EXPECT_TRUE(result.error().causes.empty());
  return result.error().message;
}

TEST(Transport, GetblockcountBytesOnTheWire) {
  auto node = start_node({ok(R"({"result":120,"error":null})")});
  ASSERT_TRUE(node);
  auto reply = rpc::call_node("getblockcount", {}, rpc::NodeEndpoint{node->port(), "T"});
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, R"({"result":120,"error":null})");
  ASSERT_EQ(node->requests().size(), 1u);
  // The whole request is compared, which fixes the order of the headers and rules out extra ones.
  // An empty parameter list is still sent as [], and the 38 bytes run from the opening brace to
  // the closing one.
  EXPECT_EQ(node->requests()[0], "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(node->port()) + "\r\n" + kAgent +
                                     "Accept: */*\r\nAuthorization: Bearer T\r\nContent-Length: 38\r\n\r\n"
                                     R"({"method":"getblockcount","params":[]})");
}

TEST(Transport, ParamsAndByteCountedLength) {
  auto node = start_node({ok("{}")});
  ASSERT_TRUE(node);
  // The string keeps its quotes and the number goes bare: 10 bytes up to the method, 10 for
  // "getblock", 10 for ,"params": and 10 for the array, then the closing brace, make 41.
  ASSERT_TRUE(rpc::call_node("getblock", {json::JsonValue::string("00ab"), json::JsonValue::unsigned_integer(2)}, {node->port(), "T"}));
  // A quote and a two-byte letter in the method name check JSON escaping and the length together;
  // a count of characters would give 29 instead of 30.
  ASSERT_TRUE(rpc::call_node("m\"\xc3\xa9", {}, {node->port(), ""}));
  auto requests = node->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].ends_with("Content-Length: 41\r\n\r\n" R"({"method":"getblock","params":["00ab",2]})"));
  // Five bytes of method text for three characters; an empty token leaves no trailing space.
  EXPECT_TRUE(requests[1].ends_with("Authorization: Bearer\r\nContent-Length: 30\r\n\r\n"
                                    "{\"method\":\"m\\\"\xc3\xa9\",\"params\":[]}"))
      << requests[1];
}

TEST(Transport, PortEightyHostHasNoPort) {
  // Started without start_node, which would record a failure: port 80 may be taken or need
  // privileges, and then the test is skipped.
  auto node = FakeNode::start({ok("{}")}, 80);
  if (!node) GTEST_SKIP() << node.error();
  ASSERT_TRUE(rpc::send_rpc({80, "T"}, "{}"));
  // 80 is the default port of http, so Host carries the bare address.
  EXPECT_TRUE((*node)->requests().at(0).starts_with("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent"));
  (*node)->stop();
  // Once the node has stopped, the connect fails. The message still names port 80 in words, while
  // its URL leaves the port out.
  EXPECT_TRUE(failure_of(rpc::send_rpc({80, "T"}, "{}"))
                  .starts_with("could not reach the node on port 80: http://127.0.0.1/: Connection Failed: Connect error: "));
}

TEST(Transport, TokenOutsideVisibleAsciiFailsBeforeConnecting) {
  auto node = start_node({ok("{}")});
  ASSERT_TRUE(node);
  // A byte order mark, a line feed, a carriage return and a two-byte letter. The last literal is
  // split because the c of "cret" is a hex digit and would otherwise be read as part of the \xa9
  // escape.
  for (std::string token : {"\xef\xbb\xbfsecret", "sec\nret", "sec\rret", "s\xc3\xa9" "cret"}) {
    std::string text = failure_of(rpc::send_rpc({node->port(), token}, "{}"));
    // The text has the port but no URL, unlike the failures built with prefix(), and names the
    // header without its value, so the token is not shown.
    EXPECT_EQ(text, "could not reach the node on port " + std::to_string(node->port()) +
                        ": Bad Header: invalid header 'Authorization'");
    EXPECT_EQ(text.find("secret"), std::string::npos);
  }
  // One scripted reply is enough for four calls because none of them gets as far as sending a
  // request; the short wait gives a stray one time to show up.
  EXPECT_FALSE(node->wait_for_requests(1, 100ms));
}

TEST(Transport, RefusedConnectionShowsTheSystemText) {
  std::uint16_t port;
  {
    // The system picks a free port, and the end of this scope closes the listener. The call below
    // then meets a port where nothing listens.
    auto listener = platform::TcpListener::bind_loopback(0);
    ASSERT_TRUE(listener);
    port = listener->port();
  }
  std::string text = failure_of(rpc::send_rpc({port, "T"}, "{}"));
  std::string expected = prefix(port) + "Connection Failed: Connect error: ";
  EXPECT_TRUE(text.starts_with(expected)) << text;
  // The system's wording differs between platforms, so it is not compared exactly. It has to be
  // longer than 12 characters and pass as an OS error text, which a bare number or an empty string
  // would not.
  EXPECT_GT(text.size(), expected.size() + 12) << text;
  EXPECT_TRUE(test_support::is_os_error_text(std::string_view(text).substr(expected.size()))) << text;
}

TEST(Transport, StatusRepliesAreHandedOn) {
  // The replies are used in order, one per call below. They cover a body with an error status, an
  // empty body, a chunked body and a body without a length that ends when the connection closes.
  auto node = start_node({{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 22\r\n\r\n{\"error\":{\"code\":-1}}\n"},
                          {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"},
                          {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"},
                          {"HTTP/1.0 200 OK\r\n\r\n\xff" "until close"}});
  ASSERT_TRUE(node);
  EXPECT_EQ(body_or_failed(rpc::send_rpc({node->port(), "T"}, "{}")), "{\"error\":{\"code\":-1}}\n");
  EXPECT_EQ(body_or_failed(rpc::send_rpc({node->port(), "T"}, "{}")), "");
  // The chunks of 3 and 2 bytes are joined and their size lines dropped.
  EXPECT_EQ(body_or_failed(rpc::send_rpc({node->port(), "T"}, "{}")), "abcde");
  // The byte 0xff is not valid UTF-8 and comes back as the three bytes of U+FFFD; the rest of the
  // body is kept.
  EXPECT_EQ(body_or_failed(rpc::send_rpc({node->port(), "T"}, "{}")), "\xef\xbf\xbduntil close");
}

TEST(Transport, BrokenRepliesFailWithTheirTexts) {
  // One defect per reply, in the order of the checks below: a header cut short, a body shorter
  // than its length, a chunk cut short, no bytes at all, and a status line without a number.
  auto node = start_node({{"HTTP/1.1 200 OK\r\nContent-Len"},
                          {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
                          {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"},
                          {""},
                          {"HTTP/1.1 OK\r\n\r\n"}});
  ASSERT_TRUE(node);
  std::string at = prefix(node->port());
  const rpc::NodeEndpoint endpoint{node->port(), "T"};
  // The numbers are the bytes of the unfinished line in decimal: 67, 111, 110 are C, o, n, and the
  // eleven together spell "Content-Len".
  EXPECT_EQ(failure_of(rpc::send_rpc(endpoint, "{}")),
            at + "Network Error: Header field didn't end with \\n: [67, 111, 110, 116, 101, 110, 116, 45, 76, 101, 110]");
  // Body failures are their own text, without the port or URL.
  EXPECT_EQ(failure_of(rpc::send_rpc(endpoint, "{}")), "response body closed before all bytes were read");
  // The chunk announces five bytes and two arrive.
  EXPECT_EQ(failure_of(rpc::send_rpc(endpoint, "{}")), "Error while decoding chunks");
  EXPECT_EQ(failure_of(rpc::send_rpc(endpoint, "{}")), at + "Network Error: Unexpected EOF");
  // "OK" stands where the status code belongs and has two characters instead of three.
  EXPECT_EQ(failure_of(rpc::send_rpc(endpoint, "{}")), at + "Bad Status: Status code was wrong length");
}

TEST(Transport, SilentNodeIsWaitedForWithoutLimit) {
  auto node = start_node({{"", true}});
  ASSERT_TRUE(node);
  // The call blocks, so it runs on its own thread. The port is copied into the lambda, which keeps
  // that thread from touching the node object.
  auto pending = std::async(std::launch::async, [port = node->port()] { return rpc::send_rpc({port, "T"}, "{}"); });
  ASSERT_TRUE(node->wait_for_requests(1, 5s));
  // The request has arrived by now, so the wait is for the reply: after half a second the call has
  // neither returned nor failed.
  EXPECT_EQ(pending.wait_for(500ms), std::future_status::timeout);
  // Stopping the node closes the connection and so ends the call. It must come before
  // pending.get(), which would otherwise block.
  node->stop();
  EXPECT_EQ(failure_of(pending.get()), prefix(node->port()) + "Network Error: Unexpected EOF");
}

TEST(Transport, SeeOtherRedirectBecomesAGetWithoutToken) {
  auto target = start_node({ok("from the second node")});
  ASSERT_TRUE(target);
  // Each of the three statuses gets a first node of its own, while the target's single scripted
  // reply serves all three rounds.
  for (int status : {301, 302, 303}) {
    auto first = start_node({redirect(status, target->url("/next?x=1"))});
    ASSERT_TRUE(first);
    EXPECT_EQ(body_or_failed(rpc::send_rpc({first->port(), "SECRET"}, "{}")), "from the second node") << status;
  }
  auto requests = target->requests();
  ASSERT_EQ(requests.size(), 3u);
  // The exact match shows what the redirect drops: the POST becomes a GET, and Authorization,
  // Content-Length and the body are gone. Host names the target, and the query string survives.
  for (const std::string& request : requests)
    EXPECT_EQ(request, "GET /next?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(target->port()) + "\r\n" + kAgent +
                           "Accept: */*\r\n\r\n");
}

TEST(Transport, OtherRedirectStatusesAreFinal) {
  auto target = start_node({ok("second")});
  ASSERT_TRUE(target);
  // Statuses 307, 308 and 300 are not followed even with a Location, and a 302 is not followed
  // without one. All four replies come back as ordinary bodies.
  auto first = start_node({redirect(307, target->url()), redirect(308, target->url()), redirect(300, target->url()),
                           {"HTTP/1.1 302 Found\r\nContent-Length: 11\r\nx: y\r\n\r\nno location"}});
  ASSERT_TRUE(first);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(body_or_failed(rpc::send_rpc({first->port(), "T"}, "{}")), "moved");
  EXPECT_EQ(body_or_failed(rpc::send_rpc({first->port(), "T"}, "{}")), "no location");
  // An untouched target proves that no call followed a redirect and then returned the earlier
  // body.
  EXPECT_TRUE(target->requests().empty());
}

TEST(Transport, FifthRedirectInARowFails) {
  // One scripted reply is repeated for every request, and its relative Location leads back to the
  // same node, so the chain has no end of its own.
  auto loop = start_node({redirect(302, "/again")});
  ASSERT_TRUE(loop);
  // The URL in the message is the one first called, not /again.
  EXPECT_EQ(failure_of(rpc::send_rpc({loop->port(), "T"}, "{}")),
            prefix(loop->port()) + "Too Many Redirects: reached max redirects (5)");
  // The first POST and four followed GETs make five requests. The fifth redirect reply raises the
  // error, and no sixth request is sent.
  EXPECT_EQ(loop->requests().size(), 5u);

  // Four in a row are followed.
  auto end = start_node({ok("arrived")});
  ASSERT_TRUE(end);
  // Three relative hops stay on this node and the fourth names another one, so the fifth request
  // is the one that gets a real answer.
  auto hops = start_node({redirect(302, "/1"), redirect(301, "/2"), redirect(303, "/3"), redirect(302, end->url("/4"))});
  ASSERT_TRUE(hops);
  EXPECT_EQ(body_or_failed(rpc::send_rpc({hops->port(), "T"}, "{}")), "arrived");
  EXPECT_TRUE(end->requests().at(0).starts_with("GET /4 HTTP/1.1\r\n"));
}

TEST(Transport, RedirectToAnIpv6LiteralIsFollowedOverIpv6) {
  // A system without IPv6 loopback cannot start this node, and the test is then skipped.
  auto target = FakeNode::start({ok("over IPv6")}, 0, platform::kIpv6Loopback);
  if (!target) GTEST_SKIP() << target.error();
  const std::uint16_t port = (*target)->port();
  // Two replies for two calls: the first redirect is followed while the target listens, the second
  // after it has stopped.
  auto first = start_node({redirect(302, (*target)->url("/v6")), redirect(302, (*target)->url("/gone"))});
  ASSERT_TRUE(first);
  EXPECT_EQ(body_or_failed(rpc::send_rpc({first->port(), "T"}, "{}")), "over IPv6");
  // The brackets around the IPv6 address must also appear in Host, or its colons could not be told
  // from the one before the port.
  EXPECT_EQ((*target)->requests().at(0),
            "GET /v6 HTTP/1.1\r\nHost: [::1]:" + std::to_string(port) + "\r\n" + kAgent + "Accept: */*\r\n\r\n");
  // With nothing listening there any more, it is the connect that fails.
  (*target)->stop();
  // The prefix carries the first node's port although the connection that failed was to the
  // target.
  EXPECT_TRUE(failure_of(rpc::send_rpc({first->port(), "T"}, "{}"))
                  .starts_with(prefix(first->port()) + "Connection Failed: Connect error: "));
}

// Reached over IPv4 on every system: Winsock's IPv6 sockets are IPv6-only unless told otherwise.
TEST(Transport, RedirectToAnIpv4MappedLiteralReachesTheIpv4Listener) {
  auto target = start_node({ok("mapped")});
  ASSERT_TRUE(target);
  auto first = start_node({redirect(302, "http://[::ffff:127.0.0.1]:" + std::to_string(target->port()) + "/m")});
  ASSERT_TRUE(first);
  EXPECT_EQ(body_or_failed(rpc::send_rpc({first->port(), "T"}, "{}")), "mapped");
  ASSERT_EQ(target->requests().size(), 1u);
  EXPECT_TRUE(target->requests()[0].starts_with("GET /m HTTP/1.1\r\n"));
}

TEST(Transport, UnfollowableRedirectsFail) {
  // In the second URL 0xFF can start no UTF-8 sequence, and 0xC3 starts a two-byte one that the
  // space cuts off. That makes two invalid pieces and so two replacement characters.
  auto node = start_node({redirect(302, "http://bad host/"), redirect(302, "http://bad\xFF\xC3 host/"),
                          redirect(302, "https://127.0.0.1/"), redirect(302, "http://no-such-host.invalid/")});
  ASSERT_TRUE(node);
  std::string at = prefix(node->port());
  EXPECT_EQ(failure_of(rpc::send_rpc({node->port(), "T"}, "{}")), at + "Bad URL: Bad redirection: http://bad host/");
  // The node's bytes reach the message as UTF-8, one U+FFFD per invalid piece.
  EXPECT_EQ(failure_of(rpc::send_rpc({node->port(), "T"}, "{}")),
            at + "Bad URL: Bad redirection: http://bad\uFFFD\uFFFD host/");
  // The scheme is refused by name, with no connection error in the text.
  EXPECT_EQ(failure_of(rpc::send_rpc({node->port(), "T"}, "{}")), at + "Unknown Scheme: unknown scheme 'https'");
  // Names under .invalid are reserved and do not resolve. The resolver's own words vary by system,
  // so the check ends before them; the 80 is the default port filled in.
  EXPECT_TRUE(failure_of(rpc::send_rpc({node->port(), "T"}, "{}"))
                  .starts_with(at + "Dns Failed: resolve dns name 'no-such-host.invalid:80': "));
}

}  // namespace
