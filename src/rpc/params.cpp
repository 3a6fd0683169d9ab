#include "rpc/params.h"

#include "json/reader.h"

namespace rpc {

std::vector<json::JsonValue> params_to_json(const std::vector<std::string>& words) {
  std::vector<json::JsonValue> values;
  values.reserve(words.size());
  for (const std::string& word : words) {
    auto doc = json::read_json(word);
    // The copy owns its text: the document borrows from the word.
    values.push_back(doc ? json::JsonValue(doc->root()) : json::JsonValue::string(word));
  }
  return values;
}

}  // namespace rpc
