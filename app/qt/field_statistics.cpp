/*
 * Computes the summary figures and histogram counts of one table column, for all rows and for the
 * selected ones. Compute is the way in: it calls ReadLayer when the list, column, content revision
 * or row count differs from what is cached, then goes over the selected rows using the cached
 * numbers. Both passes feed a Summarizer and sort rows into the same bins. NaN stands for a cell
 * without a number throughout, and rows are counted from 1 outside the vectors.
 */
#include "app/qt/field_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "app/qt/row_order.h"
#include "platform/variant.h"

namespace vx::qt {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A sum kept with Neumaier's compensation, so that the sum of a million numbers keeps the
// digits a plain running sum loses.
class CompensatedSum {
 public:
  // Adding 1e16, 1 and -1e16 shows the effect: the 1 is lost from sum_ but lands in compensation_,
  // so Value gives 1 where a plain sum gives 0. An infinite total is left out of the correction,
  // as infinity minus infinity would make it NaN.
  void Add(double x) {
    const double t = sum_ + x;
    if (std::isfinite(t))
      compensation_ += std::abs(sum_) >= std::abs(x) ? (sum_ - t) + x : (x - t) + sum_;
    sum_ = t;
  }
  double Value() const { return std::isfinite(sum_) ? sum_ + compensation_ : sum_; }

 private:
  double sum_ = 0;
  double compensation_ = 0;
};

// Collects the figures of a set of rows, one row at a time, in the rows' order.
class Summarizer {
 public:
  // The buffer is borrowed and emptied here, so two Summarizers on the same one must not be in use
  // together.
  explicit Summarizer(std::vector<double>& scratch) : numbers_(scratch) { numbers_.clear(); }

  void Add(double value, std::int64_t row) {
    if (std::isnan(value)) {
      ++summary_.empty;
      return;
    }
    if (summary_.count == 0 || value < summary_.min) {
      summary_.min = value;
      summary_.minRow = row;
    }
    if (summary_.count == 0 || value > summary_.max) {
      summary_.max = value;
      summary_.maxRow = row;
    }
    ++summary_.count;
    sum_.Add(value);
    numbers_.push_back(value);
  }

  // The figures; the median's row is left for the caller to find (see MedianIsOne).
  NumberSummary Finish() {
    // Without numbers there is no middle element to take and the mean would divide by zero.
    if (summary_.count == 0) return summary_;
    summary_.sum = sum_.Value();
    summary_.mean = summary_.sum / static_cast<double>(summary_.count);
    // The lower middle: of 3, 1, 2, 10 it is index 1, the number 2. After nth_element nothing
    // behind it is smaller, so the least of the rest is the upper middle, 3, and the median is
    // 2.5. Two equal middles leave the median a number some cell holds.
    const auto middle = numbers_.begin() + static_cast<std::ptrdiff_t>((numbers_.size() - 1) / 2);
    std::nth_element(numbers_.begin(), middle, numbers_.end());
    summary_.median = *middle;
    if (numbers_.size() % 2 == 0) {
      const double upper = *std::min_element(middle + 1, numbers_.end());
      if (upper != summary_.median) {
        summary_.median = std::midpoint(summary_.median, upper);
        between_ = true;
      }
    }
    return summary_;
  }
  // Whether the median is one of the numbers, not a point between two.
  bool MedianIsOne() const { return summary_.count > 0 && !between_; }

 private:
  NumberSummary summary_;
  CompensatedSum sum_;
  std::vector<double>& numbers_;
  bool between_ = false;  // the median lies between the two middle numbers
};

}  // namespace

int BinsFor(std::int64_t count) {
  // Keeps log2 away from zero. For 1000 numbers log2 is about 9.97, which gives 10 + 1 = 11 bins.
  if (count <= 1) return 1;
  return std::min(kMostBins,
                  static_cast<int>(std::ceil(std::log2(static_cast<double>(count)))) + 1);
}

int Histogram::BinOf(double value) const {
  const int bins = static_cast<int>(rows.size());
  if (std::isnan(value) || bins == 0) return -1;
  if (bins == 1 || value <= low) return 0;
  if (value >= high) return bins - 1;
  // Halved, the difference of two finite numbers stays finite.
  const double share = (value / 2 - low / 2) / (high / 2 - low / 2);
  // With low 0, high 10 and 5 bins, the value 4 has share 0.4 and falls in bin 2. The clamp
  // catches a share that rounds up to 1, which would index past the last bin.
  return std::clamp(static_cast<int>(share * bins), 0, bins - 1);
}

double Histogram::BinLow(int bin) const {
  const int bins = static_cast<int>(rows.size());
  if (bins == 0) return low;
  return low + (high / 2 - low / 2) * (2.0 * bin / bins);
}

void FieldStatistics::Clear() {
  numbers_.clear();
  layer_ = {};
  selection_ = {};
  bins_ = {};
  list_ = nullptr;
  revision_ = 0;
  column_ = 0;
}

void FieldStatistics::ReadLayer(const forms::ListView& list, int column) {
  list_ = &list;
  revision_ = list.ContentRevision();
  column_ = column;
  const auto rows = static_cast<std::size_t>(list.RowCount());
  // A column outside the list leaves every entry NaN, so all rows count as empty and no bins are
  // made.
  numbers_.assign(rows, kNone);
  if (column >= 1 && column <= list.ColumnCount())
    for (std::size_t r = 0; r < rows; ++r)
      numbers_[r] =
          CellNumber(list.CellAt(static_cast<std::int64_t>(r) + 1, column)).value_or(kNone);

  Summarizer summarizer(scratch_);
  bool finite = false;
  double low = 0, high = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const double v = numbers_[r];
    summarizer.Add(v, static_cast<std::int64_t>(r) + 1);
    // Infinite numbers count in the summary but must not set the range, as bins of equal width
    // need finite ends.
    if (!std::isfinite(v)) continue;
    if (!finite || v < low) low = v;
    if (!finite || v > high) high = v;
    finite = true;
  }
  layer_ = summarizer.Finish();
  // Searched in numbers_, which is still in row order; finding the median has reordered scratch_.
  if (summarizer.MedianIsOne()) layer_.medianRow = RowHolding(list, layer_.median, false);

  bins_ = {};
  bins_.low = low;
  bins_.high = high;
  // A single bin serves when all finite numbers are equal, and also when there are only infinite
  // ones, as low and high then both stay 0.
  const int bins = layer_.count == 0 ? 0 : (low == high ? 1 : BinsFor(layer_.count));
  bins_.rows.assign(static_cast<std::size_t>(bins), 0);
  bins_.selected.assign(static_cast<std::size_t>(bins), 0);
  for (const double v : numbers_)
    if (const int b = bins_.BinOf(v); b >= 0) ++bins_.rows[static_cast<std::size_t>(b)];
}

std::int64_t FieldStatistics::RowHolding(const forms::ListView& list, double value,
                                         bool selected) const {
  // NaN equals nothing, so a row without a number is never returned.
  for (std::size_t r = 0; r < numbers_.size(); ++r)
    if (numbers_[r] == value && (!selected || list.Selected(static_cast<std::int64_t>(r) + 1)))
      return static_cast<std::int64_t>(r) + 1;
  return 0;
}

void FieldStatistics::Compute(const forms::ListView& list, int column) {
  // Any difference makes the cached numbers and bins stale; a change of the selection alone passes
  // this test and skips reading the cells.
  if (list_ != &list || column_ != column || revision_ != list.ContentRevision() ||
      numbers_.size() != static_cast<std::size_t>(list.RowCount()))
    ReadLayer(list, column);
  Summarizer summarizer(scratch_);
  // The bins outlive the call, so the counts of the previous selection have to be cleared first.
  std::fill(bins_.selected.begin(), bins_.selected.end(), 0);
  for (std::size_t r = 0; r < numbers_.size(); ++r) {
    if (!list.Selected(static_cast<std::int64_t>(r) + 1)) continue;
    const double v = numbers_[r];
    summarizer.Add(v, static_cast<std::int64_t>(r) + 1);
    if (const int b = bins_.BinOf(v); b >= 0) ++bins_.selected[static_cast<std::size_t>(b)];
  }
  selection_ = summarizer.Finish();
  if (summarizer.MedianIsOne()) selection_.medianRow = RowHolding(list, selection_.median, true);
}

std::string FieldStatistics::Text(const forms::ListView& list, const NumberSummary& summary,
                                  double value, std::int64_t row) const {
  if (summary.count == 0) return {};
  // Row 0 means no cell holds the value, as with a median of 2.5 between 2 and 3; the number
  // itself is then formatted.
  if (row >= 1 && row <= list.RowCount() && column_ >= 1 && column_ <= list.ColumnCount())
    return std::string(list.CellAt(row, column_));
  return FormatDouble(value);
}

}  // namespace vx::qt
