#pragma once
// The memory of a document's tree: blocks that double as the tree grows, given back all together.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "json/value.h"
#include "platform/huge_page_policy.h"
#include "platform/memory.h"

namespace json {

/// Memory for one document's nodes, in blocks given back all together.
class JsonArena {
 public:
  JsonArena() : huge_pages_(0) {}
  /// For the tree of a text of `text_size` bytes: after a first block of at most 64 KiB that probes how
  /// much tree the text makes, the next has about half as many bytes, within the blocks' bounds.
  explicit JsonArena(std::size_t text_size)
      : huge_pages_(text_size), next_block_(std::clamp(text_size / 2, kFirstBlock, kLastBlock)) {}

  /// The text is now expected to be `text_size` bytes long: it is being read as it arrives.
  void expect_text(std::size_t text_size) noexcept { huge_pages_.expect_text(text_size); }

  /// Memory aligned for a JsonValue: every size is rounded up to whole words, so the cursor stays aligned.
  /// `text_read()` tells how many bytes of the text the reader has passed; asked only for a new block,
  /// so that the common case loads nothing for it.
  template <class TextRead>
  void* allocate(std::size_t bytes, TextRead text_read) {
    bytes = (bytes + alignof(JsonValue) - 1) & ~(alignof(JsonValue) - 1);
    if (left_ < bytes) [[unlikely]] return allocate_apart(bytes, text_read());
    std::byte* result = cursor_;
    cursor_ += bytes;
    left_ -= bytes;
    return result;
  }

  /// A block of `bytes` of its own, kept with the others: a large allocation, or the reader's entry
  /// stack, where containers may settle as nodes. Inline, as release is: the reader's main loop takes
  /// in the stack's growth, and an opaque call there costs the whole loop registers.
  std::byte* separate_block(std::size_t bytes) {
    blocks_.emplace_back(bytes);
    if (const std::size_t huge = huge_pages_.separate_block(blocks_.back().size())) {
      platform::advise_huge_pages(blocks_.back().data(), 0, huge);
    }
    return blocks_.back().data();
  }
  /// Gives back a block of separate_block before the others.
  void release(std::byte* block) {
    for (auto it = blocks_.end(); it != blocks_.begin();) {
      if ((--it)->data() == block) {
        blocks_.erase(it);
        return;
      }
    }
  }

 private:
  // Blocks double up to 4 MiB as the tree grows, so at most that much is not yet filled. A larger
  // allocation takes a block of its own.
  static constexpr std::size_t kFirstBlock = 4096;
  static constexpr std::size_t kProbeBlock = 64 * 1024;
  static constexpr std::size_t kLastBlock = std::size_t{4} << 20;

  /// From a new block: the next of the doubling ones, or one of its own for a larger allocation.
  void* allocate_apart(std::size_t bytes, std::size_t text_read);

  std::vector<platform::MemoryBlock> blocks_;
  platform::ArenaHugePages huge_pages_;
  std::byte* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = kFirstBlock;
};

}  // namespace json
