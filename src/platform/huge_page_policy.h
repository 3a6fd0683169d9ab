#pragma once
// Which bytes of the run's large buffers get huge-page advice, as a function of their sizes alone. A
// huge page costs one fault instead of 512 but holds all of its 2 MiB once touched, so advice goes only
// where the buffer will be written nearly whole. Each function gives the end of the range [0, end) to
// advise: whole 2 MiB units, 0 for none.

#include <cstddef>

#include "platform/memory.h"

namespace platform {

constexpr std::size_t whole_huge_pages(std::size_t bytes) noexcept { return bytes & ~(kLargeBlock - 1); }

/// A reply body that will fill its limit: its whole 2 MiB units, and the last, partial one too when at
/// most an eighth of it stays unused (in ordinary pages it would take a fault every 4 KiB).
constexpr std::size_t reply_body_huge_bytes(std::size_t limit) noexcept {
  if (limit < kLargeBlock) return 0;
  const std::size_t partial = limit & (kLargeBlock - 1);
  return partial >= kLargeBlock - kLargeBlock / 8 ? whole_huge_pages(limit + kLargeBlock - 1) : limit - partial;
}

/// The blocks of a JSON document's arena. A block of its own (the reader's entry stack, a large
/// container) is filled from its start as far as it is used: whole, from 2 MiB up. A doubling block gets
/// the 2 MiB units the tree is expected to fill in it: as many bytes a text byte as the doubling blocks
/// before it took so far, and no more than the rest of the text can make (at most 16 bytes of node a
/// value of at least two bytes); all of it before anything is known of the tree's rate.
class ArenaHugePages {
 public:
  explicit constexpr ArenaHugePages(std::size_t text_size) noexcept : text_size_(text_size) {}

  /// The text is now expected to be `text_size` bytes long: it is being read as it arrives.
  constexpr void expect_text(std::size_t text_size) noexcept { text_size_ = text_size; }

  static constexpr std::size_t separate_block(std::size_t size) noexcept { return size >= kLargeBlock ? size : 0; }

  /// A new doubling block of `size` bytes, the current one having `left` bytes unused, after `text_read`
  /// bytes of the text.
  constexpr std::size_t doubling_block(std::size_t size, std::size_t left, std::size_t text_read) noexcept {
    filled_ += current_ - left;
    current_ = size;
    return whole_huge_pages(expected_use(size, text_read));
  }

 private:
  constexpr std::size_t expected_use(std::size_t size, std::size_t text_read) const noexcept {
    if (text_read >= text_size_) return 0;
    const std::size_t rest_of_text = text_size_ - text_read;
    if (rest_of_text < size / 8) size = rest_of_text * 8;
    if (filled_ == 0 || text_read == 0) return size;
    // In floating point: the product of two sizes may not fit in one.
    const double rest = static_cast<double>(filled_) * static_cast<double>(rest_of_text) / static_cast<double>(text_read);
    return rest < static_cast<double>(size) ? static_cast<std::size_t>(rest) : size;
  }

  std::size_t text_size_;
  std::size_t filled_ = 0;   ///< bytes used in the doubling blocks before the current one
  std::size_t current_ = 0;  ///< the size of the current doubling block
};

}  // namespace platform
