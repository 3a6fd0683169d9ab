#pragma once
// The head of a request, byte for byte, and the check of caller-supplied header fields.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "http/http_error.h"
#include "http/url.h"

namespace http {

struct Header {
  std::string name;
  std::string value;
};

/// Every name a token, every value tab, space and visible ASCII only; else Bad Header
/// "invalid header '{name}'", naming the field but never showing its value.
std::expected<void, HttpError> check_headers(std::span<const Header> headers);

/// Request line, Host, User-Agent, Accept, the given fields in order, Content-Length when given, empty line.
/// Values go out stripped of surrounding blanks.
std::string write_request_head(std::string_view method, const Url& url, std::string_view user_agent,
                               std::span<const Header> headers, std::optional<std::size_t> content_length);

}  // namespace http
