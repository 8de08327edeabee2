// A histogram drawn with QPainter: one bar per bin for the rows of the layer, in the map's
// colour of features, and over it the bin's selected rows in the map's colour of the selection,
// both to the scale of the fullest bin; the bins' range under it and the fullest bin's rows
// beside its top. A bin's tooltip gives its range and counts.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "app/qt/field_statistics.h"

namespace vx::qt {

class HistogramView : public QWidget {
  Q_OBJECT

 public:
  // How a number of the bins' range is written.
  using Format = std::function<QString(double)>;

  explicit HistogramView(QWidget* parent = nullptr);

  // Shows `bins`, their range written with `format`.
  void SetBins(const Histogram& bins, Format format);
  const Histogram& Bins() const { return bins_; }
  // The bar of bin `bin` as drawn (its full height: the layer's rows).
  QRectF BarRect(int bin) const;
  // The bin drawn at `point`, -1 when none.
  int BinAt(QPoint point) const;
  QSize minimumSizeHint() const override { return {160, 90}; }
  QSize sizeHint() const override { return {320, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The area the bars are drawn in.
  QRectF Plot() const;

  Histogram bins_;
  Format format_;
  std::int64_t fullest_ = 0;  // rows of the fullest bin
};

}  // namespace vx::qt
