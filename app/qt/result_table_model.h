// The result table as a Qt table model: it reads the panel's list view model directly (cell
// text converted when a view asks for it, nothing copied or cached per row or cell) and shows
// the selection that the list view model keeps, so a view needs no selection of its own. Its
// rows can be shown sorted by a column (RowOrder maps them), and only the selected ones
// (RowFilter); the list keeps its own order, the one the panel's actions walk, and all its rows.
// Number columns are aligned right; a cell's tooltip is its text.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <vector>

#include "app/qt/row_filter.h"
#include "app/qt/row_order.h"
#include "platform/forms/list_view.h"

namespace vx::qt {

class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultTableModel(const forms::ListView& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // Display: the cell's text; background and foreground: the highlight colours on selected rows.
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Follows one change the list view announced (property changes are not the model's).
  void Apply(const forms::Change& change);
  // The colours selected rows are drawn in.
  void SetHighlight(QColor background, QColor text);
  // The list view shown.
  const forms::ListView& List() const { return list_; }
  // Which columns (from 0) hold numbers: aligned right, sorted as numbers.
  void SetNumericColumns(std::vector<bool> numeric);
  bool IsNumeric(int column) const {
    return column >= 0 && static_cast<std::size_t>(column) < numeric_.size() && numeric_[column];
  }
  // Shows the rows sorted by `column` (from 0); Clear() goes back to the list's order. A change
  // of the rows sorts them again.
  void SortBy(int column, Qt::SortOrder order);
  void ClearSort();
  const RowOrder& Order() const { return order_; }
  // Shows only the selected rows, in the order shown, or every row again. The rows shown
  // follow the selection, except while it is changed by the table's own clicks and keys
  // (HoldFilter): those change which of the rows shown are selected, not which are shown.
  void SetSelectedOnly(bool on);
  bool SelectedOnly() const { return selectedOnly_; }
  void HoldFilter(bool held) { held_ = held; }
  // The list row (from 1) at view row `row`, and the view row of list row `listRow` (-1 when
  // it is not shown).
  std::int64_t ListRow(int row) const {
    return selectedOnly_ ? filter_.ListRow(row) : order_.ListRow(row);
  }
  int ViewRow(std::int64_t listRow) const {
    return selectedOnly_ ? filter_.ViewRow(listRow) : order_.ViewRow(listRow);
  }

 signals:
  // Rows were added, removed or rewritten, or their selection changed.
  void rowsOrSelectionChanged();
  // The columns were rebuilt (headers or widths may differ).
  void columnsChanged();

 private:
  // The list view's current counts, as Qt counts them.
  int ListRows() const;
  int ListColumns() const;
  // Tells the views everything may have changed: a reset when the shape changed, otherwise a
  // change of every cell, which keeps their scroll position and current cell.
  void Resync();
  // Sorts the rows again after they changed, and tells the views.
  void Resort();
  // The rows shown of the list's first `listRows`: all of them, or the selected ones.
  int ShownRows(int listRows);
  // Shows the selected rows again (sorted again first when `resort`), and tells the views.
  void Refilter(bool resort);

  const forms::ListView& list_;
  int rows_ = 0;          // the row count the views have been told about
  int columns_ = 0;       // the column count the views have been told about
  int removedFirst_ = 0;  // first row of the removal being announced
  int removing_ = 0;      // rows of the removal being announced (0: none)
  QColor highlight_;
  QColor highlightText_;
  RowOrder order_;
  RowFilter filter_;
  bool selectedOnly_ = false;           // only the selected rows are shown
  bool held_ = false;                   // the rows shown stay as they are
  std::uint64_t filteredRevision_ = 0;  // the list's content revision the filter has seen
  std::vector<bool> numeric_;
};

// Holds the rows `model` shows while alive (see ResultTableModel::HoldFilter).
class FilterHold {
 public:
  explicit FilterHold(ResultTableModel& model) : model_(model) { model_.HoldFilter(true); }
  ~FilterHold() { model_.HoldFilter(false); }
  FilterHold(const FilterHold&) = delete;
  FilterHold& operator=(const FilterHold&) = delete;

 private:
  ResultTableModel& model_;
};

}  // namespace vx::qt
