#include "platform/memory.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace platform {

namespace {

std::uintptr_t round_up(std::uintptr_t n) { return (n + kLargeBlock - 1) & ~(kLargeBlock - 1); }

}  // namespace

void* allocate_block(std::size_t size) {
  if (size < kLargeBlock) return ::operator new(size);
  const std::size_t length = block_capacity(size);
  // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
  void* raw = mmap(nullptr, length + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = round_up(start);
  if (aligned != start) munmap(raw, aligned - start);
  if (const std::uintptr_t tail = start + kLargeBlock - aligned; tail != 0)
    munmap(reinterpret_cast<void*>(aligned + length), tail);
  return reinterpret_cast<void*>(aligned);
}

void free_block(void* block, std::size_t size) noexcept {
  if (size < kLargeBlock) return ::operator delete(block);
  munmap(block, block_capacity(size));
}

void advise_huge_pages(void* block, std::size_t from, std::size_t to) noexcept {
  const auto base = reinterpret_cast<std::uintptr_t>(block);
  from = round_up(from);
  to = round_up(to);
  // A refusal (huge pages off) leaves ordinary pages: nothing else changes.
  if (from < to) madvise(reinterpret_cast<void*>(base + from), to - from, MADV_HUGEPAGE);
}

}  // namespace platform
