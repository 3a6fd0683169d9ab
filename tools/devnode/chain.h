#pragma once
// The dev node's chain: a fixed number of blocks whose every field follows from the height, so that
// two runs (and two machines) answer alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"

namespace devnode {

inline constexpr std::uint64_t kTipHeight = 120;

/// 64 hex digits.
std::string block_hash(std::uint64_t height);
/// The height of the block with that hash.
std::optional<std::uint64_t> block_height(std::string_view hash);

/// How much of a block getblock shows.
enum class BlockDetail {
  txids,         ///< transactions by id only
  transactions,  ///< each transaction in full
  bulk,          ///< in full, with enough transactions for a reply of about 9.5 MB
};
json::JsonValue block_json(std::uint64_t height, BlockDetail detail);

/// The tip as a release checkpoint, its `rust_snippet` ready to paste into a checkpoint table.
json::JsonValue release_checkpoint_json();

}  // namespace devnode
