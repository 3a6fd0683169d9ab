#include "json/document.h"

namespace json {

void* JsonArena::allocate_apart(std::size_t bytes, std::size_t text_read) {
  // The first block only probes how much tree the text makes: a tree that stays tiny (one key said a
  // million times) then never holds a huge page, and the next block's advice has a measure to go by.
  const bool probe = cursor_ == nullptr && next_block_ > kProbeBlock;
  const std::size_t size = probe ? kProbeBlock : next_block_;
  if (bytes > size / 2) return separate_block(bytes);  // the current block goes on serving the rest
  filled_ += current_block_ - left_;  // separate blocks may have come after the current one
  blocks_.emplace_back(size);
  if (!probe) next_block_ = std::min(next_block_ * 2, kLastBlock);
  cursor_ = blocks_.back().data();
  current_block_ = left_ = blocks_.back().size();
  // Huge pages only over the 2 MiB units the tree will fill: the last one, filled in part, would hold
  // a whole 2 MiB for what it serves.
  const std::size_t units = expected_use(left_, text_read) & ~(platform::kLargeBlock - 1);
  if (units != 0) platform::advise_huge_pages(cursor_, 0, units);
  std::byte* result = cursor_;
  cursor_ += bytes;
  left_ -= bytes;
  return result;
}

std::size_t JsonArena::expected_use(std::size_t block_size, std::size_t text_read) const {
  if (text_read >= text_size_) return 0;
  // The rest of the text makes at most 16 bytes of node a value of at least two bytes.
  const std::size_t rest_of_text = text_size_ - text_read;
  block_size = rest_of_text < block_size / 8 ? rest_of_text * 8 : block_size;
  if (filled_ == 0 || text_read == 0) return block_size;
  // In floating point: the product of two sizes may not fit in one.
  const double rest = static_cast<double>(filled_) * static_cast<double>(rest_of_text) / static_cast<double>(text_read);
  return rest < static_cast<double>(block_size) ? static_cast<std::size_t>(rest) : block_size;
}

}  // namespace json
