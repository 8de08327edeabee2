// The flat hash index: removing many entries in one sweep leaves what removing them one by one
// leaves, in tables whose probe runs are long and wrap around the end.
#include "viewer/tree/flat_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vx::viewer {
namespace {

TEST(FlatIndex, ASweepRemovesWhatRemovalsOneByOneRemove) {
  struct Case {
    const char* name;
    int entries;
    std::uint32_t hashes;  // distinct hashes: few make long runs
    std::uint32_t base;    // added to each: near the top, the runs wrap around
    int goneInTen;         // how many of ten entries go
  } cases[] = {
      {"spread", 5000, 0xFFFFFFFF, 0, 3},
      {"long runs", 3000, 40, 0, 5},
      {"runs across the end", 3000, 60, 0xFFFFFFFF - 30, 5},
      {"all go", 1000, 50, 0xFFFFFFF0, 10},
      {"none go", 1000, 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(99);
    std::vector<std::uint32_t> hash(static_cast<std::size_t>(c.entries) + 1);
    std::vector<bool> gone(hash.size());
    FlatIndex swept, oneByOne;
    for (ItemId id = 1; id <= c.entries; ++id) {
      hash[id] = c.base + rng() % c.hashes;
      gone[id] = static_cast<int>(rng() % 10) < c.goneInTen;
      swept.Insert(id, hash[id]);
      oneByOne.Insert(id, hash[id]);
    }
    for (ItemId id = 1; id <= c.entries; ++id)
      if (gone[id]) oneByOne.Erase(id, hash[id]);
    swept.EraseIf([&](ItemId id) { return gone[id]; });
    EXPECT_EQ(swept.Size(), oneByOne.Size());
    for (ItemId id = 1; id <= c.entries; ++id) {
      const auto is = [id](ItemId found) { return found == id; };
      ASSERT_EQ(swept.FindIf(hash[id], is), gone[id] ? 0 : id) << id;
      ASSERT_EQ(oneByOne.FindIf(hash[id], is), gone[id] ? 0 : id) << id;
    }
  }
}

}  // namespace
}  // namespace vx::viewer
