#include "app/qt/result_table_view.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <optional>

#include "app/qt/form_style.h"

namespace vx::qt {

ResultTableView::ResultTableView(forms::ListView& list, QWidget* parent)
    : QTableView(parent),
      list_(list),
      model_(new ResultTableModel(list, this)),
      shown_(*model_),
      gestures_(list, shown_),
      selectedOnly_(new QAction(QStringLiteral("Show &Selected Rows Only"), this)) {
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
  auto* copy = new QAction(QStringLiteral("&Copy Selected Rows"), this);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  connect(copy, &QAction::triggered, this, &ResultTableView::CopySelectedRows);
  selectedOnly_->setCheckable(true);
  connect(selectedOnly_, &QAction::toggled, this, [this](bool on) {
    gestures_.Reset();
    model_->SetSelectedOnly(on);
  });
  addAction(copy);
  addAction(selectedOnly_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  ApplyPalette();
  connect(model_, &ResultTableModel::columnsChanged, this, &ResultTableView::ApplyColumnWidths);
  connect(model_, &QAbstractItemModel::columnsInserted, this, &ResultTableView::ApplyColumnWidths);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    gestures_.Reset();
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
  gestures_.Reset();
  model_->SortBy(column, order);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column, order);
}

void ResultTableView::ClearSort() {
  gestures_.Reset();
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
  const FilterHold hold(*model_);
  gestures_.Press(row, (mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0);
  if (row >= 0) SetCurrentRow(row);
  pressed_ = true;
}

void ResultTableView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !(event->buttons() & Qt::LeftButton) || !gestures_.CanDrag()) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  int row = RowAt(event->position().toPoint());
  if (row < 0) row = event->position().y() < 0 ? 0 : model_->rowCount() - 1;
  const FilterHold hold(*model_);
  gestures_.Drag(row);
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
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
  using Key = forms::RowGestures::Key;
  std::optional<Key> key;
  switch (event->key()) {
    case Qt::Key_Up:
      key = Key::Up;
      break;
    case Qt::Key_Down:
      key = Key::Down;
      break;
    case Qt::Key_PageUp:
      key = Key::PageUp;
      break;
    case Qt::Key_PageDown:
      key = Key::PageDown;
      break;
    case Qt::Key_Home:
      key = Key::Home;
      break;
    case Qt::Key_End:
      key = Key::End;
      break;
    case Qt::Key_Space:
      if (event->modifiers() & Qt::ControlModifier) {
        const FilterHold hold(*model_);
        gestures_.Toggle(current);
        return;
      }
      break;
    default:
      break;
  }
  const int target = key ? gestures_.Target(*key, current, page) : -1;
  if (target < 0) {
    QTableView::keyPressEvent(event);
    return;
  }
  const FilterHold hold(*model_);
  gestures_.MoveTo(current, target, (event->modifiers() & Qt::ShiftModifier) != 0,
                   (event->modifiers() & Qt::ControlModifier) != 0);
  SetCurrentRow(target);
}

}  // namespace vx::qt
