#pragma once
// The failures of an HTTP exchange and their text, as the client shows them.

#include <optional>
#include <string>

namespace http {

/// What went wrong, in the client's own classification; each kind has a fixed text.
enum class ErrorKind {
  bad_url,
  unknown_scheme,
  dns_failed,
  connection_failed,
  too_many_redirects,
  bad_status,
  bad_header,
  io,
};

/// A failure before the reply body: no usable reply.
struct HttpError {
  ErrorKind kind;
  std::optional<std::string> message;
  std::optional<std::string> cause;  ///< the lower failure's full text
  std::optional<std::string> url;

  /// "{url}: {kind text}[: {message}][: {cause}]", the URL part only when there is one.
  std::string text() const;
};

/// A failure while reading the reply body; its text stands alone.
struct BodyError {
  std::string text;
};

}  // namespace http
