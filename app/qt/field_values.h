// The distinct values of one column of the result table, with how many rows hold each and how
// many of those are selected: the most frequent first, equal counts in the order of their
// values (in a numeric column numbers as numbers, then other texts; texts without regard to
// ASCII case, then byte by byte). Each cell is read once per count, into a hash index of the
// values; after a selection change only the rows' selected flags are read again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/list_view.h"

namespace vx::qt {

// The most values a count keeps by default.
inline constexpr std::size_t kMostValues = 1000;

// The result table's column (from 1) of the field of field list entry `entry` (from 1): the
// fields' columns follow ObjID, AnnotationID, X and Y in the list's order.
constexpr int ColumnOfEntry(int entry) {
  return entry + 4;
}

// One distinct value of a column.
struct FieldValue {
  std::string text;           // the cells' text ("" for empty cells)
  std::int64_t rows = 0;      // rows holding it
  std::int64_t selected = 0;  // of those, the selected ones

  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

class FieldValueCounts {
 public:
  // Counts the values of column `column` (from 1) over every row of `list`, keeping the `most`
  // most frequent; `numeric`: equal counts ordered as numbers.
  void Count(const forms::ListView& list, int column, bool numeric, std::size_t most = kMostValues);
  // Counts the selected rows of each value kept again. False, changing nothing, when the list's
  // rows are no longer those counted (Count must run again).
  bool CountSelected(const forms::ListView& list);
  // Whether the counts are those of column `column` of `list`'s rows as they stand.
  bool Current(const forms::ListView& list, int column) const;
  // Forgets the counts.
  void Clear();

  // The values kept, most frequent first.
  const std::vector<FieldValue>& Kept() const { return kept_; }
  // The column counted (0: none), its distinct values and its rows.
  int Column() const { return column_; }
  bool Numeric() const { return numeric_; }
  std::int64_t Distinct() const { return distinct_; }
  std::int64_t Rows() const { return static_cast<std::int64_t>(keptOfRow_.size()); }

 private:
  // keptOfRow_'s mark of a row whose value is not kept.
  static constexpr std::uint32_t kNotKept = UINT32_MAX;

  std::vector<FieldValue> kept_;
  std::vector<std::uint32_t> keptOfRow_;  // per row (from 0): its value's place in kept_
  const forms::ListView* list_ = nullptr;
  std::uint64_t revision_ = 0;  // the list's content revision counted
  int column_ = 0;
  bool numeric_ = false;
  std::int64_t distinct_ = 0;
};

}  // namespace vx::qt
