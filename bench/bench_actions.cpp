// The Perform actions end to end through the reference viewer, on a layer of 10^6 features with
// every other row selected: Show Exclusive, Group Selected, Delete and Export (the menu entry's
// click, confirmations answered Yes, the save dialog returning a path). Beside the export, the
// same features written to a shapefile with GDAL directly, from values already at hand: the
// bound the export's own work (gathering, decoding the attribute texts, moving back) adds to.
#include <benchmark/benchmark.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "platform/objects.h"
#include "viewer/host_registry.h"
#include "viewer/layer_base_info.h"
#include "viewer/viewer_host.h"

namespace {

namespace fs = std::filesystem;
using vx::viewer::FeatureData;

constexpr std::int64_t kRows = 1'000'000;
const char* const kNames[] = {"Paris", "Rome", "Zürich", "New York", "Lagos & Co"};

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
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

// The viewer with one layer of kRows point features, the panel showing it, every other row
// selected as a user's clicks would leave it.
struct Scene {
  Scene() {
    vx::viewer::RegisterHostObjects(registry, host);
    panel = std::make_unique<vx::VXSearch>(registry, ui);
    auto& tree = host->Tree();
    tree.Reserve(kRows + 1, kRows);
    layer = tree.AddGroup(0, "generated");
    tree.SetClientData(layer, "LayerBaseInfo", Schema());
    for (std::int64_t i = 0; i < kRows; ++i) {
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
      for (std::int64_t r = 1; r <= table.RowCount(); r += 2)
        table.SetSelected(r, true);
    }
    panel->ListView1_Click();
    ui.defaultAnswer = vx::kAnswerYes;
    ui.defaultSavePath = (folder.path / "export.shp").string();
  }

  Folder folder;
  vx::ObjectRegistry registry;
  vx::HeadlessUi ui;
  std::shared_ptr<vx::viewer::ViewerHost> host = std::make_shared<vx::viewer::ViewerHost>();
  std::unique_ptr<vx::VXSearch> panel;
  vx::ItemId layer = 0;
};

// Runs `action` once per iteration on a fresh scene (Group Selected and Delete change it for
// good), timing the action alone. `check` says whether it did what it should.
template <typename Action, typename Check>
void RunAction(benchmark::State& state, Action action, Check check) {
  std::int64_t selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene;
    selected = scene.panel->SelectedCount;
    state.ResumeTiming();
    action(*scene.panel);
    state.PauseTiming();
    if (!scene.ui.messages.empty() &&
        scene.ui.messages.back().buttons == vx::kMsgOkOnly)  // a failure the action reported
      state.SkipWithError(scene.ui.messages.back().text.c_str());
    else if (!check(scene))
      state.SkipWithError("the action did not do what it should");
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(kRows);
  state.counters["selected"] = static_cast<double>(selected);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_ShowExclusive(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.ShowExclusive_Click(); },
      [](Scene& s) {
        const auto& tree = s.host->Tree();
        const vx::ItemId first = tree.FirstChild(s.layer);
        return tree.Visible(first) && !tree.Visible(tree.NextSibling(first));
      });
}
BENCHMARK(BM_ShowExclusive)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GroupSelected(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.MoveCollection_Click(); },
      [](Scene& s) {
        const vx::ItemId group = s.host->Tree().FindByName("AttributeResult_");
        return group != 0 && s.host->Tree().Children(group).size() == kRows / 2 &&
               s.panel->ListView1.RowCount() == kRows / 2;
      });
}
BENCHMARK(BM_GroupSelected)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Delete(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.Delete_Click(); },
      [](Scene& s) {
        return s.host->Tree().Children(s.layer).size() == kRows / 2 &&
               s.panel->ListView1.RowCount() == kRows / 2;
      });
}
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Export(benchmark::State& state) {
  RunAction(
      state, [](vx::VXSearch& p) { p.ExportResult_Click(); },
      [](Scene& s) {
        GDALDatasetUniquePtr ds(
            GDALDataset::Open(s.ui.defaultSavePath.c_str(), GDAL_OF_VECTOR, nullptr));
        return ds && ds->GetLayer(0)->GetFeatureCount() == kRows / 2 &&
               s.host->Tree().Children(s.layer).size() == kRows;
      });
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same half of the features, with the same fields and widths, written with GDAL directly:
// to a file on disk (argument 0), the way a program would write it, and into GDAL's in-memory
// file system (argument 1), GDAL's own share of the work.
void BM_GdalDirect(benchmark::State& state) {
  GDALAllRegister();
  std::vector<Values> values;
  values.reserve(kRows / 2);
  for (std::int64_t i = 0; i < kRows; i += 2)
    values.push_back(ValuesOf(i));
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
BENCHMARK(BM_GdalDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
