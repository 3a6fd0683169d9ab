#pragma once
// Plain recursive writers of the compact and the indented JSON text, written straight from their
// rules for tests and fuzzers to hold json::write_json and json::write_json_pretty against.

#include <string>

#include "json/reference/reference_value.h"

namespace json::reference {

std::string write_json(const RefValue& value);
std::string write_json_pretty(const RefValue& value);

/// The text of one double as both writers give it.
std::string double_text(double x);

}  // namespace json::reference
