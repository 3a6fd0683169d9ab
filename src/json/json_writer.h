#pragma once
// The two text forms of a JsonValue: compact (no white space) and indented (two spaces a level).
// Both write numbers and strings the same way; neither adds a line feed at the end.

#include <string>

#include "json/json_value.h"

std::string write_json(const JsonValue& value);
std::string write_json_pretty(const JsonValue& value);
