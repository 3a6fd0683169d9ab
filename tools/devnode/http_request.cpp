/*
 * Finds one HTTP request in a buffer that may still be filling, and builds the head of the reply.
 * scan_request() first looks for the end of the head, then takes the request line and headers
 * apart, and last checks that the whole body has arrived. It keeps nothing between calls, so the
 * caller scans again from the first byte once more has come in. The parts it returns view the
 * caller's buffer, which must stay alive and unchanged while they are used.
 */
#include "http_request.h"

#include <algorithm>
#include <charconv>

#include "http/syntax.h"

namespace devnode {

namespace {

using http::equal_ignoring_case;
using http::is_token;
using http::trim_blanks;

RequestScan malformed(std::string problem) {
  return RequestScan{ScanStatus::malformed, {}, std::move(problem)};
}

// A status without a case here is sent with the phrase for 500, so a new status needs its own
// line.
const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Internal Server Error";
  }
}

}  // namespace

RequestScan scan_request(std::string_view received) {
  // Lines end in LF; a CR before it is dropped. The head ends at the first empty line.
  std::size_t head_end = std::string_view::npos;
  for (std::size_t lf = received.find('\n'); lf != std::string_view::npos; lf = received.find('\n', lf + 1)) {
    std::size_t next = lf + 1;
    // In "GET /x HTTP/1.0\n\n" the first LF is at 15 and the second at 16, so head_end is 17, the
    // offset of the first body byte.
    if (next < received.size() && received[next] == '\n') {
      head_end = next + 1;
      break;
    }
    if (next + 1 < received.size() && received[next] == '\r' && received[next + 1] == '\n') {
      head_end = next + 2;
      break;
    }
  }
  if (head_end == std::string_view::npos) {
    if (received.size() > kMaxRequestHead) return malformed("request head too long");
    return {};
  }
  if (head_end > kMaxRequestHead) return malformed("request head too long");

  std::string_view head = received.substr(0, head_end);
  // Takes the next line off the front of head. It must not be called again after the empty line,
  // as no LF is left then; the header loop stops there.
  auto next_line = [&head] {
    std::size_t lf = head.find('\n');
    std::string_view line = head.substr(0, lf);
    head.remove_prefix(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };

  HttpRequest request;
  std::string_view request_line = next_line();
  std::size_t first_space = request_line.find(' ');
  std::size_t second_space = request_line.find(' ', first_space + 1);
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) {
    return malformed("malformed request line");
  }
  request.method = request_line.substr(0, first_space);
  // For "POST / HTTP/1.1" the spaces are at 4 and 6, so the target has 6 - 4 - 1 = 1 character.
  request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
  std::string_view version = request_line.substr(second_space + 1);
  if (!is_token(request.method) || request.target.empty() || !version.starts_with("HTTP/1.")) {
    return malformed("malformed request line");
  }

  std::optional<std::size_t> content_length;
  for (std::string_view line = next_line(); !line.empty(); line = next_line()) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) {
      return malformed("malformed header line");
    }
    std::string_view name = line.substr(0, colon);
    std::string_view value = trim_blanks(line.substr(colon + 1));
    if (equal_ignoring_case(name, "Content-Length")) {
      std::size_t length = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      // from_chars takes no minus sign for an unsigned type, stops early at the x of "1x" and
      // reports overflow, so all three end here. A second Content-Length is refused even if it
      // repeats the same value.
      if (content_length || value.empty() || error != std::errc() || end != value.data() + value.size()) {
        return malformed("bad Content-Length");
      }
      content_length = length;
    } else if (equal_ignoring_case(name, "Transfer-Encoding")) {
      // The body's end is found by Content-Length alone, so a chunked body would be taken for an
      // empty one.
      return malformed("Transfer-Encoding is not served; send Content-Length");
    } else if (equal_ignoring_case(name, "Authorization")) {
      if (request.authorization) return malformed("more than one Authorization header");
      request.authorization = value;
    }
  }

  std::size_t body_length = content_length.value_or(0);
  // Checked before waiting for the body, so an oversized request is refused from its head alone.
  if (body_length > kMaxRequestBody) return malformed("request body too large");
  // head_end is never past the received bytes, so the subtraction cannot wrap.
  if (received.size() - head_end < body_length) return {};
  request.body = received.substr(head_end, body_length);
  return RequestScan{ScanStatus::complete, request, {}};
}

std::string reply_head(int status, std::size_t body_length) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  head += "Content-Type: application/json\r\n";
  head += "Content-Length: " + std::to_string(body_length) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

}  // namespace devnode
