// Rows placed by two coordinates into a grid of cells over their extent, to find the rows that
// may lie inside a rectangle without looking at the others. A row's cell follows from its
// coordinates by a formula that never decreases as either grows, whatever the rounding, so a
// row whose X lies between lo and hi has its cell column between the columns of lo and of hi:
// no row inside a rectangle is ever missed, and a caller tests the rows handed out exactly.
//
// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vx {

class PointGrid {
 public:
  // A closed range of coordinates; empty when lo > hi. Infinities are allowed.
  struct Range {
    double lo;
    double hi;
  };

  // The grid of the rows r (0-based) with placed[r] set, at (x[r], y[r]), finite values; the
  // others are the rows off the grid. Built on up to `threads` threads; the grid is the same
  // however many.
  PointGrid(std::span<const double> x, std::span<const double> y,
            std::span<const std::uint8_t> placed, unsigned threads = 8);
  // Fills x, y and placed (as above) for the rows [begin, end), at most kBlockRows of them.
  using Source = std::function<void(std::size_t begin, std::size_t end, double* x, double* y,
                                    std::uint8_t* placed)>;
  static constexpr std::size_t kBlockRows = 1024;
  // The same for `rows` rows read from `source` a block at a time (from several threads at
  // once), for coordinates kept in some other form.
  PointGrid(std::size_t rows, const Source& source, unsigned threads = 8);

  // How many rows RowsIn hands out for the rectangle x by y, the rows off the grid left out.
  std::size_t CountIn(Range x, Range y) const;
  // Calls visit(rows) with spans of rows that together hold every row on the grid inside the
  // rectangle x by y, and some outside it; no row twice.
  template <typename Visit>
  void RowsIn(Range x, Range y, Visit visit) const {
    ForEachSpan(x, y, [&](std::uint32_t begin, std::uint32_t end) {
      if (begin < end) visit(std::span<const std::uint32_t>(rows_.data() + begin, end - begin));
    });
  }
  // The rows that are not on the grid (no number for X or for Y), ascending.
  const std::vector<std::uint32_t>& OffGrid() const { return offGrid_; }
  // Whether two grids place every row alike.
  bool operator==(const PointGrid&) const = default;

 private:
  // The cell column (row) of coordinate v.
  std::size_t CellX(double v) const { return Cell(v, minX_, scaleX_, nx_); }
  std::size_t CellY(double v) const { return Cell(v, minY_, scaleY_, ny_); }
  static std::size_t Cell(double v, double min, double scale, std::size_t cells) {
    if (!(v > min)) return 0;
    const double t = (v - min) * scale;
    return t < static_cast<double>(cells) ? static_cast<std::size_t>(t) : cells - 1;
  }
  // Calls span(begin, end) with the ranges of rows_ of the cells the rectangle touches.
  template <typename Span>
  void ForEachSpan(Range x, Range y, Span span) const {
    if (rows_.empty() || !(x.lo <= x.hi) || !(y.lo <= y.hi)) return;
    const std::size_t x0 = CellX(x.lo), x1 = CellX(x.hi), y0 = CellY(y.lo), y1 = CellY(y.hi);
    for (std::size_t cy = y0; cy <= y1; ++cy)
      span(offsets_[cy * nx_ + x0], offsets_[cy * nx_ + x1 + 1]);
  }

  double minX_ = 0, minY_ = 0;
  double scaleX_ = 0, scaleY_ = 0;      // cells per unit
  std::size_t nx_ = 1, ny_ = 1;         // cells across and down
  std::vector<std::uint32_t> offsets_;  // per cell (row by row), where its rows start in rows_
  std::vector<std::uint32_t> rows_;     // the rows on the grid, cell by cell, each ascending
  std::vector<std::uint32_t> offGrid_;
};

}  // namespace vx
