// The reference host's per-feature hot path as the row loader drives it (GetObject, then
// position, attribute text and object ID), building the tree, and the tree calls of the
// Perform actions, on 10^4 to 10^6 features.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "host/kx_item.h"
#include "host/kx_object.h"
#include "viewer/host/viewer_host.h"

namespace {

using vx::viewer::FeatureData;
using vx::viewer::ViewerHost;

// Peak resident memory of the process in kB (VmHWM), 0 when unknown.
double PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

// A typical attribute text of a few fields.
std::string Text(std::int64_t i) {
  return "<FieldsData><name t=\"0,40\">Feature " + std::to_string(i) +
         "</name><kind t=\"0,10\">well</kind><depth t=\"2,12\">" + std::to_string(i % 977) +
         ".5</depth></FieldsData>";
}

// Adds one layer of `n` features; returns the layer group.
vx::ItemId AddLayer(ViewerHost& host, std::int64_t n) {
  auto& tree = host.Tree();
  tree.Reserve(static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(n));
  const vx::ItemId layer = tree.AddGroup(0, "layer");
  for (std::int64_t i = 0; i < n; ++i)
    tree.AddFeature(
        layer, "f",
        FeatureData{"obj" + std::to_string(i), double(i % 1000), double(i / 1000), 0, Text(i)});
  return layer;
}

void BM_BuildTree(benchmark::State& state) {
  for (auto _ : state) {
    ViewerHost host;
    benchmark::DoNotOptimize(AddLayer(host, state.range(0)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["peak_kB"] = PeakMemoryKb();
}
BENCHMARK(BM_BuildTree)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One pass over the layer the way the panel's row loader calls the host.
void BM_LoadRowCalls(benchmark::State& state) {
  ViewerHost host;
  const vx::ItemId layer = AddLayer(host, state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (vx::ItemId item = host.GetNextItem(layer, vx::kFirstChild); item != 0;
         item = host.GetNextItem(item, vx::kNextSibling)) {
      if (host.IsGroup(item) != 0) continue;
      const auto object = vx::QueryInterface<vx::KXObject>(host.GetObject(item));
      vx::Variant x, y, z, a, b, c;
      object->GetPosition(x, y, z, a, b, c);
      const std::string text = object->GetAttributeText();
      const std::string id = object->GetObjectID();
      bytes += text.size() + id.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["peak_kB"] = PeakMemoryKb();
}
BENCHMARK(BM_LoadRowCalls)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// Object ID to item mapping, as the actions use it.
void BM_ObjectIdToItem(benchmark::State& state) {
  ViewerHost host;
  AddLayer(host, state.range(0));
  std::int64_t i = 0;
  std::string id;
  for (auto _ : state) {
    id = "obj" + std::to_string(i);
    benchmark::DoNotOptimize(host.ObjectIDToItemID(id));
    if (++i == state.range(0)) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectIdToItem)->Arg(1'000'000);

// One round of every tree call the Perform actions and the export make, on items spread over a
// layer of 10^4 or 10^6 features: a per-call cost that grows with the layer is a scan. Each
// round maps an object ID, shows it, moves it into a group and back (to the end of the
// layer's million children), reads and writes client data, sets a layer parameter, creates a
// group with a subgroup and finds and deletes it, suspends and resumes tree updates, hands one
// item to the edit set, and deletes a feature from the middle of the layer.
void BM_ActionTreeCalls(benchmark::State& state) {
  ViewerHost host;
  const std::int64_t n = state.range(0);
  const vx::ItemId layer = AddLayer(host, n);
  const vx::ItemId other = host.Tree().AddGroup(0, "other");
  std::int64_t i = 0;
  std::string id;
  for (auto _ : state) {
    id = "obj" + std::to_string((i * 7919) % n);
    const vx::ItemId item = host.ObjectIDToItemID(id);
    host.SetVisibility(item, 0);
    host.SetVisibility(item, 1);
    host.MoveItem(item, other);
    host.MoveItem(item, layer);
    host.SetClientData(other, "LayerBaseInfo", host.GetClientData(layer, "LayerBaseInfo"));
    host.GetLayer(layer)->SetParam(5300, vx::Variant(other));
    const vx::ItemId group = host.CreateGroup("AttributeResultExportTemp_", 0);
    host.CreateSubGroup("Shape", group);
    host.DeleteItem(host.FindItem("AttributeResultExportTemp_"));
    host.EnableTreeUpdates(0);
    host.EnableTreeUpdates(1);
    host.EditItems(vx::Variant(vx::Variant::Array{vx::Variant(item)}));
    // A feature deleted from the middle of the layer and added again at its end.
    host.DeleteItem(host.ObjectIDToItemID("obj" + std::to_string(i % n)));
    host.Tree().AddFeature(layer, "f", FeatureData{"obj" + std::to_string(i % n), 0, 0, 0, ""});
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["items"] = static_cast<double>(host.Tree().Size());
}
BENCHMARK(BM_ActionTreeCalls)->Arg(10'000)->Arg(1'000'000);

}  // namespace

BENCHMARK_MAIN();
