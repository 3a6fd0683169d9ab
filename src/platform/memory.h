#pragma once
// Memory for the run's large buffers (the reply body, the document's tree and the reader's stack),
// straight from the OS: such a buffer is written once, so what costs is the first touch of each page.

#include <cstddef>
#include <string>
#include <utility>

namespace platform {

/// Blocks from this size up come from the OS; smaller ones from the heap.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

/// The bytes a block asked for with `size` holds: a large block is whole 2 MiB pages.
constexpr std::size_t block_capacity(std::size_t size) noexcept {
  return size < kLargeBlock ? size : (size + kLargeBlock - 1) & ~(kLargeBlock - 1);
}

/// At least `size` bytes aligned for any type; throws std::bad_alloc when there is no memory. A large
/// block is fresh pages that cost nothing until written, starting on a 2 MiB boundary.
void* allocate_block(std::size_t size);
/// Gives back a block of allocate_block; `size` as asked.
void free_block(void* block, std::size_t size) noexcept;
/// Asks for 2 MiB pages over [from, to) of a large block, from the first 2 MiB boundary at or after
/// `from` through the end of the 2 MiB page that holds byte `to - 1`: one page fault each instead of
/// 512. Worth it only for memory that will be written nearly whole; Linux only.
void advise_huge_pages(void* block, std::size_t from, std::size_t to) noexcept;

/// A block of allocate_block, given back when destroyed.
class MemoryBlock {
 public:
  MemoryBlock() = default;
  explicit MemoryBlock(std::size_t size) : data_(allocate_block(size)), size_(block_capacity(size)) {}
  MemoryBlock(MemoryBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  MemoryBlock& operator=(MemoryBlock&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~MemoryBlock() {
    if (data_) free_block(data_, size_);
  }

  std::byte* data() const noexcept { return static_cast<std::byte*>(data_); }
  std::size_t size() const noexcept { return size_; }  ///< all of it usable, as block_capacity says

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

/// The allocator of allocate_block, for a container that may hold megabytes.
template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_block(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { free_block(p, n * sizeof(T)); }
  friend bool operator==(BlockAllocator, BlockAllocator) noexcept { return true; }
};

/// Text that may run to megabytes, such as a reply body.
using LargeString = std::basic_string<char, std::char_traits<char>, BlockAllocator<char>>;

}  // namespace platform
