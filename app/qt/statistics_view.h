// Statistics: count, least, greatest, mean, median and sum of a numeric field's numbers over the
// selected rows and over the layer, read from the panel's result table, with the rows whose
// cell holds no number counted apart ("Empty"), and a histogram of both. The field is the one
// last chosen in the search panel's field list that holds numbers (X for the location), or the
// one chosen in the view's own list of X, Y and the numeric fields; until then the first
// numeric field. Numbers are written as the table shows them: a figure that is a cell's number
// as that cell's text, others with the panel's conversion (FormatDouble). The histogram goes
// under the figures or beside them, where the view has room for it.
#pragma once

#include <QWidget>
#include <array>

#include "app/qt/field_statistics.h"
#include "control/vxsearch.h"

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;

namespace vx::qt {

class DeferredRefresh;
class HistogramView;

class StatisticsView : public QWidget {
  Q_OBJECT

 public:
  // The figures, in the order the view lists them.
  enum Figure { kCount, kEmpty, kMin, kMax, kMean, kMedian, kSum, kFigures };
  // The figures' names as the view shows them.
  static const std::array<const char*, kFigures> kFigureNames;

  explicit StatisticsView(VXSearch& panel, QWidget* parent = nullptr);

  // Follows a choice of entry `entry` in the panel's field list: a numeric field, or the
  // location (its X), is shown; other entries change nothing.
  void FollowEntry(int entry);
  // Shows column `column` (from 1) of the table, when the view's list offers it; false if not.
  bool ShowColumn(int column);
  // The column shown (0: none).
  int Column() const;
  // Computes again as the table's rows and selection stand.
  void Refresh();
  // Refreshes once the events pending are handled, or when next shown while hidden.
  void ScheduleRefresh();

  // The text shown for `figure` over the selected rows or over the layer.
  QString FigureText(Figure figure, bool selection) const;
  // The figures cut for want of room.
  int CutFigures() const;
  QComboBox& Field() const { return *field_; }
  HistogramView& Histogram() const { return *histogram_; }
  const FieldStatistics& Statistics() const { return statistics_; }
  // The figures' room: the view needs no more, the histogram taking what is left.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Lists X, Y and the table's numeric fields in the field chooser, keeping the choice.
  void ListFields();
  // Writes the figures and hands the bins to the histogram.
  void ShowFigures();

  VXSearch& panel_;
  FieldStatistics statistics_;
  QBoxLayout* layout_;
  QGridLayout* figuresLayout_ = nullptr;  // the field chooser and the figures
  QComboBox* field_;
  std::array<std::array<QLabel*, 2>, kFigures> figures_{};  // [figure][selection, layer]
  HistogramView* histogram_;
  int wanted_ = 0;                      // the column last chosen (0: the first numeric field)
  DeferredRefresh* refresh_ = nullptr;  // refreshes once the events pending are handled
};

}  // namespace vx::qt
