/*
 * Draws two button pictures from points given as fractions of the target box, so they scale with
 * it. At turns each fraction pair into a pixel, and GDI objects are selected into the DC just for
 * the drawing.
 */
#include "platform/win/button_pictures.h"

#include <cmath>
#include <iterator>

#include "platform/win/gdi_object.h"

namespace vx::win {

namespace {

// A point at fractions (fx, fy) of `box`.
POINT At(const RECT& box, double fx, double fy) {
  // RECT's right and bottom lie just outside the box, hence the minus one: with left 10 and right
  // 26, fx 1.0 gives 10 + 15 = 25, the last column inside.
  const double w = box.right - box.left, h = box.bottom - box.top;
  return {box.left + static_cast<LONG>(std::lround(fx * (w - 1))),
          box.top + static_cast<LONG>(std::lround(fy * (h - 1)))};
}

}  // namespace

void DrawAddPicture(HDC dc, const RECT& box) {
  // An arrow from left to right: "append to the query".
  const POINT arrow[] = {At(box, 0.05, 0.35), At(box, 0.62, 0.35), At(box, 0.62, 0.0),
                         At(box, 1.0, 0.5),   At(box, 0.62, 1.0),  At(box, 0.62, 0.65),
                         At(box, 0.05, 0.65)};
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 90, 0)));
  GdiObject<HBRUSH> fill(CreateSolidBrush(RGB(40, 170, 60)));
  // Declared after the pen and brush, so destroyed before them: GDI objects must not be deleted
  // while selected.
  SelectedObject usePen(dc, pen.get());
  SelectedObject useBrush(dc, fill.get());
  Polygon(dc, arrow, static_cast<int>(std::size(arrow)));
}

void DrawPickPicture(HDC dc, const RECT& box) {
  // The area being picked, dashed, with the pointer at its far corner.
  {
    // The inner scope ends the dashed pen's selection before the pointer is drawn.
    GdiObject<HPEN> dashed(CreatePen(PS_DOT, 1, RGB(0, 60, 160)));
    GdiObject<HBRUSH> fill(CreateSolidBrush(RGB(190, 210, 245)));
    SelectedObject usePen(dc, dashed.get());
    SelectedObject useBrush(dc, fill.get());
    const POINT a = At(box, 0.05, 0.05), b = At(box, 0.68, 0.7);
    Rectangle(dc, a.x, a.y, b.x, b.y);
  }
  const POINT pointer[] = {At(box, 0.55, 0.45), At(box, 0.55, 1.0),  At(box, 0.68, 0.8),
                           At(box, 0.8, 1.0),   At(box, 0.86, 0.92), At(box, 0.75, 0.72),
                           At(box, 0.9, 0.66)};
  GdiObject<HPEN> outline(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  SelectedObject usePen(dc, outline.get());
  SelectedObject useBrush(dc, GetStockObject(WHITE_BRUSH));
  Polygon(dc, pointer, static_cast<int>(std::size(pointer)));
}

}  // namespace vx::win
