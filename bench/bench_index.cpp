// The object tree's hash index from object ID text to item, on 10^4 to 10^6 keys shaped like the
// import's object IDs: filling a sized index, finding every key, and the bytes it holds per key.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "viewer/tree/flat_index.h"

namespace {

using vx::ItemId;
using vx::viewer::FlatIndex;

// Object IDs as the import makes them, by item ID (index 0 unused).
const std::vector<std::string>& Keys(std::int64_t n) {
  static std::vector<std::string> keys;
  if (static_cast<std::int64_t>(keys.size()) != n + 1) {
    keys.assign(1, std::string());
    for (std::int64_t i = 1; i <= n; ++i)
      keys.push_back("cities:" + std::to_string(i));
  }
  return keys;
}

// The lookup order: every key once, spread over the table.
std::vector<ItemId> Order(std::int64_t n) {
  std::vector<ItemId> order;
  for (std::int64_t i = 0; i < n; ++i)
    order.push_back(static_cast<ItemId>((i * 7919) % n + 1));
  return order;
}

void BM_FlatIndex(benchmark::State& state) {
  const auto& keys = Keys(state.range(0));
  const auto keyOf = [&keys](ItemId id) { return std::string_view(keys[std::size_t(id)]); };
  const std::vector<ItemId> order = Order(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    FlatIndex index;
    index.Reserve(keys.size() - 1);
    for (std::size_t id = 1; id < keys.size(); ++id)
      index.Insert(static_cast<ItemId>(id), FlatIndex::Hash(keys[id]));
    std::int64_t found = 0;
    for (const ItemId id : order) {
      const std::string_view key = keys[std::size_t(id)];
      found += index.Find(key, FlatIndex::Hash(key), keyOf) == id;
    }
    benchmark::DoNotOptimize(found);
    bytes = index.MemoryBytes();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes_per_key"] =
      static_cast<double>(bytes) / static_cast<double>(state.range(0));
}

BENCHMARK(BM_FlatIndex)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
