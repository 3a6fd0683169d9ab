#pragma once
// A ByteSource over fixed bytes for tests and the fuzzer: hands them out in pieces of a chosen
// size, then ends the stream or fails with a system error.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "http/byte_reader.h"

namespace http {

class ScriptedSource final : public ByteSource {
 public:
  explicit ScriptedSource(std::string bytes, std::size_t piece = SIZE_MAX,
                          std::optional<platform::OsError> failure = std::nullopt)
      : bytes_(std::move(bytes)), piece_(piece), failure_(std::move(failure)) {}

  std::expected<std::size_t, platform::OsError> read_some(std::span<char> buffer) override {
    if (offset_ == bytes_.size()) {
      if (failure_) return std::unexpected(*failure_);
      return 0;
    }
    std::size_t count = std::min({buffer.size(), piece_, bytes_.size() - offset_});
    std::memcpy(buffer.data(), bytes_.data() + offset_, count);
    offset_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::optional<platform::OsError> failure_;
  std::size_t offset_ = 0;
};

}  // namespace http
