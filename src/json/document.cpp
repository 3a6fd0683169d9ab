#include "json/document.h"

namespace json {

void* JsonArena::allocate_apart(std::size_t bytes) {
  if (bytes > next_block_ / 2) return separate_block(bytes);  // the current block goes on serving the rest
  blocks_.emplace_back(next_block_);
  next_block_ = std::min(next_block_ * 2, kLastBlock);
  cursor_ = blocks_.back().data();
  left_ = blocks_.back().size();
  advise_huge_pages(blocks_.back());
  std::byte* result = cursor_;
  cursor_ += bytes;
  left_ -= bytes;
  return result;
}

}  // namespace json
