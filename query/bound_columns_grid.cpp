// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#include "query/bound_columns_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/parallel_runs.h"

namespace vx {

namespace {

// About this many rows per cell.
constexpr double kRowsPerCell = 16;
// At most this many cells across and down.
constexpr std::size_t kMaxCells = 2048;
// The fewest rows a thread takes a stretch of.
constexpr std::size_t kMinStretchRows = 4096;

// Cells per unit for `cells` cells over [min, max]; 0 (everything in the first cell) when the
// extent is a point or too wide for a finite scale.
double ScaleOf(double min, double max, std::size_t cells) {
  const double extent = max - min;
  if (!(extent > 0) || !std::isfinite(extent)) return 0;
  const double scale = static_cast<double>(cells) / extent;
  return std::isfinite(scale) ? scale : 0;
}

}  // namespace

PointGrid::PointGrid(std::span<const double> x, std::span<const double> y,
                     std::span<const std::uint8_t> placed, unsigned threads)
    : PointGrid(
          std::min({x.size(), y.size(), placed.size()}),
          [&](std::size_t begin, std::size_t end, double* xs, double* ys, std::uint8_t* in) {
            std::copy(x.begin() + begin, x.begin() + end, xs);
            std::copy(y.begin() + begin, y.begin() + end, ys);
            std::copy(placed.begin() + begin, placed.begin() + end, in);
          },
          threads) {}

namespace {

// Calls row(r, placed, x, y) for every row r of [begin, end), read from `source` a block at a
// time (x and y only meaningful where placed).
template <typename Row>
void ForEachRow(const PointGrid::Source& source, std::size_t begin, std::size_t end, Row row) {
  double xs[PointGrid::kBlockRows] = {}, ys[PointGrid::kBlockRows] = {};
  std::uint8_t placed[PointGrid::kBlockRows];
  for (std::size_t from = begin; from < end; from += PointGrid::kBlockRows) {
    const std::size_t to = std::min(end, from + PointGrid::kBlockRows);
    source(from, to, xs, ys, placed);
    for (std::size_t i = 0; i < to - from; ++i)
      row(from + i, placed[i] != 0, xs[i], ys[i]);
  }
}

}  // namespace

PointGrid::PointGrid(std::size_t rows, const Source& source, unsigned threads) {
  // The rows are cut into one stretch per thread. Each stretch finds its extent and its rows
  // off the grid, then counts its rows per cell; a cell's rows are placed stretch after
  // stretch, so each cell lists its rows ascending, as one pass over all rows would.
  const std::size_t stretch =
      std::max(kMinStretchRows, (rows + std::max(threads, 1u) - 1) / std::max(threads, 1u));
  const std::size_t stretches = RunCount(rows, stretch);
  struct Stretch {
    std::size_t onGrid = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::vector<std::uint32_t> offGrid;
    std::vector<std::uint32_t> next;  // per cell: its count, then where its next row goes
  };
  std::vector<Stretch> parts(stretches);
  RunInParallel(
      stretches,
      [&](std::size_t s) {
        Stretch& part = parts[s];
        const RowRun run = RunOf(s, rows, stretch);
        ForEachRow(source, run.begin, run.end, [&](std::size_t r, bool on, double x, double y) {
          if (!on) {
            part.offGrid.push_back(static_cast<std::uint32_t>(r));
            return;
          }
          if (part.onGrid++ == 0) {
            part.minX = part.maxX = x;
            part.minY = part.maxY = y;
            return;
          }
          part.minX = std::min(part.minX, x);
          part.maxX = std::max(part.maxX, x);
          part.minY = std::min(part.minY, y);
          part.maxY = std::max(part.maxY, y);
        });
      },
      threads);
  std::size_t onGrid = 0;
  double maxX = 0, maxY = 0;
  for (const Stretch& part : parts) {
    offGrid_.insert(offGrid_.end(), part.offGrid.begin(), part.offGrid.end());
    if (part.onGrid == 0) continue;
    if (onGrid == 0) {
      minX_ = part.minX;
      maxX = part.maxX;
      minY_ = part.minY;
      maxY = part.maxY;
    } else {
      minX_ = std::min(minX_, part.minX);
      maxX = std::max(maxX, part.maxX);
      minY_ = std::min(minY_, part.minY);
      maxY = std::max(maxY, part.maxY);
    }
    onGrid += part.onGrid;
  }
  const auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(onGrid) / kRowsPerCell));
  nx_ = maxX > minX_ ? std::clamp<std::size_t>(side, 1, kMaxCells) : 1;
  ny_ = maxY > minY_ ? std::clamp<std::size_t>(side, 1, kMaxCells) : 1;
  scaleX_ = ScaleOf(minX_, maxX, nx_);
  scaleY_ = ScaleOf(minY_, maxY, ny_);

  // Counted, then placed.
  const std::size_t cells = nx_ * ny_;
  RunInParallel(
      stretches,
      [&](std::size_t s) {
        std::vector<std::uint32_t>& count = parts[s].next;
        count.assign(cells, 0);
        const RowRun run = RunOf(s, rows, stretch);
        ForEachRow(source, run.begin, run.end, [&](std::size_t, bool on, double x, double y) {
          if (on) ++count[CellY(y) * nx_ + CellX(x)];
        });
      },
      threads);
  offsets_.assign(cells + 1, 0);
  std::uint32_t at = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    offsets_[c] = at;
    for (Stretch& part : parts) {
      const std::uint32_t n = part.next[c];
      part.next[c] = at;
      at += n;
    }
  }
  offsets_[cells] = at;
  rows_.resize(onGrid);
  RunInParallel(
      stretches,
      [&](std::size_t s) {
        std::vector<std::uint32_t>& next = parts[s].next;
        const RowRun run = RunOf(s, rows, stretch);
        ForEachRow(source, run.begin, run.end, [&](std::size_t r, bool on, double x, double y) {
          if (on) rows_[next[CellY(y) * nx_ + CellX(x)]++] = static_cast<std::uint32_t>(r);
        });
      },
      threads);
}

std::size_t PointGrid::CountIn(Range x, Range y) const {
  std::size_t count = 0;
  ForEachSpan(x, y, [&](std::uint32_t begin, std::uint32_t end) { count += end - begin; });
  return count;
}

}  // namespace vx
