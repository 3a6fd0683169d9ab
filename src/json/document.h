#pragma once
// The tree that read_json builds. Its nodes live in memory blocks owned by the document, and its
// strings either point into the text that was read (no escapes) or into those blocks. So the
// text must outlive the document; copy the root (JsonValue's copy is deep) to keep a value
// beyond either.

#include <cstddef>
#include <vector>

#include "json/value.h"
#include "platform/memory.h"

namespace json {

class JsonDocument {
 public:
  JsonDocument() = default;
  JsonDocument(JsonDocument&&) noexcept = default;
  JsonDocument& operator=(JsonDocument&&) noexcept = default;

  const JsonValue& root() const noexcept { return root_; }

 private:
  friend class JsonReader;
  std::vector<platform::MemoryBlock> blocks_;
  JsonValue root_;  ///< borrows from blocks_ and the text
};

}  // namespace json
