#pragma once
// The status line and header fields of a reply, read with the client's limits.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/byte_reader.h"
#include "http/http_error.h"

namespace http {

inline constexpr std::size_t kMaxHeadLine = 102400;  ///< bytes a head line may take, its line feed included
inline constexpr std::size_t kMaxHeaderFields = 100;

struct ReplyHead {
  std::string version;  ///< e.g. "HTTP/1.1"
  std::uint16_t status = 0;
  std::vector<std::pair<std::string, std::string>> fields;  ///< name and the value as it came

  /// The first field of that name (ASCII case ignored), its value trimmed; nullopt when absent.
  std::optional<std::string_view> field(std::string_view name) const;
};

/// Reads the head up to its empty line. Failures carry no URL; the caller adds it.
std::expected<ReplyHead, HttpError> read_reply_head(ByteReader& reader);

}  // namespace http
