/*
 * Grows a text in place: with_limit reserves address space, resize commits it from the front, and
 * the copying constructor does both before filling it.
 */
#include "platform/memory.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "platform/huge_page_policy.h"

namespace platform {

void LargeString::expect_full() noexcept { advise_huge_pages(data_, 0, reply_body_huge_bytes(limit_)); }

LargeString::LargeString(std::string_view text) {
  auto made = with_limit(text.size());
  if (!made || !made->resize(text.size())) throw std::bad_alloc();
  // An empty text has no reservation, so data() is null here.
  if (!text.empty()) std::memcpy(made->data(), text.data(), text.size());
  *this = std::move(*made);
}

std::expected<LargeString, OutOfMemory> LargeString::with_limit(std::size_t limit) {
  LargeString text;
  if (limit == 0) return text;
  text.data_ = static_cast<char*>(reserve_pages(block_capacity(limit)));
  if (!text.data_) return std::unexpected(OutOfMemory{});
  text.limit_ = limit;
  return text;
}

std::expected<void, OutOfMemory> LargeString::resize(std::size_t size) {
  assert(size <= limit_);
  if (size > committed_) {
    // Whole 2 MiB units where the reservation has them, so that huge pages can back the last one too.
    const std::size_t to = std::min(block_capacity(limit_), (size + kLargeBlock - 1) & ~(kLargeBlock - 1));
    // A limit of 100 bytes gives `to` = 100; at 5 MiB, size 2 MiB + 1 gives 4 MiB. Failure leaves
    // size_ and committed_ unchanged.
    if (!commit_pages(data_, committed_, to)) return std::unexpected(OutOfMemory{});
    committed_ = to;
  }
  // Shrinking keeps committed_, so growing back commits nothing.
  size_ = size;
  return {};
}

}  // namespace platform
