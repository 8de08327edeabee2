#include "app/qt/state_report.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <QDockWidget>

#include "app/qt/identify_panel.h"
#include "app/qt/main_window.h"
#include "app/qt/map_view.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_view.h"
#include "app/qt/viewer_program.h"

namespace vx::qt {

namespace {

nlohmann::json SizeOf(const QWidget& w) {
  return {w.width(), w.height()};
}

}  // namespace

nlohmann::json StateReport(Viewer& viewer) {
  const PanelWindow& panel = viewer.PanelView();
  const forms::ListView& list = viewer.Panel().ListView1;
  std::int64_t selected = 0;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r)
    selected += list.Selected(r);
  const viewer::ObjectTree& tree = viewer.Host().Tree();
  std::int64_t hidden = 0;
  for (ItemId id = 1; id <= tree.LastId(); ++id)
    hidden += tree.Exists(id) && !tree.Visible(id);
  nlohmann::json top = nlohmann::json::array();
  for (ItemId id : tree.Children(0))
    top.push_back(std::string(tree.Name(id)));
  const auto* label = qobject_cast<const QLabel*>(panel.WidgetOf("FoundObjects"));
  const ResultTableModel& table = panel.Table().Model();
  const int column = table.Order().Column();
  nlohmann::json firstCells = nlohmann::json::array();
  for (int r = 0; column > 0 && r < std::min(3, table.rowCount()); ++r)
    firstCells.push_back(
        table.data(table.index(r, column - 1), Qt::DisplayRole).toString().toStdString());
  MainWindow& main = viewer.Main();
  const ItemId identified = main.Identify().Item();
  const auto* query = qobject_cast<const QPlainTextEdit*>(panel.WidgetOf("Query"));
  return {
      {"layerId", viewer.Panel().LayerID},
      {"tableRows", panel.Table().Model().rowCount()},
      {"selectedRows", selected},
      {"countLabel", label ? label->text().toStdString() : std::string()},
      {"query", query ? query->toPlainText().toStdString() : std::string()},
      {"hiddenItems", hidden},
      {"drawnFeatures", viewer.Main().Map().Scene().PointCount()},
      {"topLevel", top},
      {"basemap", main.Map().BasemapShown()},
      {"labelsPlaced", main.Map().Scene().PlacedLabels().size()},
      {"identified", std::string(tree.ObjectId(identified))},
      {"identifyShown", main.IdentifyDock().isVisible()},
      {"sort",
       {{"column", column > 0 ? list.ColumnText(column) : std::string()},
        {"ascending", table.Order().Ascending()},
        {"firstCells", firstCells}}},
      {"windows",
       {{"viewer", SizeOf(main)}, {"panel", SizeOf(panel)}, {"map", SizeOf(main.Map())}}},
  };
}

}  // namespace vx::qt
