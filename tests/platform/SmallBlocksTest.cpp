// The small-block pools that the document's nodes, companions and list
// cells come from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/CList.h"
#include "platform/SmallBlocks.h"

namespace {

TEST(SmallBlocks, BlocksAreAlignedDisjointAndReusedBySize) {
  qv::SmallBlockPool pool;
  std::vector<std::pair<char*, size_t>> blocks;
  std::set<char*> seen;
  // Every size class, several times over, past one slab.
  const size_t roundBytes = (qv::kMaxSmallBlock / 7 + 1) * (qv::kMaxSmallBlock / 2);
  const int rounds = int(qv::kSmallBlockSlab / roundBytes) + 2;
  for (int round = 0; round < rounds; ++round) {
    for (size_t size = 1; size <= qv::kMaxSmallBlock; size += 7) {
      auto* block = static_cast<char*>(pool.Allocate(size));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % qv::kSmallBlockStep, 0u) << size;
      ASSERT_TRUE(seen.insert(block).second) << "a block handed out twice";
      std::memset(block, int(size & 0xFF), size);
      blocks.emplace_back(block, size);
    }
  }
  EXPECT_GT(pool.SlabCount(), 1u);
  EXPECT_EQ(pool.BlocksInUse(), blocks.size());
  // Nothing written to one block reached another.
  for (auto& [block, size] : blocks)
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], char(size & 0xFF)) << size;
  // A freed block comes back for the next request of its size class, and
  // no new slab is taken while freed blocks wait.
  const size_t slabs = pool.SlabCount();
  for (auto& [block, size] : blocks) pool.Free(block, size);
  EXPECT_EQ(pool.BlocksInUse(), 0u);
  void* again = pool.Allocate(blocks.back().second);
  EXPECT_EQ(again, blocks.back().first);
  pool.Free(again, blocks.back().second);
  for (auto& [block, size] : blocks) pool.Allocate(size);
  EXPECT_EQ(pool.SlabCount(), slabs);
  for (auto& [block, size] : blocks) pool.Free(block, size);
}

TEST(SmallBlocks, TheCallsAreCountedAndLargeBlocksWork) {
  const uint64_t before = qv::SmallBlockAllocations();
  void* small = qv::AllocateSmallBlock(24);
  void* large = qv::AllocateSmallBlock(qv::kMaxSmallBlock + 1);
  std::memset(large, 0, qv::kMaxSmallBlock + 1);
  EXPECT_EQ(qv::SmallBlockAllocations(), before + 2);
  qv::FreeSmallBlock(small, 24);
  qv::FreeSmallBlock(large, qv::kMaxSmallBlock + 1);
  // The cells of a list come from the blocks: one per element.
  CObList list;
  const uint64_t listed = qv::SmallBlockAllocations();
  for (int i = 0; i < 5; ++i) list.AddTail(nullptr);
  EXPECT_EQ(qv::SmallBlockAllocations(), listed + 5);
}

}  // namespace
