/*
 * Builds two docks and connects them to the panel's field list and result table. A change of the
 * list's row reaches FieldChosen, which points both views at that entry, while changes of the
 * table only schedule a refresh of each. ChooseField takes the same path by setting the list's
 * row; ShowStatisticsOf goes straight to the statistics view with a table column instead.
 */
#include "app/qt/field_docks.h"

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>

#include "app/qt/field_values_view.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_model.h"
#include "app/qt/result_table_view.h"
#include "app/qt/statistics_view.h"

namespace vx::qt {

FieldDocks::FieldDocks(VXSearch& panel, PanelWindow& panelWindow, QMainWindow& window,
                       QDockWidget& panelDock)
    : QObject(&window),
      panel_(panel),
      panelWindow_(panelWindow),
      valuesDock_(new QDockWidget(QStringLiteral("Field Values"), &window)),
      statisticsDock_(new QDockWidget(QStringLiteral("Statistics"), &window)),
      values_(new FieldValuesView(panel, valuesDock_)),
      statistics_(new StatisticsView(panel, statisticsDock_)) {
  // QMainWindow saves and restores its layout by the docks' object names, so a renamed dock no
  // longer matches a saved state.
  valuesDock_->setObjectName(QStringLiteral("FieldValuesDock"));
  valuesDock_->setWidget(values_);
  statisticsDock_->setObjectName(QStringLiteral("StatisticsDock"));
  statisticsDock_->setWidget(statistics_);
  for (QDockWidget* dock : {valuesDock_, statisticsDock_})
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable);
  window.addDockWidget(Qt::RightDockWidgetArea, valuesDock_);
  // The order matters: the values dock must be under the panel first, so that the second split
  // divides only its area and not the panel's.
  window.splitDockWidget(&panelDock, valuesDock_, Qt::Vertical);
  window.splitDockWidget(valuesDock_, statisticsDock_, Qt::Horizontal);

  // The field list's current entry changes after the panel's own handler has run on it (the
  // panel's window connects first), as a click or a change of the list makes it.
  if (auto* list = qobject_cast<QListWidget*>(panelWindow_.WidgetOf("SearchAttribute")))
    connect(list, &QListWidget::currentRowChanged, this, &FieldDocks::FieldChosen);
  const ResultTableModel& table = panelWindow_.Table().Model();
  // One lambda serves both signals, so the two must keep the same signature to stand in one list.
  for (const auto signal :
       {&ResultTableModel::rowsOrSelectionChanged, &ResultTableModel::columnsChanged})
    connect(&table, signal, this, [this] {
      values_->ScheduleRefresh();
      statistics_->ScheduleRefresh();
    });
  connect(values_, &FieldValuesView::picked, this, [this] {
    if (QWidget* query = panelWindow_.WidgetOf("Query")) query->setFocus(Qt::OtherFocusReason);
  });
}

void FieldDocks::FieldChosen(int entry) {
  values_->ShowEntry(entry);
  statistics_->FollowEntry(entry);
  // In front of its tabs, unless the user closed it.
  if (entry >= 0 && valuesDock_->toggleViewAction()->isChecked()) valuesDock_->raise();
}

bool FieldDocks::ChooseField(std::string_view name) {
  auto* list = qobject_cast<QListWidget*>(panelWindow_.WidgetOf("SearchAttribute"));
  const forms::ListBox& fields = panel_.SearchAttribute;
  for (int e = 0; list && e < fields.ListCount(); ++e)
    if (fields.List(e) == name) {
      // When the row differs from the current one, this emits currentRowChanged, so FieldChosen
      // has run before the return.
      list->setCurrentRow(e);
      return true;
    }
  return false;
}

bool FieldDocks::ShowStatisticsOf(std::string_view name) {
  const forms::ListView& table = panel_.ListView1;
  // Table columns count from 1, while the entries of the field list above count from 0.
  for (int c = 1; c <= table.ColumnCount(); ++c)
    if (table.ColumnText(c) == name) {
      // The dock comes to the front as soon as the heading is found; the result is the view's
      // answer, which may still be false.
      statisticsDock_->show();
      statisticsDock_->raise();
      return statistics_->ShowColumn(c);
    }
  return false;
}

}  // namespace vx::qt
