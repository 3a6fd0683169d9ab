#include "http/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace http {

std::expected<std::size_t, platform::OsError> ByteReader::fill() {
  begin_ = end_ = 0;
  auto got = source_.read_some({buffer_.get(), kBufferSize});
  if (got) end_ = *got;
  return got;
}

std::expected<std::size_t, platform::OsError> ByteReader::read(std::span<char> out) {
  if (out.empty()) return 0;
  std::string_view held = buffered();
  if (!held.empty()) {
    std::size_t count = std::min(held.size(), out.size());
    std::memcpy(out.data(), held.data(), count);
    consume(count);
    return count;
  }
  // Large reads skip the buffer: the body goes straight into its final place.
  if (out.size() >= kBufferSize) return source_.read_some(out);
  auto got = fill();
  if (!got || *got == 0) return got;
  return read(out);
}

}  // namespace http
