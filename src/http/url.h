#pragma once
// URLs as this client needs them: scheme, host, port and request target, and the resolution of a
// redirect's Location against the URL that was asked for (the rules browsers follow, for http and https).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace http {

struct Url {
  std::string scheme;  ///< lower case
  std::string host;    ///< lower case, an IPv6 address in brackets; empty for schemes without an authority
  std::uint16_t port = 0;
  std::string target = "/";  ///< path and query, as sent on the request line

  /// The host as a resolver takes it: without the brackets of an IPv6 address.
  std::string_view hostname() const;
  /// "host", or "host:port" when the port is not the scheme's default.
  std::string authority() const;
  /// "scheme://authority" followed by the target.
  std::string to_string() const;
};

/// The port a scheme implies when the URL names none.
std::optional<std::uint16_t> default_port(std::string_view scheme);

/// An absolute URL; nullopt when it cannot be read as one.
std::optional<Url> parse_url(std::string_view text);

/// A Location value resolved against the current URL: absolute, scheme-relative, absolute path,
/// relative path, query or fragment only. Dot segments are removed and the fragment is dropped.
std::optional<Url> resolve_url(const Url& base, std::string_view location);

}  // namespace http
