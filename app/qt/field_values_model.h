// The Field Values list as a Qt table model over the values a FieldValueCounts kept: the value
// as the table shows it (an empty one as "(empty)", in italics), the rows holding it and how
// many of those are selected.
#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "app/qt/field_values.h"

namespace vx::qt {

class FieldValuesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The columns.
  enum Column { kValue, kRows, kSelected, kColumns };

  explicit FieldValuesModel(const FieldValueCounts& counts, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Runs `count`, which changes what the counts keep, and shows every row again.
  void Recount(const std::function<void()>& count);
  // Only the selected counts changed.
  void SelectedChanged();

 private:
  const FieldValueCounts& counts_;
  int rows_ = 0;  // the rows the views have been told about
};

}  // namespace vx::qt
