#pragma once
// A ByteSource over fixed bytes for tests and the fuzzer: hands them out in pieces of a chosen
// size (or of sizes taken in turn), then ends the stream or fails with a system error.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "http/byte_reader.h"

namespace http {

class ScriptedSource final : public ByteSource {
 public:
  explicit ScriptedSource(std::string bytes, std::size_t piece = SIZE_MAX,
                          std::optional<platform::OsError> failure = std::nullopt)
      : ScriptedSource(std::move(bytes), std::vector<std::size_t>{piece}, std::move(failure)) {}
  /// The pieces at most `pieces[0]`, `pieces[1]`, ... bytes, and round again; none of them 0.
  ScriptedSource(std::string bytes, std::vector<std::size_t> pieces, std::optional<platform::OsError> failure)
      : bytes_(std::move(bytes)), pieces_(std::move(pieces)), failure_(std::move(failure)) {}

  std::expected<std::size_t, platform::OsError> read_some(std::span<char> buffer) override {
    if (offset_ == bytes_.size()) {
      if (failure_) return std::unexpected(*failure_);
      return 0;
    }
    const std::size_t piece = pieces_[next_piece_++ % pieces_.size()];
    std::size_t count = std::min({buffer.size(), piece, bytes_.size() - offset_});
    std::memcpy(buffer.data(), bytes_.data() + offset_, count);
    offset_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> pieces_;
  std::optional<platform::OsError> failure_;
  std::size_t offset_ = 0;
  std::size_t next_piece_ = 0;
};

}  // namespace http
