// Loading a table of world-city points from PostgreSQL beside the same rows from a GeoPackage, as
// the programs load any source (viewer::ImportDataset), and GDAL's own reads of the table: in the
// order the table stores its rows, and in key order as the load reads them. The benchmark starts
// a PostgreSQL cluster of its own (tests/postgres_cluster.h; Debian's postgresql-15 and
// postgresql-15-postgis-3), and BM_ClusterStart times starting one as the tests do. Time is wall
// time; CPU is this process's; server_cpu_ms is what the server's processes spent meanwhile
// (and children_cpu_ms, for the start, what initdb, pg_ctl and psql spent).
#include <benchmark/benchmark.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench/cities_dataset.h"
#include "tests/postgres_cluster.h"
#include "viewer/import/database_key_order.h"
#include "viewer/import/gdal_import.h"

namespace {

using vx::testing::PostgresCluster;

// The cluster of this run, started on first use; null (after saying why) when there is none.
PostgresCluster* Cluster() {
  static std::unique_ptr<PostgresCluster> cluster = [] {
    auto started = std::make_unique<PostgresCluster>();
    if (!started->Missing().empty() || !started->Failure().empty()) {
      std::cerr << "bench_database_load: no cluster: " << started->Missing() << started->Failure()
                << '\n';
      return std::unique_ptr<PostgresCluster>();
    }
    return started;
  }();
  return cluster.get();
}

// The table holding the cities dataset of `rows` points, written on first use; its name.
std::string CitiesTable(std::int64_t rows) {
  static std::map<std::int64_t, std::string> tables;
  if (const auto found = tables.find(rows); found != tables.end()) return found->second;
  const std::string name = "cities_" + std::to_string(rows);
  Cluster()->Load(bench::CitiesDataset(rows), {"-nln", name, "-overwrite"});
  Cluster()->Sql("VACUUM ANALYZE " + name);
  return tables[rows] = name;
}

// CPU seconds the server's processes have spent: the postmaster, its children alive now, and
// those it has reaped (a connection's process ends when GDAL closes the connection).
double ServerCpuSeconds() {
  const pid_t server = Cluster()->ServerProcess();
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // The fields after the command's closing parenthesis: state, ppid, ... utime (14), stime,
    // cutime, cstime.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    long ppid = 0;
    fields >> state >> ppid;
    std::string skip;
    for (int i = 5; i < 14; ++i)
      fields >> skip;
    long utime = 0, stime = 0, cutime = 0, cstime = 0;
    fields >> utime >> stime >> cutime >> cstime;
    const long pid = std::strtol(entry.path().filename().c_str(), nullptr, 10);
    if (pid == server)
      total += static_cast<double>(utime + stime + cutime + cstime) / tick;
    else if (ppid == server)
      total += static_cast<double>(utime + stime) / tick;
  }
  return total;
}

// CPU seconds of this process's children that have ended.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `body` once per iteration and reports the server's CPU time per iteration beside it.
template <typename Body>
void WithServerCpu(benchmark::State& state, Body body) {
  double server = 0;
  for (auto _ : state) {
    const double before = ServerCpuSeconds();
    body();
    server += ServerCpuSeconds() - before;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["server_cpu_ms"] =
      benchmark::Counter(server * 1e3 / static_cast<double>(state.iterations()));
}

// The whole load of `source` into a fresh tree.
void Load(const std::string& source, std::int64_t rows) {
  vx::viewer::ObjectTree tree;
  const vx::viewer::ImportResult result = vx::viewer::ImportDataset(tree, source);
  if (result.features != rows)
    throw std::runtime_error("loaded " + std::to_string(result.features));
  benchmark::DoNotOptimize(tree.Size());
}

void BM_LoadGeoPackage(benchmark::State& state) {
  const std::string path = bench::CitiesDataset(state.range(0));
  for (auto _ : state)
    Load(path, state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadPostgres(benchmark::State& state) {
  if (!Cluster()) return state.SkipWithError("no PostgreSQL cluster");
  const std::string source = Cluster()->Source() + " tables=" + CitiesTable(state.range(0));
  WithServerCpu(state, [&] { Load(source, state.range(0)); });
}

// GDAL's read of every feature of the table: as the driver reads it (stored order), or through
// the ordered query the load uses.
void GdalRead(benchmark::State& state, bool ordered) {
  if (!Cluster()) return state.SkipWithError("no PostgreSQL cluster");
  const std::string table = CitiesTable(state.range(0));
  GDALAllRegister();
  WithServerCpu(state, [&] {
    GDALDatasetUniquePtr dataset(GDALDataset::Open(
        (Cluster()->Source() + " tables=" + table).c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    OGRLayer* layer = dataset->GetLayer(0);
    const vx::viewer::KeyOrderedRows rows =
        ordered ? vx::viewer::ReadInKeyOrder(*dataset, *layer) : vx::viewer::KeyOrderedRows{};
    if (ordered && !rows.rows) throw std::runtime_error("no key order: " + rows.warning);
    std::int64_t read = 0;
    for (const auto& feature : ordered ? *rows.rows : *layer) {
      benchmark::DoNotOptimize(feature.get());
      ++read;
    }
    if (read != state.range(0)) throw std::runtime_error("read " + std::to_string(read));
  });
}

void BM_GdalReadStoredOrder(benchmark::State& state) {
  GdalRead(state, false);
}

void BM_GdalReadKeyOrder(benchmark::State& state) {
  GdalRead(state, true);
}

// Making a cluster, starting its server and adding PostGIS to its database, then stopping and
// removing it, as a test program does once.
void BM_ClusterStart(benchmark::State& state) {
  double start = 0, children = 0;
  for (auto _ : state) {
    const double before = ChildrenCpuSeconds();
    PostgresCluster cluster;
    if (!cluster.Missing().empty() || !cluster.Failure().empty())
      return state.SkipWithError((cluster.Missing() + cluster.Failure()).c_str());
    start += cluster.StartSeconds();
    children += ChildrenCpuSeconds() - before;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["start_ms"] = start * 1e3 / n;
  state.counters["children_cpu_ms"] = children * 1e3 / n;
}

// Wall time, and this process's CPU time beside it.
benchmark::internal::Benchmark* Timed(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

}  // namespace

BENCHMARK(BM_LoadGeoPackage)->Apply([](auto* b) { Timed(b)->Arg(100000); });
BENCHMARK(BM_LoadPostgres)->Apply([](auto* b) { Timed(b)->Arg(100000); });
BENCHMARK(BM_GdalReadStoredOrder)->Apply([](auto* b) { Timed(b)->Arg(100000); });
BENCHMARK(BM_GdalReadKeyOrder)->Apply([](auto* b) { Timed(b)->Arg(100000); });
BENCHMARK(BM_ClusterStart)->Apply([](auto* b) { Timed(b)->Iterations(5); });

BENCHMARK_MAIN();
