// The docks that tell more of the panel's fields than its table does: Field Values and
// Statistics. Both follow the field chosen in the panel's field list (after the panel's own
// click handler has run) and the table's rows and selection as the panel's list view announces
// them. Choosing a field brings Field Values to the front of its tabs unless the user closed it;
// a value picked there is typed into the panel's query box, which then has the focus.
#pragma once

#include <QObject>
#include <string_view>

#include "control/vxsearch.h"

class QDockWidget;
class QMainWindow;

namespace vx::qt {

class FieldValuesView;
class PanelWindow;
class StatisticsView;

class FieldDocks : public QObject {
  Q_OBJECT

 public:
  // Creates both docks in `window`'s right dock area, under the panel's dock `panelDock`,
  // side by side.
  FieldDocks(VXSearch& panel, PanelWindow& panelWindow, QMainWindow& window,
             QDockWidget& panelDock);

  QDockWidget& ValuesDock() const { return *valuesDock_; }
  QDockWidget& StatisticsDock() const { return *statisticsDock_; }
  FieldValuesView& Values() const { return *values_; }
  StatisticsView& Statistics() const { return *statistics_; }

  // Chooses the field named `name` in the panel's field list as a click on it does; false when
  // the list has no such entry.
  bool ChooseField(std::string_view name);
  // Shows the statistics of the table's column headed `name` with the dock in front; false
  // when the dock does not offer it.
  bool ShowStatisticsOf(std::string_view name);

 private:
  // Follows entry `entry` of the panel's field list, chosen now.
  void FieldChosen(int entry);

  VXSearch& panel_;
  PanelWindow& panelWindow_;
  QDockWidget* valuesDock_;
  QDockWidget* statisticsDock_;
  FieldValuesView* values_;
  StatisticsView* statistics_;
};

}  // namespace vx::qt
