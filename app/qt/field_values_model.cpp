/*
 * Serves the kept values of a FieldValueCounts to Qt views straight from the counts object, which
 * the model holds by reference and does not copy. A change to the set of values therefore goes
 * through Recount, which wraps it in a model reset. When just the selected numbers moved,
 * SelectedChanged announces that one column, and the views keep their current row.
 */
#include "app/qt/field_values_model.h"

#include <QFont>
#include <QLocale>

#include "app/qt/shown_text.h"

namespace vx::qt {

FieldValuesModel::FieldValuesModel(const FieldValueCounts& counts, QObject* parent)
    : QAbstractTableModel(parent), counts_(counts) {}

int FieldValuesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int FieldValuesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant FieldValuesModel::data(const QModelIndex& index, int role) const {
  // Checked against the counts and not against rows_, since the counts are what is indexed next.
  if (!index.isValid() || index.row() >= static_cast<int>(counts_.Kept().size())) return {};
  const FieldValue& value = counts_.Kept()[static_cast<std::size_t>(index.row())];
  const bool empty = value.text.empty();
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == kValue)
        return empty ? QStringLiteral("(empty)") : ShownText(value.text);
      return QLocale().toString(
          static_cast<qlonglong>(index.column() == kRows ? value.rows : value.selected));
    case Qt::ToolTipRole:
      if (index.column() != kValue || empty) return {};
      return TooltipText(value.text);
    case Qt::FontRole:
      if (index.column() == kValue && empty) {
        QFont font;
        font.setItalic(true);
        return font;
      }
      return {};
    case Qt::TextAlignmentRole:
      return index.column() == kValue ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                      : int(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant FieldValuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kValue:
      return QStringLiteral("Value");
    case kRows:
      return QStringLiteral("Rows");
    case kSelected:
      return QStringLiteral("Selected");
    default:
      return {};
  }
}

void FieldValuesModel::Recount(const std::function<void()>& count) {
  beginResetModel();
  count();
  // Set before the reset ends, because views ask for rowCount again once endResetModel signals
  // them.
  rows_ = static_cast<int>(counts_.Kept().size());
  endResetModel();
}

void FieldValuesModel::SelectedChanged() {
  // An empty model has no valid pair of indexes to announce; with 3 rows the range is rows 0 to 2.
  if (rows_ > 0) emit dataChanged(index(0, kSelected), index(rows_ - 1, kSelected));
}

}  // namespace vx::qt
