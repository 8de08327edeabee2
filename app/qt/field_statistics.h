// Count, least, greatest, mean, median and sum of the numbers of one column of the result table,
// over its selected rows and over all of them, and a histogram of both on the same bins. A cell
// holds a number when it reads as one whole, as the table sorts it (CellNumber); the other
// cells (empty ones) are counted apart. The column's numbers, the layer's figures and its bins
// are made once per change of the list's rows; a selection change reads only the selected
// rows' flags and numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/list_view.h"

namespace vx::qt {

// The most bins a histogram has.
inline constexpr int kMostBins = 40;

// The figures of a set of rows.
struct NumberSummary {
  std::int64_t count = 0;  // rows whose cell holds a number
  std::int64_t empty = 0;  // rows whose cell holds none
  // The least, the greatest, the sum, the mean and the median of the numbers (0 when none).
  double min = 0, max = 0, sum = 0, mean = 0, median = 0;
  // A row (from 1) whose cell holds min, max and median (0: none; for the median when it lies
  // between two numbers).
  std::int64_t minRow = 0, maxRow = 0, medianRow = 0;
};

// Bins of equal width from `low` to `high` (the layer's least and greatest finite numbers);
// the last one holds `high` as well. An infinite number counts in the bin at its end.
struct Histogram {
  double low = 0, high = 0;
  std::vector<std::int64_t> rows;      // per bin: rows whose number lies in it
  std::vector<std::int64_t> selected;  // of those, the selected ones

  // The bin of `value` (NaN: -1).
  int BinOf(double value) const;
  // The range of bin `bin`: from its low end, up to the next bin's.
  double BinLow(int bin) const;
};

// The bins a histogram of `count` numbers gets: ceil(log2(count)) + 1, at most kMostBins.
int BinsFor(std::int64_t count);

class FieldStatistics {
 public:
  // The figures of column `column` (from 1) of `list` as its rows and selection stand: the
  // column's numbers and the layer's figures read again only when the rows changed.
  void Compute(const forms::ListView& list, int column);
  // Forgets everything.
  void Clear();

  const NumberSummary& Layer() const { return layer_; }
  const NumberSummary& Selection() const { return selection_; }
  const Histogram& Bins() const { return bins_; }
  int Column() const { return column_; }
  // `value` of `summary` as the table shows numbers: the text of the cell at `row` when there
  // is one, else the panel's conversion of the number; "" for a summary of no numbers.
  std::string Text(const forms::ListView& list, const NumberSummary& summary, double value,
                   std::int64_t row) const;

 private:
  // Reads the column's numbers and the layer's figures.
  void ReadLayer(const forms::ListView& list, int column);
  // The first row (from 1) whose number is `value`, among the selected ones when `selected`;
  // 0 when none.
  std::int64_t RowHolding(const forms::ListView& list, double value, bool selected) const;

  std::vector<double> numbers_;  // per row (from 0): its number, NaN for none
  NumberSummary layer_;
  NumberSummary selection_;
  Histogram bins_;
  std::vector<double> scratch_;  // the numbers a median is taken of
  const forms::ListView* list_ = nullptr;
  std::uint64_t revision_ = 0;  // the list's content revision read
  int column_ = 0;
};

}  // namespace vx::qt
