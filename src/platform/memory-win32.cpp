#include "platform/memory.h"

#include <windows.h>

#include <new>

namespace platform {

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
void advise_huge_pages(void*, std::size_t, std::size_t) noexcept {}

}  // namespace platform
