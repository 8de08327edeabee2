// The result table on screen: a QTableView over a ResultTableModel whose selection lives in the
// list view model. Mouse and keyboard change that selection as a report-view list does (click
// selects one row, Ctrl+click toggles, Shift+click and dragging select a range of the rows as
// shown, arrow keys move the selected row); a selection made with the mouse is followed by
// `clicked()`. A click on a column's header sorts the rows shown by it, a second the other way,
// a third goes back to the list's order. Copy (Ctrl+C) puts the selected rows on the clipboard
// as tab-separated text under the header. The context menu offers the copy and Show Selected
// Rows Only, which shows only the rows selected (the list keeps all of them): the table's own
// clicks and keys then select among the rows shown, and any other change of the selection (a
// query, the selection buttons, an action) shows the rows it selected.
#pragma once

#include <QTableView>

class QAction;

#include "app/qt/result_table_model.h"
#include "platform/forms/list_view.h"
#include "platform/forms/row_gestures.h"

namespace vx::qt {

class ResultTableView : public QTableView {
  Q_OBJECT

 public:
  ResultTableView(forms::ListView& list, QWidget* parent = nullptr);

  ResultTableModel& Model() { return *model_; }
  // The dpi the column widths (twips) are shown at.
  void SetDpi(double dpi);
  // Column widths from the list view; columns of width 0 are hidden.
  void ApplyColumnWidths();
  // The selected rows, in the order shown, as tab-separated text: the shown columns' headers on
  // the first line, then a line per row (a cell holding a tab, a line break or a double quote
  // in double quotes, its quotes doubled).
  QString SelectedRowsText(std::int64_t* rows = nullptr) const;
  // Puts SelectedRowsText() on the clipboard; returns the rows copied.
  std::int64_t CopySelectedRows();
  // Show Selected Rows Only, checked while the table shows only the rows selected.
  QAction& SelectedOnlyAction() const { return *selectedOnly_; }
  // Shows the rows sorted by `column` (from 0), with the header's sort mark; ClearSort goes
  // back to the list's order.
  void SortBy(int column, Qt::SortOrder order);
  void ClearSort();

 signals:
  // The mouse changed the selection (the list view's click).
  void clickedRows();
  // Row `row` of the list view (from 1) was double-clicked.
  void rowActivated(std::int64_t row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Cycles the sort by `column`: ascending, descending, none.
  void SortByHeader(int column);
  void changeEvent(QEvent* event) override;

 private:
  // The model's rows in the order shown, for the gestures.
  class ShownRows final : public forms::ShownOrder {
   public:
    explicit ShownRows(const ResultTableModel& model) : model_(model) {}
    int Count() const override { return model_.rowCount(); }
    std::int64_t ListRow(int shown) const override { return model_.ListRow(shown); }
    int Shown(std::int64_t listRow) const override { return model_.ViewRow(listRow); }

   private:
    const ResultTableModel& model_;
  };

  // Moves the current cell to `row` without touching the selection.
  void SetCurrentRow(int row);
  // Row under a viewport point, -1 below the last row.
  int RowAt(const QPoint& point) const;
  void ApplyPalette();

  forms::ListView& list_;
  ResultTableModel* model_;
  double dpi_ = 96;
  ShownRows shown_;
  forms::RowGestures gestures_;
  QAction* selectedOnly_;  // Show Selected Rows Only
  bool pressed_ = false;   // a left press is being dragged
};

}  // namespace vx::qt
