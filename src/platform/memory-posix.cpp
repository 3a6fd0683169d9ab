#include "platform/memory.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace platform {

namespace {

std::uintptr_t round_up(std::uintptr_t n) { return (n + kLargeBlock - 1) & ~(kLargeBlock - 1); }

// Whole 2 MiB units from a 2 MiB boundary, so that huge pages can back them; nullptr when there is no room.
void* map_large(std::size_t size, int protection) {
  const std::size_t length = block_capacity(size);
  // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
  void* raw = mmap(nullptr, length + kLargeBlock, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = round_up(start);
  if (aligned != start) munmap(raw, aligned - start);
  if (const std::uintptr_t tail = start + kLargeBlock - aligned; tail != 0)
    munmap(reinterpret_cast<void*>(aligned + length), tail);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* allocate_block(std::size_t size) {
  if (size < kLargeBlock) return ::operator new(size);
  void* block = map_large(size, PROT_READ | PROT_WRITE);
  if (!block) throw std::bad_alloc();
  return block;
}

void free_block(void* block, std::size_t size) noexcept {
  if (size < kLargeBlock) return ::operator delete(block);
  munmap(block, block_capacity(size));
}

bool advise_huge_pages(void* block, std::size_t from, std::size_t to) noexcept {
  if (to < kLargeBlock) return false;
  const auto base = reinterpret_cast<std::uintptr_t>(block);
  from = round_up(from);
  to = round_up(to);
  // A refusal (huge pages off) leaves ordinary pages: nothing else changes.
  return from < to && madvise(reinterpret_cast<void*>(base + from), to - from, MADV_HUGEPAGE) == 0;
}

// Inaccessible until committed: writable private memory is what strict overcommit counts.
void* reserve_pages(std::size_t size) noexcept {
  if (size >= kLargeBlock) return map_large(size, PROT_NONE);
  void* pages = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

bool commit_pages(void* reservation, std::size_t from, std::size_t to) noexcept {
  return mprotect(static_cast<char*>(reservation) + from, to - from, PROT_READ | PROT_WRITE) == 0;
}

void release_pages(void* reservation, std::size_t size) noexcept { munmap(reservation, block_capacity(size)); }

}  // namespace platform
