// Where huge pages go, by the cases that moved the rule: a tiny tree of a large text, a reply body's
// partial last unit, a block made late in the text, a separate block between two doubling ones.

#include "platform/huge_page_policy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

TEST(HugePagePolicy, ReplyBody) {
  const struct {
    std::size_t limit;
    std::size_t huge;
  } cases[] = {
      {0, 0},
      {1 * MiB, 0},
      {2 * MiB - 1, 0},  // within the first unit, whose block may come from the heap
      {2 * MiB, 2 * MiB},
      {3 * MiB, 2 * MiB},  // the tail in ordinary pages: half its unit would stay unused
      {2 * MiB + 7 * MiB / 4 - 1, 2 * MiB},
      {2 * MiB + 7 * MiB / 4, 4 * MiB},  // at most an eighth unused: the last unit too
      {4 * MiB - 1, 4 * MiB},
      {10 * MiB, 10 * MiB},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_body_huge_bytes(c.limit), c.huge) << c.limit;
}

// A block as the arena takes it: a doubling one (its size, the current one's unused bytes, the text read
// so far) or one of its own (left and text_read unused).
struct Block {
  bool separate;
  std::size_t size;
  std::size_t left;
  std::size_t text_read;
  std::size_t huge;
};

struct ArenaCase {
  const char* name;
  std::size_t text_size;
  std::vector<Block> blocks;
};

TEST(HugePagePolicy, ArenaBlocks) {
  const ArenaCase cases[] = {
      {"the 64 KiB probe and a small separate block hold no huge page",
       10 * MiB,
       {{false, 64 * KiB, 0, 0, 0}, {true, 1 * MiB, 0, 0, 0}}},
      {"a large separate block is advised whole", 10 * MiB, {{true, 8 * MiB, 0, 0, 8 * MiB}}},
      {"nothing known of the tree: the whole block", 100 * MiB, {{false, 4 * MiB, 0, 0, 4 * MiB}}},
      {"the probe's rate, a tree byte for each text byte: the whole block",
       10 * MiB,
       {{false, 64 * KiB, 0, 0, 0}, {false, 4 * MiB, 0, 64 * KiB, 4 * MiB}}},
      {"a third of a byte a text byte: 3.3 MiB expected, one whole unit",
       10 * MiB,
       {{false, 64 * KiB, 0, 0, 0}, {false, 4 * MiB, 0, 192 * KiB, 2 * MiB}}},
      {"a tenth of a byte a text byte: less than a unit",
       10 * MiB,
       {{false, 64 * KiB, 0, 0, 0}, {false, 4 * MiB, 0, 640 * KiB, 0}}},
      {"the used part of the current block counts, not its unused bytes",
       10 * MiB,
       {{false, 64 * KiB, 0, 0, 0}, {false, 4 * MiB, 32 * KiB, 96 * KiB, 2 * MiB}}},
      {"a separate block after the current one does not count as filled",
       10 * MiB,
       {{false, 64 * KiB, 0, 0, 0}, {true, 8 * MiB, 0, 0, 8 * MiB}, {false, 4 * MiB, 0, 640 * KiB, 0}}},
      {"late in the text: no more than its rest can make (300 KiB, 2.3 MiB of tree)",
       10 * MiB,
       {{false, 4 * MiB, 0, 10 * MiB - 300 * KiB, 2 * MiB}}},
      {"late in the text: 100 KiB left make less than a unit",
       10 * MiB,
       {{false, 64 * KiB, 0, 0, 0}, {false, 4 * MiB, 0, 10 * MiB - 100 * KiB, 0}}},
      {"at the text's end", 10 * MiB, {{false, 4 * MiB, 0, 10 * MiB, 0}}},
  };
  for (const ArenaCase& c : cases) {
    ArenaHugePages policy(c.text_size);
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      const Block& b = c.blocks[i];
      const std::size_t huge = b.separate ? policy.separate_block(b.size) : policy.doubling_block(b.size, b.left, b.text_read);
      EXPECT_EQ(huge, b.huge) << c.name << ", block " << i;
    }
  }
}

}  // namespace

}  // namespace platform
