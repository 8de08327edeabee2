// Frames of the desktop viewer at 1600 x 1000 with 10^4 and 10^6 features (longitude/latitude
// points over the globe, drawn over the basemap) loaded and handed to the panel, on Qt's
// offscreen platform: a page of the result table scrolled and painted, the map panned, rendered
// and painted. Each iteration is one frame, so the time per iteration is the frame
// time. A third benchmark measures what a table view over the loaded rows adds to the process's
// resident memory, per row: the model reads the panel's list and copies no row text. Others
// time Edit > Undo and Show Selected Rows Only at 10^6 rows, and what a user waits for at 10^6
// rows: a sort by a column, Invert, and opening the layer's group in the object tree (wall time
// beside the process's CPU time, which counts every thread).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "app/qt/main_window.h"
#include "app/qt/map_view.h"
#include "app/qt/object_tree_model.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_view.h"
#include "app/qt/viewer_program.h"
#include "bench/cities_dataset.h"

namespace {

using vx::qt::Viewer;

// The resident memory of the process now, in bytes (0 when unknown).
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0;
}

// The viewer with `n` features of four fields each, shown, with the layer handed to the panel.
struct Loaded {
  explicit Loaded(std::int64_t n) : viewer(96.0) {
    auto& tree = viewer.Host().Tree();
    tree.Reserve(static_cast<std::size_t>(n) + 1, static_cast<std::size_t>(n));
    layer = tree.AddGroup(0, "Generated");
    static const char* kNames[] = {"Paris", "Rome", "Zürich", "New York", "Lagos"};
    for (std::int64_t i = 0; i < n; ++i) {
      const std::string id = "gen:" + std::to_string(i);
      const std::string text =
          "<FieldsData><name t=\"0,20\">" + std::string(kNames[i % 5]) + "</name><pop t=\"1,10\">" +
          std::to_string(i * 7919 % 1000000) + "</pop><code t=\"0,8\">c" + std::to_string(i % 977) +
          "</code><area t=\"2,12\">" + std::to_string(i % 1000) + ".5</area></FieldsData>";
      // A grid over the globe, a point every 0.36 degrees of longitude.
      const double x = -180 + 0.36 * double(i % 1000);
      const double y = -80 + 160.0 * double(i / 1000) / double(std::max<std::int64_t>(1, n / 1000));
      tree.AddFeature(layer, id, {id, x, y, 0, text});
    }
    viewer.Show(true);
    viewer.Main().showNormal();
    viewer.Main().resize(1600, 1000);
    viewer.Main().Map().FitToExtent();
    viewer.Main().AssignLayer(layer);
    QCoreApplication::processEvents();
  }
  Viewer viewer;
  vx::ItemId layer = 0;
};

// One scene at a time: a scene of another size replaces the one before. It goes before the
// application does (see main).
std::unique_ptr<Loaded> gLoaded;
std::int64_t gLoadedSize = -1;
struct Opened;
std::unique_ptr<Opened> gOpened;

Loaded& LoadedWith(std::int64_t n) {
  if (gLoadedSize != n) {
    gLoaded.reset();
    gOpened.reset();
    gLoaded = std::make_unique<Loaded>(n);
    gLoadedSize = n;
  }
  return *gLoaded;
}

// The generated GeoPackage of 10^6 world-city points (ten fields; see bench/cities_dataset.h)
// opened as File > Open opens it, its layer handed to the panel, at 1600 x 1000.
struct Opened {
  Opened() : viewer(96.0) {
    viewer.Show(true);
    viewer.Main().showNormal();
    viewer.Main().resize(1600, 1000);
    const std::vector<vx::ItemId> layers =
        viewer.Main().Open(bench::CitiesDataset(1'000'000), {}, true);
    layer = layers.empty() ? 0 : layers.front();
    viewer.Main().AssignLayer(layer);
    viewer.Main().Tick();
    QCoreApplication::processEvents();
  }
  Viewer viewer;
  vx::ItemId layer = 0;
};

Opened& OpenedCities() {
  if (!gOpened) {
    gLoaded.reset();
    gLoadedSize = -1;
    gOpened = std::make_unique<Opened>();
  }
  return *gOpened;
}

void BM_TableScrollFrame(benchmark::State& state) {
  Loaded& l = LoadedWith(state.range(0));
  vx::qt::ResultTableView& table = l.viewer.PanelView().Table();
  QScrollBar* bar = table.verticalScrollBar();
  if (table.model()->rowCount() != state.range(0)) state.SkipWithError("rows not loaded");
  int value = 0;
  for (auto _ : state) {
    // A page down (from the end back to the top), painted at once.
    value = value + bar->pageStep() > bar->maximum() ? 0 : value + bar->pageStep();
    bar->setValue(value);
    table.viewport()->repaint();
  }
  state.counters["rows"] = double(table.model()->rowCount());
  state.counters["frames_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableScrollFrame)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Pans the map by seven pixels to the right and back again, so that every frame shows a new
// view; range(1) is 1 when every other row is selected (drawn highlighted on top).
void BM_MapPanFrame(benchmark::State& state) {
  Loaded& l = LoadedWith(state.range(0));
  vx::viewer::ViewerHost& host = l.viewer.Host();
  vx::qt::MapView& map = l.viewer.Main().Map();
  vx::forms::ListView& list = l.viewer.Panel().ListView1;
  {
    vx::forms::ListView::UpdateBatch batch(list);
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      list.SetSelected(r, state.range(1) == 1 && r % 2 == 0);
  }
  l.viewer.Main().Tick();
  int step = 0;
  for (auto _ : state) {
    vx::viewer::Camera camera = host.Window().GetCamera();
    camera.centerX += (step++ % 20 < 10 ? 7 : -7) * camera.scale;
    host.Window().SetCamera(camera);
    l.viewer.Main().Tick();
    map.repaint();
  }
  state.counters["drawn"] = double(map.Scene().PointCount());
  state.counters["density"] = map.Scene().DrewDensity() ? 1 : 0;
  state.counters["map_px"] = double(map.width()) * map.height();
  state.counters["frames_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapPanFrame)
    ->ArgNames({"features", "half_selected"})
    ->Args({10'000, 0})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond);

// Edit > Undo of a panel action on half of 10^6 rows: Group Selected (range(0) 3) or Delete
// (7), every other row selected. The time is the whole undo as the user waits for it: the
// journal putting the tree back, the panel's layer assigned again (its 10^6 rows reloaded) and
// the frame after. A redo follows each undo, untimed, so every iteration undoes the same.
void BM_UndoOfHalfTheRows(benchmark::State& state) {
  Loaded& l = LoadedWith(1'000'000);
  Viewer& v = l.viewer;
  v.Ui().SetInteractive(false, vx::kAnswerYes);
  vx::forms::ListView& list = v.Panel().ListView1;
  const int code = static_cast<int>(state.range(0));
  {
    vx::forms::ListView::UpdateBatch batch(list);
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      list.SetSelected(r, r % 2 == 0);
  }
  v.PanelView().Run([&] { v.Panel().ListView1_Click(); });
  v.PanelView().Run([&] { v.Panel().PerformMenuEntry_Click(code); });
  const std::int64_t undone = list.RowCount();
  for (auto _ : state) {
    v.Main().Undo();
    state.PauseTiming();
    if (list.RowCount() != 1'000'000) state.SkipWithError("the rows did not come back");
    v.Main().Redo();
    state.ResumeTiming();
  }
  v.Main().Undo();
  state.counters["items"] = double(1'000'000 - undone);
  state.counters["rows_after_undo"] = double(list.RowCount());
}
BENCHMARK(BM_UndoOfHalfTheRows)
    ->ArgName("action")
    ->Arg(3)
    ->Arg(7)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Show Selected Rows Only over 10^6 rows with every eighth one selected: the table switched
// to the selected rows and painted (range(0) 0), or, while it shows them, Invert clicked, which
// shows the other seven eighths (range(0) 1: the selection changed elsewhere, which the table
// follows). Each iteration is the whole step as the user waits for it.
void BM_ShowSelectedOnly(benchmark::State& state) {
  Loaded& l = LoadedWith(1'000'000);
  Viewer& v = l.viewer;
  vx::forms::ListView& list = v.Panel().ListView1;
  vx::qt::ResultTableView& table = v.PanelView().Table();
  {
    vx::forms::ListView::UpdateBatch batch(list);
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      list.SetSelected(r, r % 8 == 0);
  }
  const bool invert = state.range(0) == 1;
  table.Model().SetSelectedOnly(invert);
  double shown = 0;
  for (auto _ : state) {
    if (invert)
      v.PanelView().Run([&] { v.Panel().Invert_Click(); });
    else
      table.Model().SetSelectedOnly(true);
    table.viewport()->repaint();
    state.PauseTiming();
    shown = std::max(shown, double(table.model()->rowCount()));
    if (!invert) table.Model().SetSelectedOnly(false);
    state.ResumeTiming();
  }
  // The most rows the table showed after a step.
  state.counters["rows_shown"] = shown;
  table.Model().SetSelectedOnly(false);
}
BENCHMARK(BM_ShowSelectedOnly)->ArgName("invert")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A click on a column's header at 10^6 rows of the cities: the rows sorted by that column
// (range(0), from 0: 4 cityId and 5 name are texts, 10 population and 12 elevation numbers),
// the other way round every other time, and the table's page painted after it.
void BM_SortTable(benchmark::State& state) {
  Opened& l = OpenedCities();
  vx::qt::ResultTableView& table = l.viewer.PanelView().Table();
  const int column = static_cast<int>(state.range(0));
  bool ascending = true;
  for (auto _ : state) {
    table.SortBy(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    table.viewport()->repaint();
    ascending = !ascending;
  }
  table.ClearSort();
  state.SetLabel(l.viewer.Panel().ListView1.ColumnText(column + 1));
  state.counters["rows"] = double(table.model()->rowCount());
}
BENCHMARK(BM_SortTable)
    ->ArgName("column")
    ->Arg(4)
    ->Arg(5)
    ->Arg(10)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The panel's Invert at 10^6 rows of the cities, every other row selected before, as the user
// waits for it: the click, then the frame after it (the tree followed, the table's page and the
// map with the selection drawn).
void BM_Invert(benchmark::State& state) {
  Opened& l = OpenedCities();
  Viewer& v = l.viewer;
  vx::forms::ListView& list = v.Panel().ListView1;
  {
    vx::forms::ListView::UpdateBatch batch(list);
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      list.SetSelected(r, r % 2 == 0);
  }
  v.PanelView().Run([&] { v.Panel().ListView1_Click(); });
  v.Main().Tick();
  for (auto _ : state) {
    v.PanelView().Run([&] { v.Panel().Invert_Click(); });
    QCoreApplication::processEvents();
    v.Main().Tick();
    v.PanelView().Table().viewport()->repaint();
    v.Main().Map().repaint();
  }
  state.counters["selected"] = double(v.Panel().SelectedCount);
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Opening the layer's group of 10^6 cities in the object tree for the first time since the
// tree changed, and the tree painted after it. Untimed, an item is added and removed again
// before each, so that the tree view follows a changed tree.
void BM_ExpandLayerGroup(benchmark::State& state) {
  Opened& l = OpenedCities();
  vx::qt::MainWindow& main = l.viewer.Main();
  QTreeView& tree = main.TreeView();
  std::int64_t children = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tree.collapse(main.TreeModel().IndexOf(l.layer));
    auto& items = l.viewer.Host().Tree();
    items.Remove(items.AddEmpty(0, "changed"));
    main.Tick();
    QCoreApplication::processEvents();
    const QModelIndex group = main.TreeModel().IndexOf(l.layer);
    const bool closed =
        group.isValid() && !tree.isExpanded(group) && !main.TreeModel().Listed(l.layer);
    state.ResumeTiming();
    if (!closed) {
      state.SkipWithError("the group's children are listed already");
      break;
    }
    tree.expand(group);
    QCoreApplication::processEvents();
    tree.viewport()->repaint();
    children = tree.model()->rowCount(group);
  }
  state.counters["children"] = double(children);
}
BENCHMARK(BM_ExpandLayerGroup)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_TableViewMemory(benchmark::State& state) {
  Loaded& l = LoadedWith(state.range(0));
  vx::forms::ListView& list = l.viewer.Panel().ListView1;
  double added = 0;
  for (auto _ : state) {
    const double before = ResidentBytes();
    {
      // A second table over the same rows, shown and scrolled through from top to bottom.
      vx::qt::ResultTableView table(list);
      table.resize(700, 400);
      table.show();
      QScrollBar* bar = table.verticalScrollBar();
      for (int i = 0; i <= 50; ++i) {
        bar->setValue(bar->maximum() / 50 * i);
        table.viewport()->repaint();
      }
      added = ResidentBytes() - before;
    }
  }
  state.counters["rows"] = double(list.RowCount());
  state.counters["added_bytes_per_row"] = added / double(list.RowCount());
  state.counters["added_MiB"] = added / (1024.0 * 1024.0);
}
BENCHMARK(BM_TableViewMemory)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gLoaded.reset();
  gOpened.reset();
  return 0;
}
