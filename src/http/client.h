#pragma once
// One blocking HTTP/1.1 exchange: connect, send, follow redirects, read the final reply.
// No proxy, no TLS, no read or write time-out.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/http_error.h"
#include "http/reply_body.h"
#include "http/reply_head.h"
#include "platform/memory.h"
#include "http/request_head.h"
#include "http/url.h"

namespace http {

inline constexpr std::chrono::seconds kConnectTimeout{30};
/// Redirect replies in a row that end the exchange; one fewer are followed.
inline constexpr int kMaxRedirects = 5;

/// A reply whose head has been read; its body still waits on the connection.
class Reply {
 public:
  struct Connection;
  Reply(std::unique_ptr<Connection> connection, ReplyHead head);
  Reply(Reply&&) noexcept;
  Reply& operator=(Reply&&) noexcept;
  ~Reply();

  std::uint16_t status() const { return head_.status; }
  const ReplyHead& head() const { return head_; }
  /// Reads the body as framed, at most kMaxBody bytes, and returns it as text (invalid UTF-8 replaced);
  /// `watcher`, when given, is told of the bytes as they arrive.
  std::expected<platform::LargeString, BodyError> read_text(BodyWatcher* watcher = nullptr);

 private:
  std::unique_ptr<Connection> connection_;
  ReplyHead head_;
};

/// POSTs the body with the given fields (after Host, User-Agent and Accept; before Content-Length); the
/// caller names its product in `user_agent`. Redirects: 301, 302 and 303 become a GET without body,
/// Content-Length or Authorization; 307 and 308 are followed only by such a GET. Every failure after the
/// header check names `url`.
std::expected<Reply, HttpError> post(const Url& url, std::string_view user_agent, std::vector<Header> headers,
                                     std::string_view body);

}  // namespace http
