/*
 * Draws row counts as bars with the selected rows painted over them, and tells the range and
 * counts of the bin under the mouse in a tooltip. SetBins stores the bins and their largest count,
 * fullest_, which sets the vertical scale. Plot derives the drawing area from the widget's size,
 * its font and that count; BarRect and BinAt both start from it, so bars and mouse positions
 * agree.
 */
#include "app/qt/histogram_view.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "app/qt/map_scene.h"

namespace vx::qt {

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Histogram"));
  setMinimumSize(minimumSizeHint());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// format is called later, from painting and tooltips, so what it captures must stay valid until it
// is replaced; an empty one leaves out the range labels and tooltips. bins.selected needs an entry
// for each one in rows, since both are read by the same index.
void HistogramView::SetBins(const Histogram& bins, Format format) {
  bins_ = bins;
  format_ = std::move(format);
  fullest_ = bins_.rows.empty() ? 0 : *std::max_element(bins_.rows.begin(), bins_.rows.end());
  update();
}

// Half a text line stays free above for the top label, which is centred on the plot's upper edge,
// and one line plus 6 pixels below for the range labels. The minimum of 1 keeps BinAt from
// dividing by zero in a tiny widget.
QRectF HistogramView::Plot() const {
  const QFontMetrics metrics = fontMetrics();
  const double left = metrics.horizontalAdvance(QLocale().toString(qlonglong(fullest_))) + 8;
  return QRectF(left, metrics.height() / 2.0 + 2, std::max(1.0, width() - left - 6),
                std::max(1.0, height() - 1.5 * metrics.height() - 8));
}

// In a plot 200 wide with 10 bins, bin 3 starts 60 from the left and is 20 wide; holding 5 rows
// where the fullest holds 20, it takes a quarter of the height.
QRectF HistogramView::BarRect(int bin) const {
  const int bins = static_cast<int>(bins_.rows.size());
  if (bin < 0 || bin >= bins || fullest_ == 0) return {};
  const QRectF plot = Plot();
  const double width = plot.width() / bins;
  const double height = plot.height() *
                        static_cast<double>(bins_.rows[static_cast<std::size_t>(bin)]) /
                        static_cast<double>(fullest_);
  return QRectF(plot.left() + bin * width, plot.bottom() - height, width, height);
}

int HistogramView::BinAt(QPoint point) const {
  const QRectF plot = Plot();
  const int bins = static_cast<int>(bins_.rows.size());
  if (bins == 0 || !plot.contains(point)) return -1;
  // A point on the plot's right edge counts as inside and comes out as bins, one past the end; the
  // clamp brings it back to the last bin.
  return std::clamp(static_cast<int>((point.x() - plot.left()) / plot.width() * bins), 0, bins - 1);
}

void HistogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const QRectF plot = Plot();
  const QColor text = palette().color(QPalette::Text);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  const int bins = static_cast<int>(bins_.rows.size());
  if (bins == 0 || fullest_ == 0) {
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No numbers"));
    return;
  }
  for (int b = 0; b < bins; ++b) {
    QRectF bar = BarRect(b);
    // A gap between the bars where they are wide enough for one.
    if (bar.width() > 4) bar.adjust(0.5, 0, -0.5, 0);
    painter.fillRect(bar, QColor(MapScene::kFeature));
    const auto selected = static_cast<double>(bins_.selected[static_cast<std::size_t>(b)]);
    if (selected > 0) {
      const double height = plot.height() * selected / static_cast<double>(fullest_);
      // A selected row is seen however small its share.
      painter.fillRect(QRectF(bar.left(), plot.bottom() - std::max(1.0, height), bar.width(),
                              std::max(1.0, height)),
                       QColor(MapScene::kSelected));
    }
  }
  painter.setPen(text);
  const QFontMetrics metrics = fontMetrics();
  painter.drawText(
      QRectF(0, plot.top() - metrics.height() / 2.0, plot.left() - 4, metrics.height()),
      Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(qlonglong(fullest_)));
  painter.drawText(
      QRectF(0, plot.bottom() - metrics.height() / 2.0, plot.left() - 4, metrics.height()),
      Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
  if (format_) {
    const QRectF under(plot.left(), plot.bottom() + 2, plot.width(), metrics.height());
    painter.drawText(under, Qt::AlignLeft | Qt::AlignTop, format_(bins_.low));
    painter.drawText(under, Qt::AlignRight | Qt::AlignTop, format_(bins_.high));
  }
}

bool HistogramView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  // Found by column and not by bar, so empty bins and the space above short bars answer too.
  const int bin = BinAt(help->pos());
  if (bin < 0 || !format_) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  const int bins = static_cast<int>(bins_.rows.size());
  const QLocale locale;
  // A bin's upper bound is where the next one begins, so it is marked as not included; the last
  // bin ends at high and has no such mark.
  const QString range =
      bins == 1 ? format_(bins_.low)
                : QStringLiteral("%1 to %2%3")
                      .arg(format_(bins_.BinLow(bin)),
                           format_(bin + 1 == bins ? bins_.high : bins_.BinLow(bin + 1)),
                           bin + 1 == bins ? QString() : QStringLiteral(" (not included)"));
  QToolTip::showText(
      help->globalPos(),
      QStringLiteral("%1\n%2 rows, %3 selected")
          .arg(range, locale.toString(qlonglong(bins_.rows[static_cast<std::size_t>(bin)])),
               locale.toString(qlonglong(bins_.selected[static_cast<std::size_t>(bin)]))),
      this);
  return true;
}

}  // namespace vx::qt
