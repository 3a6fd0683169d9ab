// Linked into test copies of wdmr-cli and wdmr-devnode only: makes allocations fail on demand, so that a
// test can fail each one of a run in turn. WDMR_ALLOC_FAULT chooses:
//   count   nothing fails; the number of allocations is written to standard error when main returns
//   from:N  the Nth allocation and every one after it fail
//   at:N    only the Nth allocation fails
// Allocations are every form of operator new, and on Linux the malloc, calloc and realloc calls of the
// program's objects and of the C++ runtime linked into it (the link wraps those names; allocations inside a
// shared C library stay out of reach). The program itself calls none of the three, so on Windows they are
// left alone: there MinGW's own runtime calls them too, and takes a null for memory (its threads' lazily
// made locks fail, its start-up code writes through the null), which is not the program's to handle.
//
// Counting starts at main. Before it the C++ runtime sets aside its emergency pool for exceptions: with that
// pool gone, throwing std::bad_alloc itself needs memory, and no program can handle that failure.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
int __real_main(int argc, char** argv);
#ifndef _WIN32
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
#endif
}

namespace {

enum class Mode { off, count, from, at };

Mode g_mode = Mode::off;
unsigned long g_chosen = 0;
std::atomic<bool> g_started{false};
std::atomic<unsigned long> g_calls{0};

/// Counts one allocation; whether it is to fail.
bool fails() {
  if (!g_started.load(std::memory_order_relaxed)) return false;
  const unsigned long n = g_calls.fetch_add(1, std::memory_order_relaxed) + 1;
  switch (g_mode) {
    case Mode::from: return n >= g_chosen;
    case Mode::at: return n == g_chosen;
    default: return false;
  }
}

void read_mode() {
  const char* text = std::getenv("WDMR_ALLOC_FAULT");
  if (!text) return;
  if (std::strcmp(text, "count") == 0) {
    g_mode = Mode::count;
  } else if (std::strncmp(text, "from:", 5) == 0) {
    g_mode = Mode::from;
    g_chosen = std::strtoul(text + 5, nullptr, 10);
  } else if (std::strncmp(text, "at:", 3) == 0) {
    g_mode = Mode::at;
    g_chosen = std::strtoul(text + 3, nullptr, 10);
  }
}

void* plain(std::size_t size) {
  if (fails()) return nullptr;
#ifdef _WIN32
  return std::malloc(size == 0 ? 1 : size);
#else
  return __real_malloc(size == 0 ? 1 : size);
#endif
}

void* aligned(std::size_t size, std::align_val_t alignment) {
  if (fails()) return nullptr;
  const auto align = static_cast<std::size_t>(alignment);
#ifdef _WIN32
  return _aligned_malloc(size == 0 ? 1 : size, align);
#else
  // aligned_alloc wants a multiple of the alignment.
  return aligned_alloc(align, ((size == 0 ? 1 : size) + align - 1) & ~(align - 1));
#endif
}

void free_aligned(void* block) noexcept {
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

void* or_throw(void* block) {
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

extern "C" {

int __wrap_main(int argc, char** argv) {
  read_mode();
  g_started = g_mode != Mode::off;
  const int status = __real_main(argc, argv);
  g_started = false;
  if (g_mode == Mode::count) std::fprintf(stderr, "allocations: %lu\n", g_calls.load());
  return status;
}

#ifndef _WIN32
void* __wrap_malloc(std::size_t size) { return fails() ? nullptr : __real_malloc(size); }
void* __wrap_calloc(std::size_t count, std::size_t size) { return fails() ? nullptr : __real_calloc(count, size); }
void* __wrap_realloc(void* block, std::size_t size) { return fails() ? nullptr : __real_realloc(block, size); }
#endif

}  // extern "C"

void* operator new(std::size_t size) { return or_throw(plain(size)); }
void* operator new[](std::size_t size) { return or_throw(plain(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return plain(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return plain(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return or_throw(aligned(size, alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return or_throw(aligned(size, alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return aligned(size, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { free_aligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { free_aligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { free_aligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { free_aligned(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { free_aligned(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { free_aligned(block); }
