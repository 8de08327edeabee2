/*
 * Keeps a list of one field's values in step with the search panel's result table. ShowEntry picks
 * the field, Refresh brings the counts up to date through the model, recounting the cells only
 * when it must, and ShowSummary then rewrites the text and column widths from those counts. While
 * the widget is hidden, ShowEntry leaves the counting to refresh_, as ScheduleRefresh does. Picks
 * go the other way: Pick turns a value into query text and types it into the panel's query box.
 */
#include "app/qt/field_values_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTreeView>
#include <QVBoxLayout>
#include <variant>

#include "app/qt/deferred_refresh.h"
#include "app/qt/field_values_model.h"
#include "app/qt/shown_text.h"
#include "app/qt/value_piece.h"
#include "viewer/tree/attribute_text.h"

namespace vx::qt {

// counts_ is declared before model_ in the class, so it exists when the model takes its reference.
FieldValuesView::FieldValuesView(VXSearch& panel, QWidget* parent)
    : QWidget(parent),
      panel_(panel),
      model_(new FieldValuesModel(counts_, this)),
      list_(new QTreeView(this)),
      summary_(new QLabel(this)),
      note_(new QLabel(this)) {
  setObjectName(QStringLiteral("FieldValues"));
  refresh_ = new DeferredRefresh(*this, [this] { Refresh(); });
  list_->setObjectName(QStringLiteral("FieldValuesList"));
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(FieldValuesModel::kValue, QHeaderView::Stretch);
  list_->header()->setSectionsMovable(false);
  list_->installEventFilter(this);
  connect(list_, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { Pick(index.row()); });
  for (QLabel* label : {summary_, note_}) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
  }
  note_->setObjectName(QStringLiteral("FieldValuesNote"));
  note_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(summary_);
  layout->addWidget(list_, 1);
  layout->addWidget(note_);
  // Comes after setModel, since it resizes header sections that the list has only once it has its
  // model.
  ShowSummary();
}

void FieldValuesView::ShowEntry(int entry) {
  entry_ = entry;
  note_->hide();
  if (isVisible())
    Refresh();
  else
    refresh_->Request();
}

void FieldValuesView::ScheduleRefresh() {
  refresh_->Request();
}

void FieldValuesView::Refresh() {
  refresh_->Done();
  const forms::ListView& table = panel_.ListView1;
  const forms::ListBox& fields = panel_.SearchAttribute;
  // Entry 1 is column 5, after the four fixed columns. Entry 0 would give column 4, a coordinate
  // and not a field, hence the check on entry_ below.
  const int column = ColumnOfEntry(entry_);
  if (entry_ <= 0 || entry_ >= fields.ListCount() || column > table.ColumnCount()) {
    // Column 0 marks counts already cleared, so an empty list is not reset again at each refresh.
    if (counts_.Column() != 0) model_->Recount([this] { counts_.Clear(); });
  } else if (counts_.Current(table, column)) {
    // Current has just tested every condition CountSelected tests, so the result needs no check
    // here.
    counts_.CountSelected(table);
    model_->SelectedChanged();
  } else {
    // The type code affects just the order of equal counts: 9 comes before 10 as numbers but after
    // it as text.
    const std::int32_t code = fields.ItemData(entry_);
    const bool numeric = code == viewer::kIntegerCode || code == viewer::kRealCode;
    model_->Recount([&] { counts_.Count(table, column, numeric); });
  }
  ShowSummary();
}

void FieldValuesView::ShowSummary() {
  const forms::ListBox& fields = panel_.SearchAttribute;
  const QLocale locale;
  QString text;
  if (entry_ == 0) {
    text = QStringLiteral("The location (X and Y) has no values to list; the table has %1 rows.")
               .arg(locale.toString(static_cast<qlonglong>(panel_.ListView1.RowCount())));
  } else if (entry_ < 0 || entry_ >= fields.ListCount() || counts_.Column() == 0) {
    text = QStringLiteral("Choose a field in the search panel's list to see its values.");
  } else {
    const QString name = ShownText(fields.List(entry_), 80);
    const auto kept = static_cast<qlonglong>(counts_.Kept().size());
    // With 2500 distinct values 1000 are kept and the text gives both numbers; with 40 all are
    // kept and one number is enough.
    text = kept < counts_.Distinct()
               ? QStringLiteral("%1: the %2 most frequent of %3 values in %4 rows")
                     .arg(name, locale.toString(kept), locale.toString(counts_.Distinct()),
                          locale.toString(counts_.Rows()))
               : QStringLiteral("%1: %2 values in %3 rows")
                     .arg(name, locale.toString(kept), locale.toString(counts_.Rows()));
  }
  summary_->setText(text);
  // The count columns as wide as their largest number and their header.
  const QFontMetrics metrics = list_->fontMetrics();
  const int padding = 2 * list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
  // The first kept value has the most rows, and a value's selected rows are among its rows, so
  // neither column shows a larger number than this.
  const qlonglong most = counts_.Kept().empty() ? 0 : counts_.Kept().front().rows;
  for (const int c : {int(FieldValuesModel::kRows), int(FieldValuesModel::kSelected)}) {
    const QString header = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    list_->header()->resizeSection(c, std::max(metrics.horizontalAdvance(locale.toString(most)),
                                               metrics.horizontalAdvance(header)) +
                                          padding);
  }
}

void FieldValuesView::Pick(int row) {
  if (row < 0 || row >= static_cast<int>(counts_.Kept().size()) || entry_ <= 0 ||
      entry_ >= panel_.SearchAttribute.ListCount())
    return;
  const forms::ListView& table = panel_.ListView1;
  std::vector<std::string> headers;
  for (int c = 1; c <= table.ColumnCount(); ++c)
    headers.push_back(table.ColumnText(c));
  const QueryColumns columns(headers, {});
  const std::variant<std::string, Refusal> piece =
      ValueInQuery(counts_.Kept()[static_cast<std::size_t>(row)].text,
                   panel_.SearchAttribute.ItemData(entry_), columns);
  // A refusal leaves the query box untouched and picked unsent; the note stays until a pick
  // succeeds or ShowEntry is called.
  if (const auto* refused = std::get_if<Refusal>(&piece)) {
    note_->setText(QString::fromStdString(refused->why));
    note_->show();
    return;
  }
  note_->hide();
  TypeAtCaret(panel_.Query, std::get<std::string>(piece));
  emit picked();
}

bool FieldValuesView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentIndex().isValid()) {
      Pick(list_->currentIndex().row());
      // The key is consumed here, so the tree view does not act on it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vx::qt
