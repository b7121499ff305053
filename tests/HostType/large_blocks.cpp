// The program allocates through the C library, counting the large blocks
// while a LargeBlocksCounted lives (large_blocks.h). It replaces operator
// new and delete for the whole program: that is why this test has a program
// of its own, and the other host tests keep the sanitizers' checks that
// every block is freed as it was allocated.
#include "large_blocks.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<size_t> gLarge{0};

}  // namespace

namespace zki_test {

LargeBlocksCounted::LargeBlocksCounted() {
  gLarge = 0;
  gCounting = true;
}
LargeBlocksCounted::~LargeBlocksCounted() { gCounting = false; }
size_t LargeBlocksCounted::Count() const { return gLarge; }

}  // namespace zki_test

// Every form but the aligned ones (which keep the library's, both ways), so
// that a block is always freed as it was allocated.
namespace {

void* Allocate(size_t size) noexcept {
  if (size >= zki_test::LargeBlocksCounted::kLarge && gCounting) ++gLarge;
  return malloc(size ? size : 1);
}

}  // namespace

void* operator new(size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
