#pragma once
// Memory for the run's large buffers (the reply body, the document's tree and the reader's stack),
// straight from the OS: such a buffer is written once, so what costs is the first touch of each page.

#include <cstddef>
#include <expected>
#include <string_view>
#include <utility>

namespace platform {

/// Blocks from this size up come from the OS; smaller ones from the heap. Also the size of a huge page.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

/// The bytes a block asked for with `size` holds: a large block is whole 2 MiB units.
constexpr std::size_t block_capacity(std::size_t size) noexcept {
  return size < kLargeBlock ? size : (size + kLargeBlock - 1) & ~(kLargeBlock - 1);
}

/// At least `size` bytes aligned for any type, all of them usable at once; throws std::bad_alloc when
/// there is no memory. A large block is fresh pages that cost nothing until written (Linux: starting on a
/// 2 MiB boundary; Windows: committed whole, on a 64 KiB boundary).
void* allocate_block(std::size_t size);
/// Gives back a block of allocate_block; `size` as asked.
void free_block(void* block, std::size_t size) noexcept;
/// Asks for 2 MiB pages over [from, to) of a large block, from the first 2 MiB boundary at or after
/// `from` through the end of the 2 MiB unit that holds byte `to - 1`: one page fault each instead of
/// 512. Worth it only for memory that will be written nearly whole; Linux only. A range that ends within
/// the first 2 MiB gets no advice: it does not fill a huge page, and its block may come from the heap.
/// Whether the advice was given and taken.
bool advise_huge_pages(void* block, std::size_t from, std::size_t to) noexcept;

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

/// The system had no memory (or address space) for what was asked.
struct OutOfMemory {};

/// Address space for `size` bytes, none of it usable yet (Linux: on a 2 MiB boundary from 2 MiB up);
/// nullptr when there is none.
void* reserve_pages(std::size_t size) noexcept;
/// Makes [from, to) of a reservation usable: Windows commits it, Linux makes it writable (which is what
/// strict overcommit charges). For memory about to be written whole: Linux leaves it untouched until
/// written, Windows touches each page at once (by a write that changes no byte).
bool commit_pages(void* reservation, std::size_t from, std::size_t to) noexcept;
/// Gives back a reservation; `size` as reserved.
void release_pages(void* reservation, std::size_t size) noexcept;

/// Text that may run to megabytes, such as a reply body. It grows in place up to a limit fixed when it is
/// made: the address space for the limit is reserved at once and the memory behind it is committed in
/// steps of kLargeBlock as the text grows, so growing never copies and a text cut short holds no more
/// memory than it has bytes plus one step.
class LargeString {
 public:
  LargeString() = default;
  /// A copy of `text`; throws std::bad_alloc when there is no memory, as std::string does.
  explicit LargeString(std::string_view text);
  /// An empty text that can grow to `limit` bytes.
  static std::expected<LargeString, OutOfMemory> with_limit(std::size_t limit);
  LargeString(LargeString&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        committed_(std::exchange(other.committed_, 0)),
        limit_(std::exchange(other.limit_, 0)) {}
  LargeString& operator=(LargeString&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(committed_, other.committed_);
    std::swap(limit_, other.limit_);
    return *this;
  }
  ~LargeString() {
    if (data_) release_pages(data_, limit_);
  }

  /// Makes the text `size` bytes long, at most its limit; bytes it gains hold nothing in particular.
  std::expected<void, OutOfMemory> resize(std::size_t size);
  /// Asks for huge pages for a text that will fill its limit, as reply_body_huge_bytes says where.
  void expect_full() noexcept;

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  operator std::string_view() const noexcept { return {data_, size_}; }
  friend bool operator==(const LargeString& a, std::string_view b) noexcept { return std::string_view(a) == b; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t committed_ = 0;
  std::size_t limit_ = 0;
};

}  // namespace platform
