/*
 * Exercises BlockPool, which hands out fixed-size blocks, takes them back for reuse and leaves
 * other sizes to the heap. The tests fill blocks with patterns to find overlaps, share one pool
 * between threads, and create engine objects after others were destroyed to see that nothing
 * carries over. A block goes back with the size it was requested with.
 */
#include "engine/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the test does not insist on getting the same address back.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(BlockPool, BlocksAreAlignedApartAndHandedOutAgainOnceGivenBack) {
  BlockPool pool(100);
  std::vector<unsigned char*> blocks;
  // More than one slab holds, so a second slab is started.
  for (int i = 0; i < 30000; ++i) {
    auto* p = static_cast<unsigned char*>(pool.Allocate(100));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
    // Each block is filled with the low byte of its number, so neighbours differ and a block that
    // overlaps the next shows up in the check below.
    std::memset(p, i & 0xff, 100);
    blocks.push_back(p);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    ASSERT_TRUE(std::all_of(blocks[i], blocks[i] + 100, [&](unsigned char b) { return b == (i & 0xff); }))
        << "block " << i << " was overwritten by another";
  pool.Deallocate(blocks[7], 100);
  pool.Deallocate(blocks[12], 100);
  void* again = pool.Allocate(100);
  if (!kSanitized) {
    // The block given back last is handed out first, so 12 returns before 7.
    EXPECT_EQ(again, blocks[12]);
  }
  pool.Deallocate(again, 100);
  // 7 and 12 are skipped because both are already back in the pool; returning either again would
  // be a double free.
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (i != 7 && i != 12) pool.Deallocate(blocks[i], 100);
}

TEST(BlockPool, OtherSizesComeFromTheHeapAndGoBackThere) {
  BlockPool pool(64);
  // A derived class asks for more than the pool's size; the heap serves it whole.
  void* big = pool.Allocate(4096);
  std::memset(big, 1, 4096);
  pool.Deallocate(big, 4096);
  void* small = pool.Allocate(64);
  pool.Deallocate(small, 64);
}

TEST(BlockPool, ThreadsGetDistinctBlocks) {
  BlockPool pool(48);
  std::vector<std::vector<void*>> got(4);
  std::vector<std::thread> threads;
  for (auto& mine : got)
    threads.emplace_back([&pool, &mine] {
      for (int i = 0; i < 5000; ++i) mine.push_back(pool.Allocate(48));
      // Every second block goes back while the other threads are allocating, so the next 2500
      // requests mix reuse with contention.
      for (int i = 0; i < 5000; i += 2) pool.Deallocate(mine[static_cast<std::size_t>(i)], 48);
      for (int i = 0; i < 2500; ++i) mine.push_back(pool.Allocate(48));
    });
  for (auto& t : threads) t.join();
  std::set<void*> live;
  for (auto& mine : got)
    for (std::size_t i = 0; i < mine.size(); ++i)
      if (i >= 5000 || i % 2 == 1) {
        // Still held are the odd ones of the first 5000 and all the later ones, 5000 per thread.
        // An insert that fails means two holders share an address.
        EXPECT_TRUE(live.insert(mine[i]).second) << "a block was given out twice";
      }
  for (void* p : live) pool.Deallocate(p, 48);
}

TEST(BlockPool, ObjectsMadeAfterOthersWentStartClean) {
  Testing::LogCapture capture;
  Engine engine(Testing::QuietConfig(capture));
  std::vector<ObjectHandle> first;
  for (int i = 0; i < 500; ++i) {
    Object& o = engine.CreateObject("first");
    o.GetTransform().SetLocalPosition({1, 2, 3});
    o.SetLayer(7);
    first.emplace_back(o);
  }
  for (auto& h : first) h->Destroy();
  // A frame is run so that the destroyed objects are gone, and their handles false, before the
  // second batch is created.
  engine.RunFrames(1);
  for (auto& h : first) EXPECT_FALSE(h);
  for (int i = 0; i < 500; ++i) {
    Object& o = engine.CreateObject("second");
    EXPECT_EQ(o.Name(), "second");
    EXPECT_EQ(o.Layer(), 0);
    EXPECT_EQ(o.GetTransform().LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(o.ComponentCount(), 0u);
  }
}

}  // namespace
}  // namespace Kelvarin::Engine
