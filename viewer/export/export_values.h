// The values of the features a shape export writes, decoded from their attribute texts column by
// column, and what each column's values turned out to be (which decides the field types and
// widths). A large export is decoded in runs of consecutive features on a few threads; the
// result is the same as decoding the features one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/export/shape_schema.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// One feature to write.
struct ExportFeature {
  const FeatureData* data = nullptr;  // object ID, position, geometry reference, attribute text
  std::span<const std::uint8_t> wkb;  // its geometry's bytes when kept as WKB
  const ObjectTree* tree = nullptr;   // when set, the attribute text is item `item`'s there
  ItemId item = 0;                    // (and data's own text is not read)

  // The feature's attribute text, written into `buffer` when it comes from the tree.
  std::string_view AttributeText(std::string& buffer) const {
    if (!tree) return data->attributeText;
    buffer.clear();
    tree->AppendAttributeText(item, buffer);
    return buffer;
  }
};

// `text` without the blanks around it and without a leading '+'.
std::string_view NumberText(std::string_view text);
// The whole number `text` holds (blanks around it allowed); nullopt when it holds none.
std::optional<std::int64_t> ParseInteger(std::string_view text);
// The finite number `text` holds (blanks around it allowed); nullopt when it holds none.
std::optional<double> ParseReal(std::string_view text);

// A calendar date.
struct ExportDate {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const ExportDate&, const ExportDate&) = default;
};
// The date `text` holds as "YYYY/MM/DD" (how GDAL shows a date) or "YYYY-MM-DD", with a year a
// shapefile's date field holds (0 to 9999); nullopt when it holds none.
std::optional<ExportDate> ParseDate(std::string_view text);

// What writing `value` in fixed notation takes for it to read back as the same double: the
// decimals after the point, and the characters before it (a minus sign included).
struct FixedDigits {
  int decimals = 0;
  int integerWidth = 1;
};
FixedDigits FixedDigitsOf(double value);

// What the values of one column turned out to be.
struct ColumnStats {
  std::size_t maxBytes = 0;  // longest value
  bool allIntegers = true;   // every non-empty value a whole number
  bool allNumbers = true;    // every non-empty value a number
  bool fitsInt32 = true;     // every whole number within 32 bits
  bool allDates = true;      // every non-empty value a date (counted for date columns only)
  int integerWidth = 1;      // characters of the widest whole number
  double maxMagnitude = 0;   // largest |value| among the numbers
  bool anyNegative = false;  // a number below 0
  int realDecimals = 0;      // decimals the numbers need to read back exactly
  int realIntegerWidth = 1;  // characters before the point of the widest number so written

  // Takes in a value of a column of `kind`.
  void Add(std::string_view value, ColumnKind kind);
  // Takes in what another run of the same column found.
  void Merge(const ColumnStats& other);

  friend bool operator==(const ColumnStats&, const ColumnStats&) = default;
};

// What a column of `column`'s kind whose values turned out as `stats` holds when written: a
// kind guessed from a type code gives way to what the values are (text unless all are numbers,
// reals unless all are whole), a date column with a value that is no date is text, and whole
// numbers beyond 32 bits are 64-bit.
ColumnKind WrittenKind(const ShapeColumn& column, const ColumnStats& stats);

// The decoded cells of a run of features, row by row: NUL-terminated texts side by side with
// one length per cell; an empty cell is NULL.
class ValueTable {
 public:
  // Appends a cell.
  void Add(std::string_view value) {
    text_.append(value);
    text_.push_back('\0');
    lengths_.push_back(static_cast<std::uint32_t>(value.size()));
  }
  // The number of cells.
  std::size_t Cells() const { return lengths_.size(); }

  // Reads the cells in the order they were added; each value is followed by a NUL.
  class Cursor {
   public:
    explicit Cursor(const ValueTable& table) : table_(table) {}
    std::string_view Next() {
      const std::uint32_t length = table_.lengths_[cell_++];
      const std::string_view value(table_.text_.data() + offset_, length);
      offset_ += length + 1;
      return value;
    }

   private:
    const ValueTable& table_;
    std::size_t cell_ = 0;
    std::size_t offset_ = 0;
  };

 private:
  std::string text_;
  std::vector<std::uint32_t> lengths_;
};

// The decoded values of every feature.
struct ExportValues {
  struct Run {
    std::size_t features = 0;  // consecutive features it holds, following the previous run's
    ValueTable cells;          // their cells, `features` times one per column
  };
  std::vector<Run> runs;           // in feature order
  std::vector<ColumnStats> stats;  // one per column
};

// Features per run that make a run worth a thread of its own.
inline constexpr std::size_t kDecodeRun = 8192;

// Decodes the cells of `features` for `columns`: each attribute text's element named after a
// column's key gives its value (texts written for the layer hold them in column order, others
// are looked up by name); a missing element, an empty one or an unreadable text gives empty
// cells. Runs of `runLength` features are decoded on up to `maxThreads` threads.
ExportValues DecodeExportValues(std::span<const ExportFeature> features,
                                std::span<const ShapeColumn> columns,
                                std::size_t runLength = kDecodeRun, unsigned maxThreads = 8);

}  // namespace vx::viewer
