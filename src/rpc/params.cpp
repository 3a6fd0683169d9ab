#include "rpc/params.h"

#include "json/reader.h"

std::vector<JsonValue> params_to_json(const std::vector<std::string>& words) {
  std::vector<JsonValue> values;
  values.reserve(words.size());
  for (const std::string& word : words) {
    auto doc = read_json(word);
    // The copy owns its text: the document borrows from the word.
    values.push_back(doc ? JsonValue(doc->root()) : JsonValue::string(word));
  }
  return values;
}
