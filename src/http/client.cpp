/*
 * Sends a POST over plain HTTP and returns a Reply whose head is read and whose body still waits
 * on the connection. post checks the headers and hands the request to follow, which repeats
 * exchange for each redirect; exchange opens a new connection, writes the request and reads the
 * head. The Reply owns that connection, so read_text can continue from the same buffer.
 */
#include "http/client.h"

#include "http/byte_reader.h"
#include "http/reply_body.h"
#include "http/syntax.h"
#include "platform/socket.h"
#include "platform/utf8.h"

namespace http {

namespace {

// Borrows the stream, which must outlive it and stay at the same address.
class SocketSource final : public ByteSource {
 public:
  explicit SocketSource(platform::TcpStream& stream) : stream_(stream) {}
  std::expected<std::size_t, platform::OsError> read_some(std::span<char> buffer) override {
    return stream_.read_some(buffer);
  }

 private:
  platform::TcpStream& stream_;
};

HttpError failure(ErrorKind kind, std::optional<std::string> message, std::optional<std::string> cause = std::nullopt) {
  return HttpError{kind, std::move(message), std::move(cause), std::nullopt};
}

// The user agent and body are views of the caller's text, which must last until post returns.
struct Request {
  std::string method;
  Url url;
  std::string_view user_agent;
  std::vector<Header> headers;
  std::optional<std::string_view> body;
};

}  // namespace

// Member order matters: source refers to stream and reader to source, so each must be built after
// the one it uses. Those references also forbid moving a Connection, so Reply holds it by pointer
// and a moved Reply leaves it in place.
struct Reply::Connection {
  explicit Connection(platform::TcpStream connected) : stream(std::move(connected)) {}
  platform::TcpStream stream;
  SocketSource source{stream};
  ByteReader reader{source};
};

Reply::Reply(std::unique_ptr<Connection> connection, ReplyHead head)
    : connection_(std::move(connection)), head_(std::move(head)) {}
// Defaulted here, where Connection is complete, because unique_ptr must be able to delete it.
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;
Reply::~Reply() = default;

// Uses the reader that read the head, since its buffer may already hold the first body bytes.
std::expected<platform::LargeString, BodyError> Reply::read_text(BodyWatcher* watcher) {
  auto bytes = read_reply_body(connection_->reader, head_, watcher);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return lossy_utf8(std::move(*bytes));
}

namespace {

std::expected<std::unique_ptr<Reply::Connection>, HttpError> open(const Url& url) {
  // Redirect targets pass through here too, so one that leads to another scheme fails.
  if (url.scheme != "http") return std::unexpected(failure(ErrorKind::unknown_scheme, "unknown scheme '" + url.scheme + "'"));
  std::string netloc = url.host + ":" + std::to_string(url.port);
  auto addresses = platform::resolve_host(url.hostname());
  if (!addresses)
    return std::unexpected(failure(ErrorKind::dns_failed, "resolve dns name '" + netloc + "'", addresses.error().text));
  if (addresses->empty()) return std::unexpected(failure(ErrorKind::dns_failed, "No ip address for " + url.host));
  std::optional<platform::ConnectError> last;
  for (const platform::IpAddress& address : *addresses) {
    auto stream = platform::TcpStream::connect(address, url.port, kConnectTimeout);
    if (stream) return std::make_unique<Reply::Connection>(std::move(*stream));
    last = std::move(stream.error());
  }
  // The list was not empty and each failed attempt set last, so it holds the final address's
  // error.
  return std::unexpected(failure(ErrorKind::connection_failed, "Connect error", last->describe()));
}

std::expected<Reply, HttpError> exchange(const Request& request) {
  auto connection = open(request.url);
  if (!connection) return std::unexpected(std::move(connection.error()));
  std::optional<std::size_t> length;
  // An empty body gives a length of 0, an absent one no length.
  if (request.body) length = request.body->size();
  // Head and body leave in one write: one packet for a small call.
  std::string bytes = write_request_head(request.method, request.url, request.user_agent, request.headers, length);
  if (request.body) bytes += *request.body;
  if (auto sent = (*connection)->stream.write_all(bytes); !sent)
    return std::unexpected(failure(ErrorKind::io, std::nullopt, sent.error().describe()));
  auto head = read_reply_head((*connection)->reader);
  if (!head) return std::unexpected(std::move(head.error()));
  return Reply(std::move(*connection), std::move(*head));
}

std::expected<Reply, HttpError> follow(Request request) {
  for (int followed = 0;; ++followed) {
    auto reply = exchange(request);
    if (!reply) return reply;
    std::uint16_t status = reply->status();
    if (status < 300 || status > 398) return reply;
    // Counts the redirect just received: with a limit of 5, four are followed and the fifth is the
    // error, even if it has no Location.
    if (followed + 1 >= kMaxRedirects)
      return std::unexpected(
          failure(ErrorKind::too_many_redirects, "reached max redirects (" + std::to_string(kMaxRedirects) + ")"));
    auto location = reply->head().field("Location");
    if (!location) return reply;
    auto target = resolve_url(request.url, *location);
    if (!target)
      return std::unexpected(failure(ErrorKind::bad_url, "Bad redirection: " + platform::replace_invalid_utf8(*location)));
    if (status == 301 || status == 302 || status == 303) {
      request.method = "GET";
      request.body.reset();
    } else if ((status != 307 && status != 308) || request.body) {
      // A body is not sent again: 307 and 308 are followed only once an earlier redirect has
      // dropped it. Other statuses left here go to the caller as they are.
      return reply;
    }
    // Credentials belong to the first server only.
    std::erase_if(request.headers, [](const Header& h) { return equal_ignoring_case(h.name, "Authorization"); });
    request.url = std::move(*target);
  }
}

}  // namespace

std::expected<Reply, HttpError> post(const Url& url, std::string_view user_agent, std::vector<Header> headers,
                                     std::string_view body) {
  if (auto checked = check_headers(headers); !checked) return std::unexpected(std::move(checked.error()));
  auto reply = follow(Request{"POST", url, user_agent, std::move(headers), body});
  if (!reply) {
    // Names the URL the caller asked for, even when a redirect target failed.
    reply.error().url = url.to_string();
    return std::unexpected(std::move(reply.error()));
  }
  return reply;
}

}  // namespace http
