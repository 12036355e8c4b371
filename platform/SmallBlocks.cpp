#include "platform/SmallBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_SMALL_BLOCKS_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SMALL_BLOCKS_FROM_MALLOC 1
#endif
#endif

namespace qv {

namespace {

std::size_t SizeClassOf(std::size_t size) { return (size + kSmallBlockStep - 1) / kSmallBlockStep - 1; }

// A slab aligned to its size, asked to be backed by huge pages: a document
// of a megabyte fills hundreds of slabs, and with pages of 4 KB the first
// touch of each page is a fault of its own, which took a fifth of the time
// of reading and laying out such a document. Twice the size is mapped and
// the unaligned ends given back. Where the system has no huge pages the
// advice is ignored and the slab works the same.
char* MapSlab() {
  constexpr std::size_t size = kSmallBlockSlab;
  void* area = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + size - 1) & ~std::uintptr_t(size - 1);
  if (aligned > start) munmap(area, aligned - start);
  const std::uintptr_t end = start + 2 * size;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  auto* slab = reinterpret_cast<char*>(aligned);
  madvise(slab, size, MADV_HUGEPAGE);
  return slab;
}

}  // namespace

SmallBlockPool::~SmallBlockPool() {
  for (char* slab : m_slabs) munmap(slab, kSmallBlockSlab);
}

void* SmallBlockPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  const std::size_t index = SizeClassOf(size);
  ++m_inUse;
  if (FreeBlock* block = m_free[index]) {
    m_free[index] = block->next;
    return block;
  }
  const std::size_t bytes = (index + 1) * kSmallBlockStep;
  if (std::size_t(m_end - m_next) < bytes) {
    // The rest of the old slab (less than one block of this size) is left.
    char* slab = MapSlab();
    if (!slab) {
      --m_inUse;
      throw std::bad_alloc();
    }
    m_slabs.push_back(slab);
    m_next = slab;
    m_end = slab + kSmallBlockSlab;
  }
  void* block = m_next;
  m_next += bytes;
  return block;
}

void SmallBlockPool::Free(void* block, std::size_t size) {
  if (!block) return;
  if (size == 0) size = 1;
  auto* freed = static_cast<FreeBlock*>(block);
  const std::size_t index = SizeClassOf(size);
  freed->next = m_free[index];
  m_free[index] = freed;
  --m_inUse;
}

namespace {

// A thread's count of allocations and its pool, in one thread-local
// record: every allocation reaches both, and each thread-local variable of
// a shared library costs a lookup of its own.
struct TThreadBlocks {
  uint64_t allocations = 0;
  SmallBlockPool* pool = nullptr;
};
thread_local TThreadBlocks t_blocks;

#ifndef QV_SMALL_BLOCKS_FROM_MALLOC
// Each thread's pool lives to the end of the process: blocks of a thread
// that has ended may still be in use, or freed into another thread's pool.
// The list keeps them reachable.
SmallBlockPool* MakeThreadPool() {
  // Never destroyed: a thread may start after the static destructors.
  static std::mutex* mutex = new std::mutex;
  static std::vector<SmallBlockPool*>* pools = new std::vector<SmallBlockPool*>;
  auto* pool = new SmallBlockPool;
  std::lock_guard<std::mutex> lock(*mutex);
  pools->push_back(pool);
  return pool;
}

SmallBlockPool* ThreadPool(TThreadBlocks& blocks) {
  if (!blocks.pool) blocks.pool = MakeThreadPool();
  return blocks.pool;
}
#endif

}  // namespace

void* AllocateSmallBlock(std::size_t size) {
  TThreadBlocks& blocks = t_blocks;
  ++blocks.allocations;
#ifndef QV_SMALL_BLOCKS_FROM_MALLOC
  if (size <= kMaxSmallBlock) return ThreadPool(blocks)->Allocate(size);
#endif
  return ::operator new(size);
}

void FreeSmallBlock(void* block, std::size_t size) {
#ifndef QV_SMALL_BLOCKS_FROM_MALLOC
  if (size <= kMaxSmallBlock) {
    ThreadPool(t_blocks)->Free(block, size);
    return;
  }
#endif
  ::operator delete(block);
}

uint64_t SmallBlockAllocations() { return t_blocks.allocations; }

}  // namespace qv
