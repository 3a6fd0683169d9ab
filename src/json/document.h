#pragma once
// The tree that read_json builds. Its nodes live in the document's arena, and its strings either
// point into the text that was read (no escapes) or into the arena. So the text must outlive the
// document; copy the root (JsonValue's copy is deep) to keep a value beyond either.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "json/value.h"
#include "platform/memory.h"

namespace json {

/// Memory for one document's nodes, in blocks given back all together.
class JsonArena {
 public:
  JsonArena() = default;
  /// For the tree of a text of `text_size` bytes: the first block, made at the first allocation, has
  /// about half as many, within the blocks' bounds.
  explicit JsonArena(std::size_t text_size)
      : text_size_(text_size), next_block_(std::clamp(text_size / 2, kFirstBlock, kLastBlock)) {}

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

  /// A block of `bytes` of its own, kept with the others: for a large allocation.
  std::byte* separate_block(std::size_t bytes) {
    blocks_.emplace_back(bytes);
    advise_huge_pages(blocks_.back());
    return blocks_.back().data();
  }

 private:
  // Blocks double up to 4 MiB as the tree grows, so at most that much is not yet filled. A larger
  // allocation takes a block of its own.
  static constexpr std::size_t kFirstBlock = 4096;
  static constexpr std::size_t kLastBlock = std::size_t{4} << 20;

  /// From a new block: the next of the doubling ones, or one of its own for a larger allocation.
  void* allocate_apart(std::size_t bytes, std::size_t text_read);
  /// The bytes of a new doubling block the tree is expected to fill: as many a text byte as so far.
  std::size_t expected_use(std::size_t block_size, std::size_t text_read) const;
  /// Every block is filled from its start, as far as it is used, so from 2 MiB on whole huge pages are
  /// cheaper: one page fault each instead of 512.
  static void advise_huge_pages(const platform::MemoryBlock& block) {
    if (block.size() >= platform::kLargeBlock) platform::advise_huge_pages(block.data(), 0, block.size());
  }

  std::vector<platform::MemoryBlock> blocks_;
  std::size_t text_size_ = 0;
  std::size_t filled_ = 0;  ///< bytes used in the doubling blocks before the current one
  std::byte* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = kFirstBlock;
};

/// Address space reserved at once and made usable from its start as it is needed: a block that grows in
/// place, so that nothing in it moves for room. Reserved room costs no memory; used room, as it is written.
class ReservedBlock {
 public:
  ReservedBlock() = default;
  /// Room for up to `bytes`; throws std::bad_alloc when there is no address space.
  explicit ReservedBlock(std::size_t bytes);
  ReservedBlock(ReservedBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        reserved_(std::exchange(other.reserved_, 0)),
        committed_(std::exchange(other.committed_, 0)) {}
  ReservedBlock& operator=(ReservedBlock&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(reserved_, other.reserved_);
    std::swap(committed_, other.committed_);
    return *this;
  }
  ~ReservedBlock() {
    if (data_) platform::release_pages(data_, reserved_);
  }

  std::byte* data() const noexcept { return data_; }
  /// Makes the first `bytes` usable, at most what was reserved; throws std::bad_alloc when there is no
  /// memory for them.
  void commit(std::size_t bytes) {
    if (bytes > committed_) commit_more(bytes);
  }

 private:
  void commit_more(std::size_t bytes);

  std::byte* data_ = nullptr;
  std::size_t reserved_ = 0;
  std::size_t committed_ = 0;
};

class JsonDocument {
 public:
  JsonDocument() = default;
  JsonDocument(JsonDocument&&) noexcept = default;
  JsonDocument& operator=(JsonDocument&&) noexcept = default;

  const JsonValue& root() const noexcept { return root_; }

 private:
  friend class JsonReader;
  JsonArena arena_;
  ReservedBlock stack_;  ///< the reader's entry stack, where containers may have settled as nodes
  JsonValue root_;       ///< borrows from arena_, stack_ and the text
};

}  // namespace json
