#include "app/qt/result_table_model.h"

#include <algorithm>
#include <climits>

#include "app/qt/shown_text.h"

namespace vx::qt {

using forms::Change;

ResultTableModel::ResultTableModel(const forms::ListView& list, QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      rows_(ListRows()),
      columns_(ListColumns()),
      highlight_(Qt::darkBlue),
      highlightText_(Qt::white) {}

int ResultTableModel::ListRows() const {
  return static_cast<int>(std::min<std::int64_t>(list_.RowCount(), INT_MAX));
}

int ResultTableModel::ListColumns() const {
  return list_.ColumnCount();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  std::int64_t row = ListRow(index.row());
  // While a removal is announced the list has already dropped the rows: the views still count
  // them, so the rows after them are read from where they have moved to.
  if (removing_ > 0 && index.row() >= removedFirst_) {
    if (index.row() < removedFirst_ + removing_) return {};
    row -= removing_;
  }
  const int column = index.column() + 1;
  // The list view can run ahead of what the views were told while a batch of changes is
  // collected; a cell it no longer has is shown empty.
  if (row > list_.RowCount() || column > list_.ColumnCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ShownText(list_.CellAt(row, column));
    case Qt::TextAlignmentRole:
      return IsNumeric(index.column()) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                       : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
      const std::string_view text = list_.CellAt(row, column);
      if (text.empty()) return {};
      return TooltipText(text);
    }
    case Qt::BackgroundRole:
      if (list_.Selected(row)) return highlight_;
      return {};
    case Qt::ForegroundRole:
      if (list_.Selected(row)) return highlightText_;
      return {};
    default:
      return {};
  }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= list_.ColumnCount()) return {};
  if (role == Qt::TextAlignmentRole)
    return IsNumeric(section) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  return ShownText(list_.ColumnText(section + 1));
}

void ResultTableModel::SetNumericColumns(std::vector<bool> numeric) {
  if (numeric == numeric_) return;
  numeric_ = std::move(numeric);
  if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
  if (rows_ > 0 && columns_ > 0)
    emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::TextAlignmentRole});
}

void ResultTableModel::SortBy(int column, Qt::SortOrder order) {
  beginResetModel();
  columns_ = ListColumns();
  order_.Sort(list_, ListRows(), column + 1, IsNumeric(column), order == Qt::AscendingOrder);
  rows_ = ShownRows(ListRows());
  endResetModel();
  emit rowsOrSelectionChanged();
}

void ResultTableModel::ClearSort() {
  if (!order_.Sorted()) return;
  beginResetModel();
  order_.Clear();
  rows_ = ShownRows(ListRows());
  columns_ = ListColumns();
  endResetModel();
  emit rowsOrSelectionChanged();
}

void ResultTableModel::Resort() {
  beginResetModel();
  columns_ = ListColumns();
  if (order_.Column() > columns_)
    order_.Clear();
  else
    order_.Sort(list_, ListRows(), order_.Column(), order_.Numeric(), order_.Ascending());
  rows_ = ShownRows(ListRows());
  endResetModel();
  emit columnsChanged();
  emit rowsOrSelectionChanged();
}

void ResultTableModel::SetHighlight(QColor background, QColor text) {
  highlight_ = background;
  highlightText_ = text;
  if (rows_ > 0 && columns_ > 0)
    emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1),
                     {Qt::BackgroundRole, Qt::ForegroundRole});
}

void ResultTableModel::Resync() {
  if (ListRows() == rows_ && ListColumns() == columns_) {
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
  } else {
    beginResetModel();
    rows_ = ListRows();
    columns_ = ListColumns();
    endResetModel();
  }
  emit columnsChanged();
  emit rowsOrSelectionChanged();
}

int ResultTableModel::ShownRows(int listRows) {
  if (!selectedOnly_) return listRows;
  filter_.Keep(list_, listRows, order_);
  filteredRevision_ = list_.ContentRevision();
  return filter_.Count();
}

void ResultTableModel::SetSelectedOnly(bool on) {
  if (on == selectedOnly_) return;
  selectedOnly_ = on;
  Refilter(false);
}

void ResultTableModel::Refilter(bool resort) {
  if (resort && order_.Sorted()) return Resort();
  beginResetModel();
  columns_ = ListColumns();
  rows_ = ShownRows(ListRows());
  endResetModel();
  emit columnsChanged();
  emit rowsOrSelectionChanged();
}

void ResultTableModel::Apply(const Change& change) {
  if (selectedOnly_ && change.kind != Change::Kind::Property) {
    // The rows shown are the selected ones: a change of the selection changes which, except
    // while they are held, when only their highlight follows. (A batch of selection changes
    // comes as a reset: the list's content revision tells.)
    const bool selectionOnly = list_.ContentRevision() == filteredRevision_;
    if (selectionOnly && held_) {
      if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
      emit rowsOrSelectionChanged();
      return;
    }
    return Refilter(!selectionOnly);
  }
  if (order_.Sorted() && change.kind != Change::Kind::Property) {
    // Sorted, the rows a change touches are anywhere in the view.
    if (change.kind == Change::Kind::RowsChanged || change.kind == Change::Kind::SelectionChanged) {
      if (rows_ != ListRows()) return Resort();
      if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
      emit rowsOrSelectionChanged();
      return;
    }
    return Resort();
  }
  const int first = static_cast<int>(std::clamp<std::int64_t>(change.first, 0, INT_MAX));
  const int count = static_cast<int>(std::clamp<std::int64_t>(change.count, 0, INT_MAX));
  switch (change.kind) {
    case Change::Kind::Property:
      return;
    case Change::Kind::RowsInserted:
      if (count == 0) return;
      if (first != rows_ || rows_ + count != ListRows()) return Resync();
      beginInsertRows({}, first, first + count - 1);
      rows_ += count;
      endInsertRows();
      emit rowsOrSelectionChanged();
      return;
    case Change::Kind::RowsRemoved:
      if (count == 0) return;
      if (first + count > rows_ || rows_ - count != ListRows()) return Resync();
      removedFirst_ = first;
      removing_ = count;
      beginRemoveRows({}, first, first + count - 1);
      rows_ -= count;
      removing_ = 0;
      endRemoveRows();
      emit rowsOrSelectionChanged();
      return;
    case Change::Kind::RowsChanged:
    case Change::Kind::SelectionChanged: {
      if (count == 0 || columns_ == 0) return;
      if (rows_ != ListRows()) return Resync();
      const int last = std::min(rows_ - 1, first + count - 1);
      if (first <= last) emit dataChanged(index(first, 0), index(last, columns_ - 1));
      emit rowsOrSelectionChanged();
      return;
    }
    case Change::Kind::ColumnsChanged: {
      const int now = ListColumns();
      if (count > 0 && now == columns_ + count && first == columns_) {
        beginInsertColumns({}, first, first + count - 1);
        columns_ = now;
        endInsertColumns();
      } else if (count > 0 && now == columns_ - count && first + count <= columns_) {
        beginRemoveColumns({}, first, first + count - 1);
        columns_ = now;
        endRemoveColumns();
      } else {
        return Resync();
      }
      emit columnsChanged();
      return;
    }
    case Change::Kind::Reset:
      return Resync();
  }
}

}  // namespace vx::qt
