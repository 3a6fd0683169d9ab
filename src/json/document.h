#pragma once
// The tree that read_json builds. Its nodes live in the document's arena, and its strings either
// point into the text that was read (no escapes) or into the arena. So the text must outlive the
// document; copy the root (JsonValue's copy is deep) to keep a value beyond either.

#include "json/arena.h"
#include "json/value.h"

namespace json {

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
