// Field Values: the distinct values of the field chosen in the search panel's field list, read
// from the panel's result table, with how many rows hold each and how many of those are
// selected, the most frequent first (at most kMostValues). A double click (or Enter) on a value
// types it into the panel's query box at its caret, as the query language needs it
// (value_piece.h); a value the language cannot hold is not typed, and the view says why.
#pragma once

#include <QWidget>

#include "app/qt/field_values.h"
#include "control/vxsearch.h"

class QLabel;
class QTreeView;

namespace vx::qt {

class DeferredRefresh;
class FieldValuesModel;

class FieldValuesView : public QWidget {
  Q_OBJECT

 public:
  explicit FieldValuesView(VXSearch& panel, QWidget* parent = nullptr);

  // Shows the values of the field of field list entry `entry`; the location (0) and no entry
  // (-1) have none.
  void ShowEntry(int entry);
  int Entry() const { return entry_; }
  // Counts again as the table's rows and selection stand: only the selected rows when the rows
  // are those counted.
  void Refresh();
  // Refreshes once the events pending are handled (a burst of the table's changes counts
  // once), or when next shown while hidden.
  void ScheduleRefresh();
  // Types the value of row `row` of the list into the query box, or says why it cannot.
  void Pick(int row);

  QTreeView& List() const { return *list_; }
  // What the list shows (the field, its values and rows), and the outcome of the last pick.
  QLabel& Summary() const { return *summary_; }
  QLabel& Note() const { return *note_; }
  const FieldValueCounts& Counts() const { return counts_; }

 signals:
  // A value was typed into the query box.
  void picked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Writes the summary and fits the count columns to their numbers.
  void ShowSummary();

  VXSearch& panel_;
  FieldValueCounts counts_;
  FieldValuesModel* model_;
  QTreeView* list_;
  QLabel* summary_;
  QLabel* note_;
  int entry_ = -1;
  DeferredRefresh* refresh_ = nullptr;  // refreshes once the events pending are handled
};

}  // namespace vx::qt
