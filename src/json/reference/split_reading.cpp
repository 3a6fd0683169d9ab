/*
 * Replays a text into a buffer piece by piece through the stream reader, then compares that
 * outcome with a whole reading and words any mismatch.
 */
#include "json/reference/split_reading.h"

#include "json/reader.h"
#include "json/writer.h"

namespace json::reference {

std::expected<JsonDocument, JsonRejection> read_in_pieces(std::string& buffer, std::string_view text,
                                                          std::span<const std::size_t> cuts, char not_arrived,
                                                          bool length_known) {
  // Filled to full size first, so each later replace swaps equal lengths and the bytes stay in
  // place between calls to the reader.
  buffer.assign(text.size(), not_arrived);
  JsonStreamReader reader(length_known ? std::optional<std::size_t>(text.size()) : std::nullopt);
  std::size_t arrived = 0;
  for (std::size_t cut : cuts) {
    buffer.replace(arrived, cut - arrived, text.substr(arrived, cut - arrived));
    arrived = cut;
    reader.read_on({buffer.data(), arrived});
  }
  // What follows the last cut reaches the reader only through finish; with no cuts, that is the
  // whole text.
  buffer.replace(arrived, text.size() - arrived, text.substr(arrived));
  return reader.finish(buffer);
}

std::string split_difference(std::string_view text, const std::expected<JsonDocument, JsonRejection>& whole,
                             const std::expected<JsonDocument, JsonRejection>& split) {
  const auto said = [text](const std::expected<JsonDocument, JsonRejection>& reading) {
    return reading ? "document " + write_json(reading->root()) : "rejected: " + rejection_text(reading.error(), text);
  };
  // One document against one rejection enters neither branch and falls through to the report.
  if (whole && split) {
    if (whole->root() == split->root() && write_json(whole->root()) == write_json(split->root())) return {};
  } else if (!whole && !split && whole.error() == split.error()) {
    return {};
  }
  return "whole: " + said(whole) + "; in pieces: " + said(split);
}

}  // namespace json::reference
