#pragma once
// Reads one complete JSON text by the strict rules of this program: RFC 8259 grammar, a nesting
// budget of 127 open containers, and a fixed decimal-to-double procedure whose bits reach the node.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "json/document.h"
#include "json/rejection.h"

namespace json {

/// The most containers a text may hold open at once: the 128th bracket is rejected.
inline constexpr int kMaxOpenContainers = 127;

/// The document borrows from `text`: keep the text alive as long as the document.
std::expected<JsonDocument, JsonRejection> read_json(std::string_view text);

/// Reads a text while it arrives, in the same thread: what has arrived is read at once, and when the
/// last byte is there, only the rest of the last piece is left. The outcome is read_json's, document
/// for document and rejection for rejection.
class JsonStreamReader {
 public:
  /// `length`: how long the text will be, when that is known; it sizes the tree's memory.
  explicit JsonStreamReader(std::optional<std::size_t> length);
  JsonStreamReader(JsonStreamReader&&) noexcept;
  JsonStreamReader& operator=(JsonStreamReader&&) noexcept;
  ~JsonStreamReader();

  /// `arrived` is all of the text so far: it starts where every earlier call's text started, and is at
  /// least as long. It must stay where it is, and its bytes as they are, until finish.
  void read_on(std::string_view arrived);
  /// The whole text: read_json(text). The document borrows from it, as read_json's does. A text that
  /// does not start where the arrived one did (its bytes were replaced) is read from its start.
  std::expected<JsonDocument, JsonRejection> finish(std::string_view text);

 private:
  struct State;
  std::optional<std::size_t> length_;
  std::unique_ptr<State> state_;
};

namespace detail {

/// read_json with an entry stack that starts at `stack_slots` slots: tests and the differential fuzzer
/// choose it to make the stack grow and to stop containers from settling in place.
std::expected<JsonDocument, JsonRejection> read_json(std::string_view text, std::size_t stack_slots);

}  // namespace detail

}  // namespace json
