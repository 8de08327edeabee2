// Loading a GeoPackage of world-city points the way `vxsearch --query Q data.gpkg` does, stage
// by stage, beside GDAL reading the same file (feature by feature, as its Arrow stream, and into
// a memory dataset, as `ogr2ogr -f Memory` does) and SQLite holding the same rows. Every stage
// reports its best time over its iterations and the peak memory one run of it adds, per row;
// BM_Ratios then relates the stages measured in the same run.
#include <benchmark/benchmark.h>
#include <ogr_api.h>
#include <ogr_recordbatch.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/cli/output.h"
#include "bench/cities_dataset.h"
#include "bench/peak_memory.h"
#include "bench/wide_dataset.h"
#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host_registry.h"
#include "viewer/import/gdal_import.h"

namespace {

constexpr const char* kQuery =
    "[population] > 500000 AND [name] #CONTAINS# 'an' AND (([X]>=-100 AND [X]<=100) AND "
    "([Y]<=45 AND [Y]>=-45))";

// Best seconds per stage and size, filled as the stages run.
std::map<std::pair<std::string, std::int64_t>, double>& BestTimes() {
  static std::map<std::pair<std::string, std::int64_t>, double> times;
  return times;
}

GDALDatasetUniquePtr Open(const std::string& path);

// What every stage sets up once per process (GDAL's drivers, its first read of the file), done
// before the memory of a stage is measured, so that only what grows with the rows is counted.
void WarmUp(const std::string& path) {
  GDALDatasetUniquePtr ds = Open(path);
  OGRLayer* layer = ds->GetLayer(0);
  layer->ResetReading();
  OGRFeatureUniquePtr first(layer->GetNextFeature());
  benchmark::DoNotOptimize(first.get());
}

// Runs `body` once per iteration, timing it by hand; records and reports the best time and the
// peak bytes per row of one more run in a process of its own (`function` is the benchmark's).
// The stage reads the cities, or the dataset at `path`, whose benchmark has a second argument.
template <typename Body>
void Stage(benchmark::State& state, std::string_view function, const std::string& name, Body body,
           const std::string& path = {}) {
  const std::int64_t rows = state.range(0);
  WarmUp(path.empty() ? bench::CitiesDataset(rows) : path);
  std::string benchmarkName = std::string(function) + "/" + std::to_string(rows) + "/";
  if (!path.empty()) benchmarkName += std::to_string(state.range(1)) + "/";
  const double peak = bench::PeakBytesOf(benchmarkName, body);
  double best = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    best = std::min(best, took.count());
  }
  BestTimes()[{name, rows}] = best;
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["best_ms"] = best * 1e3;
  state.counters["peak_bytes_per_row"] = peak / static_cast<double>(rows);
}

GDALDatasetUniquePtr Open(const std::string& path) {
  GDALAllRegister();
  return GDALDatasetUniquePtr(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// GDAL alone: every feature read, its point taken and every field read by its type.
void BM_GdalRead(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  Stage(state, __func__, "gdal_read", [&] {
    GDALDatasetUniquePtr ds = Open(path);
    OGRLayer* layer = ds->GetLayer(0);
    const OGRFeatureDefn* defn = layer->GetLayerDefn();
    std::size_t bytes = 0;
    double sum = 0;
    for (const auto& feature : *layer) {
      if (const OGRGeometry* g = feature->GetGeometryRef()) sum += g->toPoint()->getX();
      for (int i = 0; i < defn->GetFieldCount(); ++i) {
        if (!feature->IsFieldSetAndNotNull(i)) continue;
        switch (defn->GetFieldDefn(i)->GetType()) {
          case OFTInteger:
          case OFTInteger64:
            sum += static_cast<double>(feature->GetFieldAsInteger64(i));
            break;
          case OFTReal:
            sum += feature->GetFieldAsDouble(i);
            break;
          default:
            bytes += std::strlen(feature->GetFieldAsString(i));
            break;
        }
      }
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
  });
}

// GDAL's Arrow stream (OGR_L_GetArrowStream): every batch of typed columns, the geometry's
// bytes among them, read and released.
void BM_GdalArrow(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  Stage(state, __func__, "gdal_arrow", [&] {
    GDALDatasetUniquePtr ds = Open(path);
    OGRLayerH layer = OGRLayer::ToHandle(ds->GetLayer(0));
    ArrowArrayStream stream{};
    if (!OGR_L_GetArrowStream(layer, &stream, nullptr)) return;
    std::int64_t rows = 0;
    for (;;) {
      ArrowArray batch{};
      if (stream.get_next(&stream, &batch) != 0 || !batch.release) break;
      rows += batch.length;
      batch.release(&batch);
    }
    stream.release(&stream);
    benchmark::DoNotOptimize(rows);
  });
}

// GDAL copying the layer into a memory dataset, as `ogr2ogr -f Memory` does.
void BM_GdalToMemory(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  Stage(state, __func__, "gdal_memory", [&] {
    GDALDatasetUniquePtr ds = Open(path);
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
    GDALDatasetUniquePtr copy(memory->Create("", 0, 0, 0, GDT_Unknown, nullptr));
    OGRLayer* layer = copy->CopyLayer(ds->GetLayer(0), "cities");
    benchmark::DoNotOptimize(layer->GetFeatureCount());
  });
}

// SQLite holding the same rows in an in-memory table (read through GDAL); also reports the
// bytes SQLite itself holds for them once the source is closed.
void BM_SqliteRows(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  double held = 0;
  Stage(state, __func__, "sqlite", [&] {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE cities(x REAL, y REAL, cityId TEXT, name TEXT, altName TEXT, "
                 "country TEXT, featureCode TEXT, adminCode TEXT, population INTEGER, serial "
                 "INTEGER, elevation REAL, density REAL)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cities VALUES(?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                       nullptr);
    {
      GDALDatasetUniquePtr ds = Open(path);
      for (const auto& f : *ds->GetLayer(0)) {
        const OGRPoint* p = f->GetGeometryRef()->toPoint();
        sqlite3_bind_double(insert, 1, p->getX());
        sqlite3_bind_double(insert, 2, p->getY());
        for (int i = 0; i < 6; ++i)
          sqlite3_bind_text(insert, 3 + i, f->GetFieldAsString(i), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 9, f->GetFieldAsInteger64(6));
        sqlite3_bind_int64(insert, 10, f->GetFieldAsInteger64(7));
        sqlite3_bind_double(insert, 11, f->GetFieldAsDouble(8));
        sqlite3_bind_double(insert, 12, f->GetFieldAsDouble(9));
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    held = static_cast<double>(sqlite3_memory_used());
    sqlite3_close(db);
  });
  state.counters["held_bytes_per_row"] = held / static_cast<double>(state.range(0));
}

// The viewer with the panel beside it, as the command-line program builds them.
struct Viewer {
  vx::ObjectRegistry registry;
  vx::HeadlessUi ui;
  std::shared_ptr<vx::viewer::ViewerHost> host = std::make_shared<vx::viewer::ViewerHost>();
  std::unique_ptr<vx::VXSearch> panel;
  std::string layer;

  Viewer() {
    vx::viewer::RegisterHostObjects(registry, host);
    panel = std::make_unique<vx::VXSearch>(registry, ui);
  }
  void Import(const std::string& path) {
    const vx::viewer::ImportResult result = vx::viewer::ImportDataset(host->Tree(), path);
    layer = std::to_string(result.layers.at(0).group);
  }
};

// The import into the object tree.
void BM_Import(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  Stage(state, __func__, "import", [&] {
    vx::viewer::ObjectTree tree;
    benchmark::DoNotOptimize(vx::viewer::ImportDataset(tree, path).features);
  });
}

// The whole load: the import, then the panel's ReloadLayer (what `vxsearch --fields` does).
void BM_Load(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  std::size_t treeBytes = 0, tableBytes = 0;
  Stage(state, __func__, "load", [&] {
    Viewer v;
    v.Import(path);
    v.panel->SetLayerID(v.layer);
    benchmark::DoNotOptimize(v.panel->ListView1.RowCount());
    treeBytes = v.host->Tree().MemoryBytes();
    tableBytes = v.panel->ListView1.MemoryBytes();
  });
  // What the tree and the result table hold once loaded.
  const auto rows = static_cast<double>(state.range(0));
  state.counters["tree_bytes_per_row"] = static_cast<double>(treeBytes) / rows;
  state.counters["table_bytes_per_row"] = static_cast<double>(tableBytes) / rows;
}

// One viewer per size, loaded once, for the stages after the load.
Viewer& Loaded(std::int64_t rows) {
  static std::map<std::int64_t, std::unique_ptr<Viewer>> viewers;
  auto& v = viewers[rows];
  if (!v) {
    v = std::make_unique<Viewer>();
    v->Import(bench::CitiesDataset(rows));
    v->panel->SetLayerID(v->layer);
  }
  return *v;
}

// The panel's ReloadLayer (ReloadLayer and LoadRows) on the imported layer.
void BM_Reload(benchmark::State& state) {
  Viewer& v = Loaded(state.range(0));
  Stage(state, __func__, "reload", [&] {
    v.panel->SetLayerID(v.layer);
    benchmark::DoNotOptimize(v.panel->ListView1.RowCount());
  });
}

// The combined query with an area clause.
void BM_Query(benchmark::State& state) {
  Viewer& v = Loaded(state.range(0));
  v.panel->Query.SetText(kQuery);
  Stage(state, __func__, "query", [&] {
    v.panel->NewSearch_Click();
    benchmark::DoNotOptimize(v.panel->SelectedCount);
  });
  if (!v.ui.messages.empty()) state.SkipWithError("the query failed");
  state.counters["selected"] = static_cast<double>(v.panel->SelectedCount);
}

// The same query as the first one after a load, in a viewer loaded afresh for every iteration.
void BM_QueryCold(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  WarmUp(path);
  double best = 1e300;
  std::int64_t selected = 0;
  for (auto _ : state) {
    Viewer v;
    v.Import(path);
    v.panel->SetLayerID(v.layer);
    v.panel->Query.SetText(kQuery);
    const auto start = std::chrono::steady_clock::now();
    v.panel->NewSearch_Click();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    best = std::min(best, took.count());
    selected = v.panel->SelectedCount;
    if (!v.ui.messages.empty()) state.SkipWithError("the query failed");
  }
  BestTimes()[{"query_cold", state.range(0)}] = best;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["best_ms"] = best * 1e3;
  state.counters["selected"] = static_cast<double>(selected);
}

// The result table written as TSV.
void BM_Tsv(benchmark::State& state) {
  Viewer& v = Loaded(state.range(0));
  Stage(state, __func__, "tsv", [&] {
    std::ofstream out("/dev/null");
    vx::cli::WriteTable(out, v.panel->ListView1);
  });
}

// A layer of many fields (range 1) at range 0 points: GDAL's read of its features alone, the
// import as the programs run it (as typed batches where GDAL's stream reads the layer, else
// feature by feature), the import feature by feature, and the whole load with the panel's
// ReloadLayer (what `vxsearch --fields` does).
void BM_WideGdalRead(benchmark::State& state) {
  const std::string path = bench::WideDataset(state.range(0), static_cast<int>(state.range(1)));
  Stage(
      state, __func__, "wide_gdal_read",
      [&] {
        GDALDatasetUniquePtr ds = Open(path);
        std::size_t bytes = 0;
        for (const auto& feature : *ds->GetLayer(0))
          for (int i = 0; i < feature->GetFieldCount(); ++i)
            bytes += std::strlen(feature->GetFieldAsString(i));
        benchmark::DoNotOptimize(bytes);
      },
      path);
}

void BM_WideImport(benchmark::State& state) {
  const std::string path = bench::WideDataset(state.range(0), static_cast<int>(state.range(1)));
  Stage(
      state, __func__, "wide_import",
      [&] {
        vx::viewer::ObjectTree tree;
        benchmark::DoNotOptimize(vx::viewer::ImportDataset(tree, path).features);
      },
      path);
}

void BM_WideImportFeatures(benchmark::State& state) {
  const std::string path = bench::WideDataset(state.range(0), static_cast<int>(state.range(1)));
  Stage(
      state, __func__, "wide_import_features",
      [&] {
        vx::viewer::ObjectTree tree;
        vx::viewer::ImportOptions options;
        options.typedBatches = false;
        benchmark::DoNotOptimize(vx::viewer::ImportDataset(tree, path, options).features);
      },
      path);
}

void BM_WideLoad(benchmark::State& state) {
  const std::string path = bench::WideDataset(state.range(0), static_cast<int>(state.range(1)));
  Stage(
      state, __func__, "wide_load",
      [&] {
        Viewer v;
        v.Import(path);
        v.panel->SetLayerID(v.layer);
        benchmark::DoNotOptimize(v.panel->ListView1.RowCount());
      },
      path);
}

// The goals' ratios from the best times of this run.
void BM_Ratios(benchmark::State& state) {
  const std::int64_t rows = state.range(0);
  const auto best = [rows](const char* stage) { return BestTimes()[{stage, rows}]; };
  for (auto _ : state)
    benchmark::DoNotOptimize(best("load"));
  // The import's own share: what it takes beyond GDAL's read of the same features.
  state.counters["import_over_gdal_read"] =
      (best("import") - best("gdal_read")) / best("gdal_read");
  state.counters["load_over_gdal_memory"] = best("load") / best("gdal_memory");
  state.counters["load_over_gdal_arrow"] = best("load") / best("gdal_arrow");
  state.counters["query_cold_over_warm"] = best("query_cold") / best("query");
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
  b->Iterations(3);
}

BENCHMARK(BM_GdalRead)->Apply(Sizes);
BENCHMARK(BM_GdalArrow)->Apply(Sizes);
BENCHMARK(BM_GdalToMemory)->Apply(Sizes);
BENCHMARK(BM_SqliteRows)->Apply(Sizes);
BENCHMARK(BM_Import)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_Reload)->Apply(Sizes);
BENCHMARK(BM_Query)->Apply(Sizes);
BENCHMARK(BM_QueryCold)->Apply(Sizes);
BENCHMARK(BM_Tsv)->Apply(Sizes);
// 125 fields: the widest layer GDAL 3.6's GeoPackage stream reads; 1,000 fields: read feature by
// feature there.
void WideSizes(benchmark::internal::Benchmark* b) {
  b->Args({10'000, 125})->Args({10'000, 1'000});
  b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

BENCHMARK(BM_WideGdalRead)->Apply(WideSizes);
BENCHMARK(BM_WideImport)->Apply(WideSizes);
BENCHMARK(BM_WideImportFeatures)->Apply(WideSizes);
BENCHMARK(BM_WideLoad)->Apply(WideSizes);
BENCHMARK(BM_Ratios)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
