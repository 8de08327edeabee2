#include "app/qt/state_report.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>

#include "app/qt/field_docks.h"
#include "app/qt/field_values_view.h"
#include "app/qt/histogram_view.h"
#include "app/qt/identify_panel.h"
#include "app/qt/main_window.h"
#include "app/qt/map_scene.h"
#include "app/qt/map_view.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_view.h"
#include "app/qt/start_panel.h"
#include "app/qt/statistics_view.h"
#include "app/qt/viewer_program.h"

namespace vx::qt {

namespace {

nlohmann::json SizeOf(const QWidget& w) {
  return {w.width(), w.height()};
}

nlohmann::json RectOf(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

// Where the panel's button `name` is: on the screen, in the panel's window, and the part of it
// that shows.
nlohmann::json ButtonPlace(const PanelWindow& panel, std::string_view name) {
  const QWidget* button = panel.WidgetOf(name);
  if (!button) return nullptr;
  const QRect inPanel(button->mapTo(&panel, QPoint(0, 0)), button->size());
  const QRect shown = button->visibleRegion().boundingRect().translated(inPanel.topLeft());
  return {{"screen", RectOf(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))},
          {"panel", RectOf(inPanel)},
          {"shown", RectOf(shown)}};
}

// The top-level rows of `view` whose text does not fit their place.
int NamesCut(const QTreeView& view) {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  int cut = 0;
  const QAbstractItemModel& model = *view.model();
  for (int r = 0; r < model.rowCount(); ++r) {
    const QModelIndex index = model.index(r, 0);
    cut += view.itemDelegateForIndex(index)->sizeHint(option, index).width() >
           view.visualRect(index).width();
  }
  return cut;
}

// The captions of the start panel's buttons while it is shown.
nlohmann::json StartButtons(const QWidget& start) {
  nlohmann::json captions = nlohmann::json::array();
  if (!start.isVisible()) return captions;
  for (const QPushButton* b : start.findChildren<QPushButton*>())
    captions.push_back(b->text().toStdString());
  return captions;
}

// Whether `widget` is shown with none of it hidden by what holds it.
bool ShownWhole(const QWidget& widget) {
  return widget.isVisible() && widget.visibleRegion().boundingRect() == widget.rect();
}

// The screen rectangle of `widget`; [] when it is hidden.
nlohmann::json ScreenRect(const QWidget& widget) {
  if (!widget.isVisible()) return nlohmann::json::array();
  return RectOf(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
}

nlohmann::json FieldValuesState(const VXSearch& panel, const FieldValuesView& values) {
  nlohmann::json first = nlohmann::json::array();
  const std::vector<FieldValue>& kept = values.Counts().Kept();
  for (std::size_t i = 0; i < std::min<std::size_t>(3, kept.size()); ++i)
    first.push_back({kept[i].text, kept[i].rows, kept[i].selected});
  const int entry = values.Entry();
  return {{"shown", ShownWhole(values)},
          {"field", entry >= 0 && entry < panel.SearchAttribute.ListCount()
                        ? panel.SearchAttribute.List(entry)
                        : std::string()},
          {"first", first},
          {"screen", ScreenRect(values.List())}};
}

nlohmann::json StatisticsState(const StatisticsView& statistics) {
  const FieldStatistics& figures = statistics.Statistics();
  nlohmann::json bins = nlohmann::json::array();
  for (std::size_t b = 0; b < figures.Bins().rows.size(); ++b)
    bins.push_back({figures.Bins().rows[b], figures.Bins().selected[b]});
  return {{"shown", ShownWhole(statistics)},
          {"field", statistics.Field().currentText().toStdString()},
          {"count", {figures.Selection().count, figures.Layer().count}},
          {"bins", bins},
          {"figuresCut", statistics.CutFigures()},
          {"histogram", ScreenRect(statistics.Histogram())},
          {"barColours", {MapScene::kFeature & 0xffffff, MapScene::kSelected & 0xffffff}}};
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
      {"buttons",
       {{"NewSearch", ButtonPlace(panel, "NewSearch")},
        {"ClearQuery", ButtonPlace(panel, "ClearQuery")},
        {"PerformButton", ButtonPlace(panel, "PerformButton")},
        {"ClosePar", ButtonPlace(panel, "ClosePar")}}},
      {"panelScrolls",
       {main.PanelScroll().horizontalScrollBar()->maximum() > 0,
        main.PanelScroll().verticalScrollBar()->maximum() > 0}},
      {"treeNamesCut", NamesCut(main.TreeView())},
      {"start", StartButtons(main.Start())},
      {"fieldValues", FieldValuesState(viewer.Panel(), main.Fields().Values())},
      {"statistics", StatisticsState(main.Fields().Statistics())},
  };
}

}  // namespace vx::qt
