#include "json/document.h"

#include <algorithm>

namespace json {

void JsonArena::new_block(std::size_t bytes) {
  // Blocks grow geometrically; memory not yet touched costs nothing, so a generous block is cheaper
  // than many small ones.
  const bool first = cursor_ == nullptr;
  const std::size_t size = std::max(bytes, next_block_);
  next_block_ = std::max<std::size_t>(next_block_ * 2, size);
  blocks_.emplace_back(size);
  cursor_ = blocks_.back().data();
  left_ = blocks_.back().size();
  // The first block, half the text's size, is nearly always filled by a text large enough for huge
  // pages to matter.
  if (first) platform::advise_huge_pages(cursor_, 0, left_);
}

}  // namespace json
