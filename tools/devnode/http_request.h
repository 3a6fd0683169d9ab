#pragma once
// The dev node's side of HTTP: finding one request in the bytes received so far, and the head of its reply.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace devnode {

/// One request, its parts viewing the received bytes.
struct HttpRequest {
  std::string_view method;
  std::string_view target;
  std::optional<std::string_view> authorization;
  std::string_view body;
};

enum class ScanStatus { incomplete, complete, malformed };

struct RequestScan {
  ScanStatus status = ScanStatus::incomplete;
  HttpRequest request;  ///< set when complete
  std::string problem;  ///< set when malformed: what a 400 reply tells the client
};

/// Largest request head and body the dev node takes in; more is a malformed request.
inline constexpr std::size_t kMaxRequestHead = 64 * 1024;
inline constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;

/// Looks for one whole request at the start of `received`; incomplete means read more and scan again.
RequestScan scan_request(std::string_view received);

/// The status line and headers of a reply carrying a JSON body of `body_length` bytes; the connection
/// closes after it.
std::string reply_head(int status, std::size_t body_length);

}  // namespace devnode
