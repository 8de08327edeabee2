// The Perform actions end to end through the reference viewer, on layers of 10^4 to 10^6
// features with 131,677 rows in 10^6 selected, spread evenly, so that their growth shows: Show
// Exclusive, Hide Exclusive, Group Selected, Delete and Export (the menu entry's click,
// confirmations answered Yes, the save dialog returning a path). Beside the export, its write
// alone (the shape export plug-in), and the same features written to a shapefile with GDAL
// directly from values already at hand, on disk and in GDAL's memory file system.
#include <benchmark/benchmark.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/vxsearch.h"
#include "host/kx_shape_exporter.h"
#include "platform/headless_ui.h"
#include "platform/objects.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host_registry.h"
#include "viewer/tree/layer_base_info.h"

namespace {

namespace fs = std::filesystem;
using vx::viewer::FeatureData;

// The sizes of layer the actions run on.
constexpr std::int64_t kSizes[] = {10'000, 100'000, 1'000'000};
const char* const kNames[] = {"Paris", "Rome", "Zürich", "New York", "Lagos & Co"};
// Rows selected per 10^6.
constexpr std::int64_t kSelectedPerMillion = 131'677;

// Whether feature i (from 0) is among the selected: one row in every 10^6 / 131,677.
bool Selected(std::int64_t i) {
  return (i + 1) * kSelectedPerMillion / 1'000'000 > i * kSelectedPerMillion / 1'000'000;
}
// How many of `rows` features are selected.
std::int64_t SelectedOf(std::int64_t rows) {
  return rows * kSelectedPerMillion / 1'000'000;
}

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Registers GDAL's drivers and opens its coordinate system database once, ahead of any timing,
// so that neither the export nor GDAL's own write pays for them in its first run.
void PrepareGdal() {
  static const bool prepared = [] {
    GDALAllRegister();
    OGRSpatialReference srs;
    return srs.importFromEPSG(4326) == OGRERR_NONE;
  }();
  (void)prepared;
}

// The values of feature i, as the attribute text holds them and as GDAL is given them.
struct Values {
  std::string name;
  int population = 0;
  double area = 0;
  double x = 0, y = 0;
};

Values ValuesOf(std::int64_t i) {
  return {kNames[i % 5], static_cast<int>((i * 7919) % 10'000'000),
          static_cast<double>((i * 104729) % 100'000) / 8, -180 + (i % 3600) * 0.1,
          -90 + (i / 3600 % 1800) * 0.1};
}

// The schema the viewer keeps for a loaded layer of these fields.
std::string Schema() {
  vx::viewer::LayerBaseInfo info;
  info.layer = "generated";
  info.geometryType = "POINT";
  info.wkbType = 1;
  info.srsAuthority = "EPSG:4326";
  info.fields = {{"name", "name", "String", 0, 20, 0},
                 {"population", "population", "Integer", 1, 9, 0},
                 {"area", "area", "Real", 2, 16, 3}};
  return vx::viewer::FormatLayerBaseInfo(info);
}

// A temporary folder for the written files, removed at the end.
struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "vx_bench_actions_XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// The viewer with one layer of `rows` point features, the panel showing it, the rows of the
// selected features selected as a user's clicks would leave them.
struct Scene {
  explicit Scene(std::int64_t rows) : rows(rows) {
    vx::viewer::RegisterHostObjects(registry, host);
    panel = std::make_unique<vx::VXSearch>(registry, ui);
    auto& tree = host->Tree();
    tree.Reserve(rows + 3, rows);  // as a load reserves: room for the groups an action makes
    layer = tree.AddGroup(0, "generated");
    tree.SetClientData(layer, "LayerBaseInfo", Schema());
    for (std::int64_t i = 0; i < rows; ++i) {
      const Values v = ValuesOf(i);
      std::string name = v.name;
      if (name.find('&') != std::string::npos) name.replace(name.find('&'), 1, "&amp;");
      std::string text = "<FieldsData><name t=\"0,20\">" + name + "</name><population t=\"1,9\">" +
                         std::to_string(v.population) + "</population><area t=\"2,16\">" +
                         std::to_string(v.area) + "</area></FieldsData>";
      const std::string id = "gen:" + std::to_string(i);
      tree.AddFeature(layer, id, FeatureData{id, v.x, v.y, 0, std::move(text)});
    }
    panel->SetLayerID(std::to_string(layer));
    auto& table = panel->ListView1;
    {
      vx::forms::ListView::UpdateBatch batch(table);
      for (std::int64_t r = 1; r <= table.RowCount(); ++r)
        if (Selected(r - 1)) table.SetSelected(r, true);
    }
    panel->ListView1_Click();
    ui.defaultAnswer = vx::kAnswerYes;
    ui.defaultSavePath = (folder.path / "export.shp").string();
  }

  std::int64_t rows;
  Folder folder;
  vx::ObjectRegistry registry;
  vx::HeadlessUi ui;
  std::shared_ptr<vx::viewer::ViewerHost> host = std::make_shared<vx::viewer::ViewerHost>();
  std::unique_ptr<vx::VXSearch> panel;
  vx::ItemId layer = 0;
};

// Each run once per repetition, the fastest of three reported beside the mean, so that a
// machine busy with other work for a moment does not bend the growth.
void Repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3)
      ->ComputeStatistics(
          "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->DisplayAggregatesOnly(true);
}

// Each action on every size, once per repetition (Group Selected and Delete change the scene).
void Sizes(benchmark::internal::Benchmark* b) {
  for (const std::int64_t rows : kSizes)
    b->Arg(rows);
  Repeated(b);
}

// Runs `action` once per iteration on a fresh scene (Group Selected and Delete change it for
// good), timing the action alone. `check` says whether it did what it should.
template <typename Action, typename Check>
void RunAction(benchmark::State& state, Action action, Check check) {
  std::int64_t selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Made and destroyed while the clock is stopped: the scene's teardown is not the action's.
    auto scene = std::make_unique<Scene>(state.range(0));
    selected = scene->panel->SelectedCount;
    state.ResumeTiming();
    action(*scene->panel);
    state.PauseTiming();
    if (!scene->ui.messages.empty() &&
        scene->ui.messages.back().buttons == vx::kMsgOkOnly)  // a failure the action reported
      state.SkipWithError(scene->ui.messages.back().text.c_str());
    else if (!check(*scene))
      state.SkipWithError("the action did not do what it should");
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["selected"] = static_cast<double>(selected);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}

// Whether the first features of the layer are shown exactly when they are selected (`shown`
// true) or exactly when they are not.
bool ShownAsSelected(const Scene& s, bool shown) {
  const auto& tree = s.host->Tree();
  vx::ItemId item = tree.FirstChild(s.layer);
  for (std::int64_t i = 0; i < 32 && item != 0; ++i, item = tree.NextSibling(item))
    if (tree.Visible(item) != (Selected(i) == shown)) return false;
  return true;
}

void BM_ShowExclusive(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.ShowExclusive_Click(); },
      [](Scene& s) { return ShownAsSelected(s, true); });
}
BENCHMARK(BM_ShowExclusive)->Apply(Sizes);

void BM_HideExclusive(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.HideExclusive_Click(); },
      [](Scene& s) { return ShownAsSelected(s, false); });
}
BENCHMARK(BM_HideExclusive)->Apply(Sizes);

void BM_GroupSelected(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.MoveCollection_Click(); },
      [](Scene& s) {
        const vx::ItemId group = s.host->Tree().FindByName("AttributeResult_");
        return group != 0 && std::ssize(s.host->Tree().Children(group)) == SelectedOf(s.rows) &&
               s.panel->ListView1.RowCount() == s.rows - SelectedOf(s.rows);
      });
}
BENCHMARK(BM_GroupSelected)->Apply(Sizes);

void BM_Delete(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.Delete_Click(); },
      [](Scene& s) {
        const std::int64_t left = s.rows - SelectedOf(s.rows);
        return std::ssize(s.host->Tree().Children(s.layer)) == left &&
               s.panel->ListView1.RowCount() == left;
      });
}
BENCHMARK(BM_Delete)->Apply(Sizes);

void BM_Export(benchmark::State& state) {
  PrepareGdal();
  RunAction(
      state, [](vx::VXSearch& p) { p.ExportResult_Click(); },
      [](Scene& s) {
        GDALDatasetUniquePtr ds(
            GDALDataset::Open(s.ui.defaultSavePath.c_str(), GDAL_OF_VECTOR, nullptr));
        return ds && ds->GetLayer(0)->GetFeatureCount() == SelectedOf(s.rows) &&
               std::ssize(s.host->Tree().Children(s.layer)) == s.rows;
      });
}
BENCHMARK(BM_Export)->Apply(Sizes);

// The export's write alone: the shape export plug-in writing the selected features, gathered in
// a group as the export gathers them, to a shapefile on disk (reading them from the tree,
// decoding their attribute texts, writing the files beside the path and putting them in its
// place). BM_GdalDirect/1 is GDAL's write of the same features into memory.
void BM_ShapefileWrite(benchmark::State& state) {
  PrepareGdal();
  std::int64_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto owned = std::make_unique<Scene>(state.range(0));  // destroyed with the clock stopped
    Scene& scene = *owned;
    auto& tree = scene.host->Tree();
    const vx::ItemId group = tree.AddGroup(0, "gathered");
    tree.SetClientData(group, "LayerBaseInfo", Schema());
    std::int64_t i = 0;
    for (const vx::ItemId item : tree.Children(scene.layer))
      if (Selected(i++)) tree.Move(item, group);
    const auto exporter = scene.registry.CreateAs<vx::KXShapeExporter>(vx::kShapePluginProgId);
    const std::string request = "<FileName>" + scene.ui.defaultSavePath + "</FileName>";
    state.ResumeTiming();
    exporter->Export(group, request);
    state.PauseTiming();
    GDALDatasetUniquePtr ds(
        GDALDataset::Open(scene.ui.defaultSavePath.c_str(), GDAL_OF_VECTOR, nullptr));
    written = ds ? ds->GetLayer(0)->GetFeatureCount() : -1;
    if (written != SelectedOf(state.range(0))) state.SkipWithError("not every feature was written");
    ds.reset();
    owned.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(written);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_ShapefileWrite)->Apply(Sizes);

// The same selected features, with the same fields and widths, written with GDAL directly:
// to a file on disk (argument 0), the way a program would write it, and into GDAL's in-memory
// file system (argument 1), GDAL's own share of the work.
void BM_GdalDirect(benchmark::State& state) {
  PrepareGdal();
  const std::int64_t rows = state.range(1);
  std::vector<Values> values;
  values.reserve(static_cast<std::size_t>(SelectedOf(rows)));
  for (std::int64_t i = 0; i < rows; ++i)
    if (Selected(i)) values.push_back(ValuesOf(i));
  Folder folder;
  const std::string path =
      state.range(0) == 0 ? (folder.path / "direct.shp").string() : "/vsimem/direct/direct.shp";
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  for (auto _ : state) {
    GDALDatasetUniquePtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    constexpr const char* kUtf8[] = {"ENCODING=UTF-8", nullptr};  // as the export writes it
    OGRLayer* layer = ds->CreateLayer("direct", &srs, wkbPoint, const_cast<char**>(kUtf8));
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(20);
    OGRFieldDefn population("population", OFTInteger);
    population.SetWidth(9);
    OGRFieldDefn area("area", OFTReal);
    area.SetWidth(16);
    area.SetPrecision(3);
    layer->CreateField(&name);
    layer->CreateField(&population);
    layer->CreateField(&area);
    OGRFeature feature(layer->GetLayerDefn());
    for (const Values& v : values) {
      feature.SetFID(OGRNullFID);
      feature.SetField(0, v.name.c_str());
      feature.SetField(1, v.population);
      feature.SetField(2, v.area);
      feature.SetGeometryDirectly(new OGRPoint(v.x, v.y));
      if (layer->CreateFeature(&feature) != OGRERR_NONE) state.SkipWithError("GDAL failed");
    }
    ds.reset();
    if (state.range(0) == 1) VSIRmdirRecursive("/vsimem/direct");
  }
  state.counters["rows"] = static_cast<double>(values.size());
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_GdalDirect)->ArgsProduct({{0, 1}, {kSizes[0], kSizes[1], kSizes[2]}})->Apply(Repeated);

}  // namespace

BENCHMARK_MAIN();
