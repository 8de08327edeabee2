#include "app/qt/button_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace vx::qt {

namespace {

// A transparent pixmap of `width` x `height` logical pixels at `scale`, and a painter on it in
// logical pixels.
QPixmap Blank(int width, int height, double scale) {
  QPixmap pixmap(qRound(width * scale), qRound(height * scale));
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap AddPicture(int width, int height, double scale) {
  QPixmap pixmap = Blank(width, height, scale);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  // An arrow from left to right that bends down at its head: "append to the query".
  const double w = width, h = height;
  QPainterPath arrow;
  arrow.moveTo(1, h * 0.35);
  arrow.lineTo(w * 0.62, h * 0.35);
  arrow.lineTo(w * 0.62, 0.5);
  arrow.lineTo(w - 1, h * 0.5);
  arrow.lineTo(w * 0.62, h - 0.5);
  arrow.lineTo(w * 0.62, h * 0.65);
  arrow.lineTo(1, h * 0.65);
  arrow.closeSubpath();
  p.setPen(QPen(QColor(0, 90, 0), 1));
  p.setBrush(QColor(40, 170, 60));
  p.drawPath(arrow);
  return pixmap;
}

QPixmap PickPicture(int width, int height, double scale) {
  QPixmap pixmap = Blank(width, height, scale);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  const double w = width, h = height;
  // The area being picked.
  QPen dashed(QColor(0, 60, 160), 1, Qt::DashLine);
  p.setPen(dashed);
  p.setBrush(QColor(80, 140, 230, 70));
  p.drawRect(QRectF(1.5, 1.5, w * 0.62, h * 0.62));
  // The pointer at its far corner.
  QPainterPath pointer;
  const double x = w * 0.55, y = h * 0.5;
  pointer.moveTo(x, y);
  pointer.lineTo(x, h - 0.5);
  pointer.lineTo(x + 2.5, h - 3);
  pointer.lineTo(x + 5, h - 0.5);
  pointer.lineTo(x + 6, h - 1.5);
  pointer.lineTo(x + 3.8, h - 4.2);
  pointer.lineTo(x + 7, h - 5);
  pointer.closeSubpath();
  p.setPen(QPen(Qt::black, 0.8));
  p.setBrush(Qt::white);
  p.drawPath(pointer);
  return pixmap;
}

}  // namespace vx::qt
