#pragma once
// Parameter words to values: a word that reads as one JSON text is sent as that value, any other
// word as a string holding it unchanged.

#include <string>
#include <vector>

#include "json/value.h"

namespace rpc {

/// One value per word, in order. Cannot fail; every value owns its text.
std::vector<json::JsonValue> params_to_json(const std::vector<std::string>& words);

}  // namespace rpc
