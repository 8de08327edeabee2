#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace vx {
namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

TEST(LargeBlock, EveryByteOfEverySizeIsWritable) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, 2 * kMiB - 1, 2 * kMiB, 5 * kMiB + 3}) {
    LargeBlock block(size);
    ASSERT_NE(block.get(), nullptr);
    EXPECT_EQ(block.size(), size);
    std::memset(block.get(), 0x5a, size);
    if (size > 0) {
      EXPECT_EQ(block.get()[size - 1], 0x5a);
    }
  }
}

TEST(LargeBlock, MovesOwnership) {
  LargeBlock a(3 * kMiB);
  char* const bytes = a.get();
  LargeBlock b(std::move(a));
  EXPECT_EQ(b.get(), bytes);
  LargeBlock c(10);
  c = std::move(b);
  EXPECT_EQ(c.get(), bytes);
  EXPECT_EQ(c.size(), 3 * kMiB);
}

TEST(LargeBlock, ShrinkingKeepsTheBytesKept) {
  for (const std::size_t size : {std::size_t{100}, 256 * kKiB, 3 * kMiB}) {
    for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{99}, size}) {
      LargeBlock block(size);
      for (std::size_t i = 0; i < size; ++i)
        block.get()[i] = static_cast<char>(i * 7);
      block.Shrink(keep);
      // A mapped block stays whole; another one ends at what it keeps.
      ASSERT_EQ(block.size(), size >= 2 * kMiB ? size : keep) << size << " " << keep;
      for (std::size_t i = 0; i < keep; ++i)
        ASSERT_EQ(block.get()[i], static_cast<char>(i * 7)) << size << " " << keep << " " << i;
    }
  }
}

TEST(LargeBlock, BlocksGrowWithWhatTheArenaHolds) {
  struct Case {
    std::size_t held, needed, next;
  };
  for (const Case& c :
       {Case{0, 100, 64 * kKiB}, Case{64 * kKiB, 10, 64 * kKiB}, Case{3 * kMiB, 10, 3 * kMiB},
        Case{100 * kMiB, 10, 8 * kMiB}, Case{100 * kMiB, 20 * kMiB, 20 * kMiB}})
    EXPECT_EQ(NextBlockSize(c.held, c.needed), c.next) << c.held << " " << c.needed;
}

}  // namespace
}  // namespace vx
