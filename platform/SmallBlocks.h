// Small blocks for the many little objects of a document: its nodes, their
// DOM companions and the cells of the lists that hold them. A document of
// one megabyte makes millions of them, and the general allocator pays a
// header and a rounding to 16 bytes on each, plus most of the reading time
// on a tree of a million elements. Blocks here come in steps of 8 bytes,
// carved from slabs of 2 MB with no header, and a freed block waits on the
// list of its size for the next object of that size.
//
// Memory given back waits for the next document; the slabs are never
// returned to the system. Under AddressSanitizer every block comes from the
// general allocator instead, so that use after free and overflows are
// still caught object by object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// The largest block a pool hands out; a larger request goes to the
// general allocator.
constexpr std::size_t kMaxSmallBlock = 256;
// Every block is aligned to this and sized in steps of it: the classes
// that use the blocks hold nothing aligned more strictly than a pointer.
constexpr std::size_t kSmallBlockStep = 8;
// The slabs blocks are carved from: the size of a huge page.
constexpr std::size_t kSmallBlockSlab = 2 * 1024 * 1024;

// A pool of small blocks. Not safe to share between threads: each thread
// that allocates has its own (AllocateSmallBlock).
class SmallBlockPool {
 public:
  SmallBlockPool() = default;
  SmallBlockPool(const SmallBlockPool&) = delete;
  SmallBlockPool& operator=(const SmallBlockPool&) = delete;
  // Frees the slabs: only for a pool whose blocks are all given back.
  ~SmallBlockPool();

  // A block of at least size bytes (1 to kMaxSmallBlock), aligned to
  // kSmallBlockStep; throws std::bad_alloc when memory runs out.
  void* Allocate(std::size_t size);
  // Gives back a block of this pool allocated with the same size.
  void Free(void* block, std::size_t size);

  std::size_t BlocksInUse() const { return m_inUse; }
  std::size_t SlabCount() const { return m_slabs.size(); }

 private:
  static constexpr std::size_t kSizeClasses = kMaxSmallBlock / kSmallBlockStep;

  struct FreeBlock {
    FreeBlock* next;
  };

  FreeBlock* m_free[kSizeClasses] = {};
  char* m_next = nullptr;
  char* m_end = nullptr;
  std::vector<char*> m_slabs;
  std::size_t m_inUse = 0;
};

// The allocation of the document's small objects: from the calling
// thread's pool, or from the general allocator for a block larger than
// kMaxSmallBlock (and for every block under AddressSanitizer). A block may
// be freed on any thread; it joins that thread's pool.
void* AllocateSmallBlock(std::size_t size);
void FreeSmallBlock(void* block, std::size_t size);

// Calls of AllocateSmallBlock made on this thread since it started: tests
// count the objects an operation makes with it.
uint64_t SmallBlockAllocations();

}  // namespace qv
