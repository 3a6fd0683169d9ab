#pragma once
// Deterministic JSON texts of about a given size, in three shapes: the same seed gives the same bytes.

#include <cstddef>
#include <string>

namespace json_docs {

/// Blocks of transactions: objects of 10-20 keys in no particular order, 64-digit hex strings,
/// integers, amounts such as 0.00012345 and nested arrays.
std::string verbose_block(std::size_t target_size);
/// Arrays of integers, amounts and doubles of full precision.
std::string number_heavy(std::size_t target_size);
/// Objects of strings with escapes, raw non-ASCII text and surrogate pairs.
std::string string_heavy(std::size_t target_size);

}  // namespace json_docs
