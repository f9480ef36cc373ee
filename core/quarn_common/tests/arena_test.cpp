#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "quarn/common/arena.h"

#include <stdexcept>

namespace quarn {
namespace {
struct TreeA;
struct TreeB;
}  // namespace

template <>
thread_local Arena* CurrentArena<TreeA>::slot = nullptr;
template <>
thread_local Arena* CurrentArena<TreeB>::slot = nullptr;

namespace {

bool aligned(void* p, std::size_t a) {
  return reinterpret_cast<std::uintptr_t>(p) % a == 0;
}

TEST(Arena, ReleasedChunksWaitInABoundedPoolForTheNextArena) {
  constexpr std::size_t kBlock = Arena::kChunkSize / 4 - 64;  // four per chunk
  {
    Arena warm;
    for (std::size_t i = 0; i < 4 * (Arena::kPooledChunks + 4); ++i)
      std::memset(warm.allocate(kBlock, 8), 1, kBlock);
  }
  std::size_t pooled = Arena::pooled_chunks();
  EXPECT_EQ(pooled, Arena::kPooledChunks);  // the chunks beyond the bound went back to the system
  {
    Arena next;
    for (int i = 0; i < 8; ++i) std::memset(next.allocate(kBlock, 8), 2, kBlock);
    EXPECT_EQ(Arena::pooled_chunks(), pooled - 2);  // both chunks came from the pool
    next.reset();
    EXPECT_EQ(Arena::pooled_chunks(), pooled);
    EXPECT_EQ(next.bytes_allocated(), 0u);
  }
}

TEST(Arena, OversizedAndAlignedAllocations) {
  {
    Arena warm;  // the pool holds a chunk for the small allocations below
    warm.allocate(1, 1);
  }
  Arena a;
  std::size_t pooled = Arena::pooled_chunks();
  void* big = a.allocate(3 * Arena::kChunkSize, 16);
  std::memset(big, 3, 3 * Arena::kChunkSize);
  EXPECT_TRUE(aligned(big, 16));
  for (std::size_t align : {1u, 2u, 4u, 8u, 16u, 64u}) {
    void* p = a.allocate(3, align);
    EXPECT_TRUE(aligned(p, align)) << align;
    // Handles keep tags in the top bits: node addresses must stay below 2^48.
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(p), std::uintptr_t{1} << 48);
  }
  EXPECT_GE(a.bytes_allocated(), 3 * Arena::kChunkSize);
  a.reset();
  // The regular chunk went back; the oversized mapping is not pooled.
  EXPECT_EQ(Arena::pooled_chunks(), pooled);
}

// Each kind of tree has its own current arena: entering one kind's scope
// leaves the other's in place, and every scope restores on the way out.
TEST(Arena, EachKindOfTreeHasItsOwnCurrentSlot) {
  Arena a, b, inner;
  EXPECT_EQ(CurrentArena<TreeA>::slot, nullptr);
  CurrentArena<TreeA>::Scope sa(a);
  {
    CurrentArena<TreeB>::Scope sb(b);
    EXPECT_EQ(CurrentArena<TreeA>::slot, &a);
    EXPECT_EQ(CurrentArena<TreeB>::slot, &b);
    try {
      CurrentArena<TreeA>::Scope s(inner);
      EXPECT_EQ(CurrentArena<TreeA>::slot, &inner);
      throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CurrentArena<TreeA>::slot, &a);
    EXPECT_EQ(CurrentArena<TreeB>::slot, &b);
  }
  EXPECT_EQ(CurrentArena<TreeB>::slot, nullptr);
  EXPECT_EQ(CurrentArena<TreeA>::slot, &a);
}

}  // namespace

}  // namespace quarn
