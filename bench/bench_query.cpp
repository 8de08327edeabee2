// Query runs over generated layers of ten fields, beside the same filter in SQLite (an
// in-memory table of the same rows, instr(lower(...)) for the text tests) as the anchor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <iterator>
#include <string>

#include "bench/generated_layer.h"

namespace {

using bench::Fixture;
using bench::FixtureFor;

struct Query {
  const char* panel;
  const char* sql;
};

const Query kQueries[] = {
    {"[F0] > 500000", "f0 > 500000"},
    {"[F1] #CONTAINS# 'ri'", "instr(lower(f1), 'ri') > 0"},
    {"[F0] > 500000 AND [F1] #CONTAINS# 'ri' AND (([X]>=-100 AND [X]<=100) AND "
     "([Y]<=-70 AND [Y]>=-80))",
     "f0 > 500000 AND instr(lower(f1), 'ri') > 0 AND (x >= -100 AND x <= 100) AND "
     "(y <= -70 AND y >= -80)"},
    // Arithmetic beside the comparisons: no flat program holds the whole tree.
    {"[F0] > 500000 AND [F2] + [F4] > 1000000", "f0 > 500000 AND f2 + f4 > 1000000"},
};

void BM_Query(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  const Query& q = kQueries[state.range(1)];
  f.panel->Query.SetText(q.panel);
  for (auto _ : state) {
    f.panel->NewSearch_Click();
    benchmark::DoNotOptimize(f.panel->SelectedCount);
  }
  if (!f.ui.messages.empty()) state.SkipWithError("the query failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["selected"] = static_cast<double>(f.panel->SelectedCount);
}

// The first run of a query after the layer is loaded (assigned again before every iteration,
// which the timing leaves out).
void BM_QueryCold(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  const Query& q = kQueries[state.range(1)];
  for (auto _ : state) {
    state.PauseTiming();
    f.panel->SetLayerID(std::to_string(f.layer));
    f.panel->Query.SetText(q.panel);
    state.ResumeTiming();
    f.panel->NewSearch_Click();
    benchmark::DoNotOptimize(f.panel->SelectedCount);
  }
  if (!f.ui.messages.empty()) state.SkipWithError("the query failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["selected"] = static_cast<double>(f.panel->SelectedCount);
}

// The same rows in an in-memory SQLite table.
struct SqliteTable {
  sqlite3* db = nullptr;
  explicit SqliteTable(Fixture& f) {
    sqlite3_open(":memory:", &db);
    std::string create = "CREATE TABLE gen(x REAL, y REAL";
    for (int i = 0; i < bench::kFields; ++i)
      create += ", f" + std::to_string(i) + (i % 2 == 0 ? " INTEGER" : " TEXT");
    sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::string insert = "INSERT INTO gen VALUES(?, ?";
    for (int i = 0; i < bench::kFields; ++i)
      insert += ", ?";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &stmt, nullptr);
    auto& list = f.panel->ListView1;
    for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
      for (int c = 3; c <= list.ColumnCount(); ++c) {
        const std::string cell(list.Cell(r, c));
        const bool text = c >= 5 && (c - 5) % 2 == 1;
        if (text)
          sqlite3_bind_text(stmt, c - 2, cell.c_str(), -1, SQLITE_TRANSIENT);
        else
          sqlite3_bind_double(stmt, c - 2, std::stod(cell));
      }
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~SqliteTable() { sqlite3_close(db); }
};

void BM_SqliteAnchor(benchmark::State& state) {
  Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
  static std::map<int, std::unique_ptr<SqliteTable>> tables;
  auto& table = tables[static_cast<int>(state.range(0))];
  if (!table) table = std::make_unique<SqliteTable>(f);
  const std::string sql =
      std::string("SELECT count(*) FROM gen WHERE ") + kQueries[state.range(1)].sql;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(table->db, sql.c_str(), -1, &stmt, nullptr);
  std::int64_t selected = 0;
  for (auto _ : state) {
    sqlite3_step(stmt);
    selected = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["selected"] = static_cast<double>(selected);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10000, 100000, 1000000})
    for (int q = 0; q < static_cast<int>(std::size(kQueries)); ++q)
      b->Args({n, q});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Query)->Apply(Sizes);
BENCHMARK(BM_QueryCold)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_SqliteAnchor)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
