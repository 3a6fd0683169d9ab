/*
 * Builds the text of a request head and checks caller-supplied fields beforehand.
 * write_request_head does no checking of its own, so check_headers has to pass first: a line break
 * inside a value would otherwise start a new header line.
 */
#include "http/request_head.h"

#include <algorithm>

#include "http/syntax.h"

namespace http {

namespace {

// Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7e.
bool is_value_char(char c) { return c == '\t' || c == ' ' || (c >= 0x21 && c <= 0x7e); }

void add_line(std::string& head, std::string_view name, std::string_view value) {
  head += name;
  head += ": ";
  head += trim_blanks(value);
  head += "\r\n";
}

}  // namespace

std::expected<void, HttpError> check_headers(std::span<const Header> headers) {
  for (const Header& header : headers) {
    // An empty value passes, since all_of holds for no characters, but an empty name is not a
    // token.
    if (!is_token(header.name) || !std::all_of(header.value.begin(), header.value.end(), is_value_char))
      return std::unexpected(
          HttpError{ErrorKind::bad_header, "invalid header '" + header.name + "'", std::nullopt, std::nullopt});
  }
  return {};
}

std::string write_request_head(std::string_view method, const Url& url, std::string_view user_agent,
                               std::span<const Header> headers, std::optional<std::size_t> content_length) {
  std::string head;
  head.reserve(256);
  head += method;
  head += ' ';
  head += url.target;
  head += " HTTP/1.1\r\n";
  add_line(head, "Host", url.authority());
  add_line(head, "User-Agent", user_agent);
  add_line(head, "Accept", "*/*");
  for (const Header& header : headers) add_line(head, header.name, header.value);
  // A length of 0 still writes "Content-Length: 0"; only nullopt leaves the line out.
  if (content_length) add_line(head, "Content-Length", std::to_string(*content_length));
  head += "\r\n";
  return head;
}

}  // namespace http
