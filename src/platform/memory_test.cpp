#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using platform::kLargeBlock;

// The flags the kernel keeps for the mapping that holds `address`, from /proc/self/smaps; empty elsewhere.
std::string mapping_flags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    char dash = 0;
    if (std::istringstream range(line); range >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= at && at < to;
    } else if (inside && line.starts_with("VmFlags:")) {
      return line;
    }
  }
  return {};
}

// A large block is whole 2 MiB units, all of them the caller's to write, so that huge-page advice up
// to its end never reaches memory it does not own.
TEST(MemoryBlock, LargeBlocksAreWhole2MiBUnitsAndAllUsable) {
  for (const std::size_t size :
       {std::size_t{100}, kLargeBlock - 1, kLargeBlock, kLargeBlock + 1, 5 * kLargeBlock + 12345}) {
    platform::MemoryBlock block(size);
    const std::size_t capacity = block.size();
    EXPECT_EQ(capacity, platform::block_capacity(size));
    EXPECT_EQ(capacity, size < kLargeBlock ? size : (size + kLargeBlock - 1) / kLargeBlock * kLargeBlock);
    std::memset(block.data(), 0x5a, capacity);
    EXPECT_EQ(static_cast<unsigned char>(block.data()[capacity - 1]), 0x5a);
  }
}

// Advice reaches the kernel for a large block (where Linux has huge pages at all) and is never asked for a
// range within the first 2 MiB, whose block may be a heap block anywhere in a page.
TEST(MemoryBlock, HugePageAdviceOnlyForWholeHugePages) {
  platform::MemoryBlock small(100);
  EXPECT_FALSE(platform::advise_huge_pages(small.data(), 0, small.size()));
  platform::MemoryBlock large(3 * kLargeBlock);
  EXPECT_FALSE(platform::advise_huge_pages(large.data(), 0, kLargeBlock - 1));
#ifdef _WIN32
  GTEST_SKIP() << "large pages need a privilege that a console program does not hold";
#endif
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no transparent huge pages";
  EXPECT_EQ(mapping_flags(large.data()).find(" hg"), std::string::npos);
  EXPECT_TRUE(platform::advise_huge_pages(large.data(), 0, large.size()));
  EXPECT_NE(mapping_flags(large.data()).find(" hg"), std::string::npos) << mapping_flags(large.data());
}

// Grown in place: the bytes stay where they were written, up to the limit, whatever the steps.
TEST(LargeString, GrowsInPlaceUpToItsLimit) {
  const std::size_t limit = 2 * kLargeBlock + 7;
  auto text = platform::LargeString::with_limit(limit);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 0u);
  ASSERT_TRUE(text->resize(5));
  std::memcpy(text->data(), "abcde", 5);
  const char* start = text->data();
  for (const std::size_t size : {kLargeBlock, kLargeBlock + 1, limit, std::size_t{3}, limit}) {
    ASSERT_TRUE(text->resize(size)) << size;
    EXPECT_EQ(text->data(), start);
    text->data()[size - 1] = 'z';
  }
  EXPECT_EQ(std::string_view(*text).substr(0, 3), "abz");  // written at size 3
  EXPECT_EQ(std::string_view(*text).back(), 'z');

  EXPECT_EQ(platform::LargeString("copied"), "copied");
  EXPECT_EQ(platform::LargeString(""), "");
  EXPECT_FALSE(platform::LargeString::with_limit(SIZE_MAX / 2));
}

// Committing memory already committed leaves what it holds: Windows touches every committed page.
TEST(Pages, CommittingAgainKeepsTheBytes) {
  const std::size_t size = 2 * kLargeBlock;
  void* pages = platform::reserve_pages(size);
  ASSERT_NE(pages, nullptr);
  auto* bytes = static_cast<unsigned char*>(pages);
  ASSERT_TRUE(platform::commit_pages(pages, 0, kLargeBlock));
  std::memset(bytes, 0xa5, kLargeBlock);
  ASSERT_TRUE(platform::commit_pages(pages, 0, size));
  for (std::size_t at = 0; at < kLargeBlock; at += 4096) ASSERT_EQ(bytes[at], 0xa5) << at;
  EXPECT_EQ(bytes[size - 1], 0);
  platform::release_pages(pages, size);
}

}  // namespace
