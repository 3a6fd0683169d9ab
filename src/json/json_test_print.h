#pragma once
// Lets test failures show values as their compact text.

#include <ostream>

#include "json/json_value.h"
#include "json/json_writer.h"

inline void PrintTo(const JsonValue& value, std::ostream* os) { *os << write_json(value); }
