#pragma once
// Where reply bytes come from (a socket in the program, a string in tests and the fuzzer), and the
// one buffer the head and body readers share over it.

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace http {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads at least one byte into the buffer, blocking as needed; 0 means the stream has ended.
  virtual std::expected<std::size_t, platform::OsError> read_some(std::span<char> buffer) = 0;
};

class ByteReader {
 public:
  // Left unset: the source writes what is read, and zeroing it was a large share of a small call.
  explicit ByteReader(ByteSource& source)
      : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

  /// Bytes taken from the source and not consumed yet.
  std::string_view buffered() const { return {buffer_.get() + begin_, end_ - begin_}; }
  void consume(std::size_t count) { begin_ += count; }
  /// Refills the emptied buffer from the source; 0 at the end of the stream.
  std::expected<std::size_t, platform::OsError> fill();
  /// Buffered bytes first, then straight from the source into out; 0 at the end of the stream.
  std::expected<std::size_t, platform::OsError> read(std::span<char> out);

 private:
  static constexpr std::size_t kBufferSize = 16 * 1024;
  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace http
