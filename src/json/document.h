#pragma once
// The tree that read_json builds. Its nodes live in the document's arena, and its strings either
// point into the text that was read (no escapes) or into the arena. So the text must outlive the
// document; copy the root (JsonValue's copy is deep) to keep a value beyond either.

#include <cstddef>
#include <vector>

#include "json/value.h"
#include "platform/memory.h"

namespace json {

/// Memory for one document's nodes, in blocks given back all together.
class JsonArena {
 public:
  JsonArena() = default;
  /// The first block, made at the first allocation, has at least `first_block` bytes.
  explicit JsonArena(std::size_t first_block) : next_block_(first_block) {}

  /// Memory aligned for a JsonValue: every size is rounded up to whole words, so the cursor stays aligned.
  void* allocate(std::size_t bytes) {
    bytes = (bytes + alignof(JsonValue) - 1) & ~(alignof(JsonValue) - 1);
    if (left_ < bytes) [[unlikely]] new_block(bytes);
    std::byte* result = cursor_;
    cursor_ += bytes;
    left_ -= bytes;
    return result;
  }

  /// A block of `bytes` of its own, kept with the others: the reader's entry stack, where containers
  /// may settle as nodes.
  std::byte* separate_block(std::size_t bytes) {
    blocks_.emplace_back(bytes);
    return blocks_.back().data();
  }

 private:
  void new_block(std::size_t bytes);

  std::vector<platform::MemoryBlock> blocks_;
  std::byte* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = 4096;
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
  JsonValue root_;  ///< borrows from arena_ and the text
};

}  // namespace json
