// Loading a scene (viewer/import/scene_file.h) whose layer group carries many clientData keys:
// the parse and the check of the document and the tree's client data set key by key. Best time
// over the iterations; the time per key stays flat as the keys grow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "viewer/import/scene_file.h"
#include "viewer/tree/object_tree.h"

namespace {

// A scene of one group with `keys` clientData keys and one object.
std::string SceneWithKeys(std::int64_t keys) {
  std::string text = R"({"layers": [{"group": "Keys", "clientData": {)";
  for (std::int64_t k = 0; k < keys; ++k) {
    if (k > 0) text += ", ";
    text += "\"key" + std::to_string(k) + "\": \"value " + std::to_string(k * 7919 % 100003) + "\"";
  }
  text +=
      R"(}, "children": [{"object": "a", "x": 1, "y": 2, "text": "<FieldsData></FieldsData>"}]}]})";
  return text;
}

void BM_SceneClientDataKeys(benchmark::State& state) {
  const std::string scene = SceneWithKeys(state.range(0));
  double best = 1e300;
  for (auto _ : state) {
    vx::viewer::ObjectTree tree;
    const auto start = std::chrono::steady_clock::now();
    vx::viewer::LoadScene(tree, scene, "keys.json");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    best = std::min(best, took.count());
    benchmark::DoNotOptimize(tree.ClientData(1, "key0"));
  }
  state.counters["best_ms"] = best * 1e3;
  state.counters["keys_per_second"] = static_cast<double>(state.range(0)) / best;
}
BENCHMARK(BM_SceneClientDataKeys)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Arg(160'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
