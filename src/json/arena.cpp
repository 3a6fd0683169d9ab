#include "json/arena.h"

namespace json {

void* JsonArena::allocate_apart(std::size_t bytes, std::size_t text_read) {
  // The first block only probes how much tree the text makes: a tree that stays tiny (one key said a
  // million times) then never holds a huge page, and the next block's advice has a measure to go by.
  const bool probe = cursor_ == nullptr && next_block_ > kProbeBlock;
  const std::size_t size = probe ? kProbeBlock : next_block_;
  if (bytes > size / 2) return separate_block(bytes);  // the current block goes on serving the rest
  blocks_.emplace_back(size);
  if (!probe) next_block_ = std::min(next_block_ * 2, kLastBlock);
  // Separate blocks may have come after the current one: the current one's unused bytes are told, not
  // the last block's.
  const std::size_t huge = huge_pages_.doubling_block(blocks_.back().size(), left_, text_read);
  cursor_ = blocks_.back().data();
  left_ = blocks_.back().size();
  if (huge != 0) platform::advise_huge_pages(cursor_, 0, huge);
  std::byte* result = cursor_;
  cursor_ += bytes;
  left_ -= bytes;
  return result;
}

}  // namespace json
