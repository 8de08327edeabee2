// The query run over 10^5 generated rows on the Windows target, with three engines behind the
// panel's script control: the platform's ("MSScriptControl.ScriptControl", under wine the
// one wine supplies), our own evaluating every rewritten row, and our own with the panel's
// compiled queries (as the panel runs it on Linux). The host is the reference viewer in
// process; the benchmark measures the engines, not COM calls to the host.
//   wine bench_script_engines.exe   (in a wine prefix; see README)
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/win/generated_fields.h"
#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "platform/objects.h"
#include "platform/script/script_control.h"
#include "platform/win/dispatch_script_control.h"
#include "platform/win/platform_objects.h"
#include "platform/win/win32.h"
#include "platform/xml.h"
#include "viewer/host/viewer_host.h"

namespace {

constexpr int kRows = 100000;
constexpr int kFields = 6;

// Our own engine with the compiled queries turned down: every row rewritten and evaluated.
class RowByRowEngine final : public vx::script::ScriptControl {
 public:
  bool CompiledRowsAgree() const override { return false; }
};

enum class Engine { Platform, OwnRowByRow, OwnCompiled };

struct Fixture {
  vx::ObjectRegistry registry;
  vx::HeadlessUi ui;
  std::shared_ptr<vx::viewer::ViewerHost> host = std::make_shared<vx::viewer::ViewerHost>();
  std::unique_ptr<vx::VXSearch> panel;

  Fixture() {
    vx::viewer::RegisterViewerHost(registry, host);
    vx::RegisterXmlDocument(registry);
    panel = std::make_unique<vx::VXSearch>(registry, ui);
    const vx::ItemId layer = host->Tree().AddGroup(0, "Generated");
    for (int i = 0; i < kRows; ++i) {
      const std::string text = vx::bench::GeneratedFieldsText(i, kFields);
      const std::string id = "gen:" + std::to_string(i);
      host->Tree().AddFeature(layer, id, {id, (i % 3600) * 0.1, (i / 3600) * 0.1, 0, text});
    }
    panel->SetLayerID(std::to_string(layer));
  }

  void Use(Engine engine) {
    switch (engine) {
      case Engine::Platform:
        vx::win::RegisterPlatformObjects(registry);
        vx::RegisterXmlDocument(registry);  // the document stays ours: only the engine differs
        break;
      case Engine::OwnRowByRow:
        registry.Register(vx::script::kScriptControlProgId,
                          [] { return std::make_shared<RowByRowEngine>(); });
        break;
      case Engine::OwnCompiled:
        vx::script::RegisterScriptControl(registry);
        break;
    }
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

const char* const kQueries[] = {
    "[F0] > 500000",
    "[F0] > 500000 AND [F1] #CONTAINS# 'ri'",
};

void BM_Query(benchmark::State& state) {
  Fixture& f = TheFixture();
  f.Use(static_cast<Engine>(state.range(0)));
  f.panel->Query.SetText(kQueries[state.range(1)]);
  f.ui.messages.clear();
  for (auto _ : state) {
    f.panel->NewSearch_Click();
    benchmark::DoNotOptimize(f.panel->SelectedCount);
  }
  if (!f.ui.messages.empty()) state.SkipWithError("the query failed");
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["selected"] = static_cast<double>(f.panel->SelectedCount);
  static const char* const kNames[] = {"platform (wine)", "own, row by row", "own, compiled"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_Query)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"engine", "query"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CoUninitialize();
  return 0;
}
