#pragma once
// Jaro similarity of two texts, for suggesting the option a mistyped name was meant to be.

#include <string_view>

namespace args {

/// Jaro similarity of two UTF-8 texts, compared by code point: 1.0 for equal texts (two empty ones
/// included), 0.0 when either is empty or nothing matches.
double jaro_similarity(std::string_view a, std::string_view b);

}  // namespace args
