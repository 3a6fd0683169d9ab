#include "platform/memory.h"

#include <windows.h>

#include <atomic>
#include <new>

namespace platform {

// Committed whole: the document's blocks are written wherever the reader needs them.
void* allocate_block(std::size_t size) {
  if (size < kLargeBlock) return ::operator new(size);
  void* block = VirtualAlloc(nullptr, block_capacity(size), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!block) throw std::bad_alloc();
  return block;
}

void free_block(void* block, std::size_t size) noexcept {
  if (size < kLargeBlock) return ::operator delete(block);
  VirtualFree(block, 0, MEM_RELEASE);
}

// Large pages on Windows need a privilege that a console program does not hold.
bool advise_huge_pages(void*, std::size_t, std::size_t) noexcept { return false; }

void* reserve_pages(std::size_t size) noexcept { return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_READWRITE); }

// Each page touched at once by a write that leaves its byte as it is: a text's committed pages are all
// written soon, and wine's recv first reads and writes back a byte of every page of the buffer it is
// given, which costs a fresh page two faults (the read maps the shared zero page, the write copies it)
// where a first write costs one.
bool commit_pages(void* reservation, std::size_t from, std::size_t to) noexcept {
  constexpr std::size_t kPage = 4096;
  char* start = static_cast<char*>(reservation) + from;
  if (!VirtualAlloc(start, to - from, MEM_COMMIT, PAGE_READWRITE)) return false;
  for (char* page = start; page < start + (to - from); page += kPage)
    std::atomic_ref<char>(*page).fetch_or(0, std::memory_order_relaxed);
  return true;
}

void release_pages(void* reservation, std::size_t) noexcept { VirtualFree(reservation, 0, MEM_RELEASE); }

}  // namespace platform
