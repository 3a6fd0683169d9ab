#pragma once
// Lets test failures show values as their compact text.

#include <ostream>

#include "json/value.h"
#include "json/writer.h"

namespace json {

inline void PrintTo(const JsonValue& value, std::ostream* os) { *os << write_json(value); }

}  // namespace json
