#include "app/qt/result_table_view.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "app/qt/form_style.h"

namespace vx::qt {

ResultTableView::ResultTableView(forms::ListView& list, QWidget* parent)
    : QTableView(parent), list_(list), model_(new ResultTableModel(list, this)) {
  setModel(model_);
  // The selection is the list view model's; Qt's own selection model stays empty.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Every row has the same height, so the view never measures rows.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ResultTableView::SortByHeader);
  ApplyPalette();
  connect(model_, &ResultTableModel::columnsChanged, this, &ResultTableView::ApplyColumnWidths);
  connect(model_, &QAbstractItemModel::columnsInserted, this, &ResultTableView::ApplyColumnWidths);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    anchor_ = -1;
    ApplyColumnWidths();
  });
}

void ResultTableView::SetDpi(double dpi) {
  dpi_ = dpi;
  ApplyColumnWidths();
}

void ResultTableView::ApplyColumnWidths() {
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (c >= list_.ColumnCount()) break;
    const int width = TwipsToPixels(list_.ColumnWidth(c + 1), dpi_);
    setColumnHidden(c, width <= 0);
    if (width > 0) setColumnWidth(c, width);
  }
}

void ResultTableView::ApplyPalette() {
  model_->SetHighlight(palette().color(QPalette::Active, QPalette::Highlight),
                       palette().color(QPalette::Active, QPalette::HighlightedText));
}

void ResultTableView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) ApplyPalette();
  if (event->type() == QEvent::FontChange)
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
  QTableView::changeEvent(event);
}

int ResultTableView::RowAt(const QPoint& point) const {
  return rowAt(point.y());
}

void ResultTableView::SelectOnly(int from, int to) {
  if (from > to) std::swap(from, to);
  forms::ListView::UpdateBatch batch(list_);
  const std::int64_t rows = std::min<std::int64_t>(list_.RowCount(), model_->rowCount());
  for (std::int64_t r = 1; r <= rows; ++r) {
    const int shown = model_->ViewRow(r);
    const bool inside = from >= 0 && shown >= from && shown <= to;
    if (list_.Selected(r) != inside) list_.SetSelected(r, inside);
  }
}

void ResultTableView::SelectRange(int from, int to) {
  if (from < 0 || to < 0) return;
  if (from > to) std::swap(from, to);
  forms::ListView::UpdateBatch batch(list_);
  for (int r = from; r <= to && r < model_->rowCount(); ++r)
    list_.SetSelected(model_->ListRow(r), true);
}

void ResultTableView::Toggle(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const std::int64_t r = model_->ListRow(row);
  list_.SetSelected(r, !list_.Selected(r));
}

void ResultTableView::SortByHeader(int column) {
  const RowOrder& order = model_->Order();
  if (order.Column() != column + 1)
    SortBy(column, Qt::AscendingOrder);
  else if (order.Ascending())
    SortBy(column, Qt::DescendingOrder);
  else
    ClearSort();
}

void ResultTableView::SortBy(int column, Qt::SortOrder order) {
  anchor_ = -1;
  model_->SortBy(column, order);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column, order);
}

void ResultTableView::ClearSort() {
  anchor_ = -1;
  model_->ClearSort();
  horizontalHeader()->setSortIndicatorShown(false);
}

QString ResultTableView::SelectedRowsText(std::int64_t* rows) const {
  const auto cell = [](std::string_view text) {
    const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!value.contains(QLatin1Char('\t')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('"')))
      return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
  };
  std::vector<int> columns;
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) columns.push_back(horizontalHeader()->logicalIndex(c));
  std::sort(columns.begin(), columns.end(), [this](int a, int b) {
    return horizontalHeader()->visualIndex(a) < horizontalHeader()->visualIndex(b);
  });
  QStringList lines;
  QStringList fields;
  for (const int c : columns)
    fields << cell(list_.ColumnText(c + 1));
  lines << fields.join(QLatin1Char('\t'));
  if (rows) *rows = 0;
  for (int v = 0; v < model_->rowCount(); ++v) {
    const std::int64_t r = model_->ListRow(v);
    if (r > list_.RowCount() || !list_.Selected(r)) continue;
    fields.clear();
    for (const int c : columns)
      fields << cell(c < list_.ColumnCount() ? list_.CellAt(r, c + 1) : std::string_view());
    lines << fields.join(QLatin1Char('\t'));
    if (rows) ++*rows;
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::int64_t ResultTableView::CopySelectedRows() {
  std::int64_t rows = 0;
  QGuiApplication::clipboard()->setText(SelectedRowsText(&rows));
  return rows;
}

void ResultTableView::SetCurrentRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  int column = currentIndex().isValid() ? currentIndex().column() : 0;
  while (column < model_->columnCount() - 1 && isColumnHidden(column))
    ++column;
  const QModelIndex index = model_->index(row, column);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  scrollTo(index);
}

void ResultTableView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QTableView::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const int row = RowAt(event->position().toPoint());
  const Qt::KeyboardModifiers mods = event->modifiers();
  ctrlDrag_ = false;
  if (row < 0) {
    if (!(mods & Qt::ControlModifier)) SelectOnly(-1, -1);
  } else if ((mods & Qt::ShiftModifier) && anchor_ >= 0) {
    if (mods & Qt::ControlModifier)
      SelectRange(anchor_, row);
    else
      SelectOnly(anchor_, row);
  } else if (mods & Qt::ControlModifier) {
    Toggle(row);
    anchor_ = row;
    ctrlDrag_ = true;
  } else {
    SelectOnly(row, row);
    anchor_ = row;
  }
  if (row >= 0) SetCurrentRow(row);
  pressed_ = true;
}

void ResultTableView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !(event->buttons() & Qt::LeftButton) || anchor_ < 0) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  int row = RowAt(event->position().toPoint());
  if (row < 0) row = event->position().y() < 0 ? 0 : model_->rowCount() - 1;
  if (ctrlDrag_)
    SelectRange(anchor_, row);
  else
    SelectOnly(anchor_, row);
  SetCurrentRow(row);
}

void ResultTableView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    QTableView::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  emit clickedRows();
}

void ResultTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is a second click for the selection, and shows its row's feature.
  mousePressEvent(event);
  const int row = RowAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && row >= 0) emit rowActivated(model_->ListRow(row));
}

void ResultTableView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopySelectedRows();
    return;
  }
  const int rows = model_->rowCount();
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
  int target = -1;
  switch (event->key()) {
    case Qt::Key_Up:
      target = std::max(0, current - 1);
      break;
    case Qt::Key_Down:
      target = std::min(rows - 1, current + 1);
      break;
    case Qt::Key_PageUp:
      target = std::max(0, current - page);
      break;
    case Qt::Key_PageDown:
      target = std::min(rows - 1, current + page);
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = rows - 1;
      break;
    case Qt::Key_Space:
      if (event->modifiers() & Qt::ControlModifier) {
        Toggle(current);
        return;
      }
      break;
    default:
      break;
  }
  if (target < 0 || rows == 0) {
    QTableView::keyPressEvent(event);
    return;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    if (anchor_ < 0) anchor_ = std::max(0, current);
    SelectOnly(anchor_, target);
  } else if (!(event->modifiers() & Qt::ControlModifier)) {
    SelectOnly(target, target);
    anchor_ = target;
  }
  SetCurrentRow(target);
}

}  // namespace vx::qt
