#pragma once
// The reply body: how it is framed, read with the client's size limit, and turned into text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "http/byte_reader.h"
#include "http/http_error.h"
#include "http/reply_head.h"
#include "platform/memory.h"

namespace http {

inline constexpr std::size_t kMaxBody = 10485760;

enum class BodyMode { none, chunked, length, until_close };

struct BodyFraming {
  BodyMode mode;
  std::uint64_t length = 0;  ///< for BodyMode::length
};

/// No body for 204 and 304; chunked when the version is not HTTP/1.0 and Transfer-Encoding is not empty;
/// else a decimal Content-Length; else everything until the peer closes.
BodyFraming body_framing(const ReplyHead& head);

/// Told of a body's bytes as they arrive, so that they can be read before the last one is there.
class BodyWatcher {
 public:
  virtual ~BodyWatcher() = default;
  /// All of the body so far, each time more of it has arrived: at the same address every time, where it
  /// stays, and longer. `length`: the body's stated length, when its head gives one.
  virtual void arrived(std::string_view so_far, std::optional<std::uint64_t> length) = 0;
};

/// The body's bytes as framed, at most kMaxBody of them; `watcher`, when given, told of them as they
/// arrive.
std::expected<platform::LargeString, BodyError> read_reply_body(ByteReader& reader, const ReplyHead& head,
                                                                BodyWatcher* watcher = nullptr);

/// The bytes as UTF-8 text, each maximal invalid subpart replaced by U+FFFD.
platform::LargeString lossy_utf8(platform::LargeString bytes);

}  // namespace http
