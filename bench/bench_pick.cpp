// A frame of the reference viewer with the panel connected, on maps of 10^4 to 10^6 features:
// idle (the panel's frame handler only compares) and during a pick (three host queries and
// three vertex moves per frame). Neither may grow with the number of features.
#include <benchmark/benchmark.h>

#include <memory>

#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "platform/objects.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host_registry.h"

namespace {

using vx::viewer::ViewerHost;

// The viewer with `n` features on a 1000-wide grid, fitted, and the panel connected.
struct Scene {
  explicit Scene(std::int64_t n) {
    auto& tree = host->Tree();
    tree.Reserve(static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(n));
    const vx::ItemId layer = tree.AddGroup(0, "layer");
    for (std::int64_t i = 0; i < n; ++i)
      tree.AddFeature(layer, "f",
                      vx::viewer::FeatureData{"obj" + std::to_string(i), double(i % 1000),
                                              double(i / 1000), 0, ""});
    host->FitToData();
    vx::viewer::RegisterHostObjects(registry, host);
    panel = std::make_unique<vx::VXSearch>(registry, ui);
  }
  vx::ObjectRegistry registry;
  vx::HeadlessUi ui;
  std::shared_ptr<ViewerHost> host = std::make_shared<ViewerHost>();
  std::unique_ptr<vx::VXSearch> panel;
};

void BM_FrameIdle(benchmark::State& state) {
  Scene scene(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(scene.host->RenderFrame());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameIdle)->Arg(10'000)->Arg(1'000'000);

void BM_FramePicking(benchmark::State& state) {
  Scene scene(state.range(0));
  scene.panel->SetRectangleMode();
  scene.panel->GetPoint1_Click();
  scene.host->LeftButtonDown(300, 300);  // the middle row of the view lies on the map
  if (scene.panel->PickState != 2) state.SkipWithError("the first corner missed the map");
  std::int32_t x = 0;
  for (auto _ : state) {
    // The cursor sweeps across the map so that every frame moves the band.
    scene.host->SetMousePosition(200 + x, 300);
    x = (x + 1) % 400;
    benchmark::DoNotOptimize(scene.host->RenderFrame());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramePicking)->Arg(10'000)->Arg(1'000'000);

}  // namespace

BENCHMARK_MAIN();
