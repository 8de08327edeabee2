/*
 * Decodes the features' attribute text into cells and, in the same pass, measures the columns so
 * that a writer can choose types and widths. DecodeExportValues splits the features into runs,
 * decodes them in parallel with separate statistics, then merges these. WrittenKind needs the
 * merged result, since one value in a late run can change a column's type. The parsers here decide
 * what counts as a number or a date for the statistics, so loosening one also changes which type a
 * column gets.
 */
#include "viewer/export/export_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/parallel_runs.h"

namespace vx::viewer {

// Trims blanks and drops one leading plus, which from_chars does not accept. The plus in "+-5"
// stays, so that text fails to parse instead of being read as -5. Blank text gives an empty view.
std::string_view NumberText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = NumberText(text);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12abc" is no integer, and neither is a value beyond 64
  // bits.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<double> ParseReal(std::string_view text) {
  text = NumberText(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which the finite test turns away.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Accepts exactly YYYY/MM/DD or YYYY-MM-DD, blanks around it aside, with the same separator twice;
// "2024/05-01" is refused.
std::optional<ExportDate> ParseDate(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  const auto number = [&text](std::size_t from, std::size_t length) {
    int value = 0;
    const char* first = text.data() + from;
    const auto [end, ec] = std::from_chars(first, first + length, value);
    return ec == std::errc() && end == first + length ? value : -1;
  };
  if (text.size() != 10 || (text[4] != '/' && text[4] != '-') || text[7] != text[4])
    return std::nullopt;
  // from_chars would take a minus sign, making "-123/01/05" a date in year -123, so the digits are
  // tested first.
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const ExportDate date{number(0, 4), number(5, 2), number(8, 2)};
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year and 1900 is not. The day table grants February 29 days, leaving the leap
  // test to refuse the 29th in other years.
  const bool leap = date.year % 4 == 0 && (date.year % 100 != 0 || date.year % 400 == 0);
  if (date.day > kDays[date.month - 1] || (date.month == 2 && date.day == 29 && !leap))
    return std::nullopt;
  return date;
}

// Finds how many decimals and how many characters before the point fixed notation needs to keep
// the value exact. 1234.5 prints as 1.2345e+03: five digits and exponent 3 give 5 - 1 - 3 = 1
// decimal and width 4. -0.00025 prints as -2.5e-04: 2 - 1 + 4 = 5 decimals and width 2, for the
// sign and the zero.
FixedDigits FixedDigitsOf(double value) {
  // The shortest digits that read back as `value`, in exponent form: [-]D[.DDD]e[+-]XX.
  char buffer[40];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, ec == std::errc() ? end - buffer : 0);
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) return {};
  int exponent = 0;
  // Steps over a plus sign, which from_chars would reject; a minus is left for it to read.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  const bool negative = text[0] == '-';
  const int digits = static_cast<int>(e) - (negative ? 1 : 0) - (text.find('.') < e ? 1 : 0);
  // Rounded to these decimals the value is at least as near as those digits, so it reads back.
  return {std::max(0, digits - 1 - exponent), (negative ? 1 : 0) + std::max(1, exponent + 1)};
}

namespace {

// The characters of `value` written as a real in fixed notation without decimals.
int WholeNumberWidth(std::int64_t value) {
  // The rounded double can be longer than the integer: 9999999999999999 has 16 digits but becomes
  // 10000000000000000, with 17. Within the limit, negating the value below cannot overflow.
  constexpr std::int64_t kExact = std::int64_t{1} << 53;  // beyond, a double rounds it
  if (value > kExact || value < -kExact)
    return FixedDigitsOf(static_cast<double>(value)).integerWidth;
  int width = value < 0 ? 2 : 1;
  for (std::int64_t rest = value < 0 ? -value : value; rest >= 10; rest /= 10)
    ++width;
  return width;
}

}  // namespace

void ColumnStats::Add(std::string_view value, ColumnKind kind) {
  // An empty cell is written as NULL, so it must not rule out a type.
  if (value.empty()) return;
  // Measured for all kinds, because WrittenKind may still turn a number or date column into text.
  maxBytes = std::max(maxBytes, value.size());
  if (kind == ColumnKind::Text) return;
  if (kind == ColumnKind::Date) {
    allDates = allDates && ParseDate(value).has_value();
    return;
  }
  // Integers are tried first. One too large for 64 bits, such as 9223372036854775808, falls
  // through to ParseReal and makes the column no longer all integers.
  if (const auto i = ParseInteger(value)) {
    fitsInt32 = fitsInt32 && *i >= std::numeric_limits<std::int32_t>::min() &&
                *i <= std::numeric_limits<std::int32_t>::max();
    // Counts the characters as written, less blanks and plus sign, so "007" needs three here but
    // one as a real.
    integerWidth = std::max(integerWidth, static_cast<int>(NumberText(value).size()));
    maxMagnitude = std::max(maxMagnitude, std::fabs(static_cast<double>(*i)));
    anyNegative = anyNegative || *i < 0;
    // As a real, a whole number needs no decimals.
    realIntegerWidth = std::max(realIntegerWidth, WholeNumberWidth(*i));
  } else if (const auto d = ParseReal(value)) {
    allIntegers = false;
    maxMagnitude = std::max(maxMagnitude, std::fabs(*d));
    anyNegative = anyNegative || *d < 0;
    const FixedDigits fixed = FixedDigitsOf(*d);
    realDecimals = std::max(realDecimals, fixed.decimals);
    realIntegerWidth = std::max(realIntegerWidth, fixed.integerWidth);
  } else {
    allIntegers = allNumbers = false;
  }
}

// Combines by maximum, "and" and "or", so the order in which runs are merged does not matter.
void ColumnStats::Merge(const ColumnStats& other) {
  maxBytes = std::max(maxBytes, other.maxBytes);
  allIntegers = allIntegers && other.allIntegers;
  allNumbers = allNumbers && other.allNumbers;
  fitsInt32 = fitsInt32 && other.fitsInt32;
  allDates = allDates && other.allDates;
  integerWidth = std::max(integerWidth, other.integerWidth);
  maxMagnitude = std::max(maxMagnitude, other.maxMagnitude);
  anyNegative = anyNegative || other.anyNegative;
  realDecimals = std::max(realDecimals, other.realDecimals);
  realIntegerWidth = std::max(realIntegerWidth, other.realIntegerWidth);
}

namespace {

// Decodes `features` into `run`, counting into `stats` (one per column).
void DecodeRun(std::span<const ExportFeature> features, std::span<const ShapeColumn> columns,
               const std::unordered_map<std::string_view, std::size_t>& columnOf,
               ExportValues::Run& run, std::vector<ColumnStats>& stats) {
  AttributeTextReader reader;
  std::vector<std::string_view> row(columns.size());
  std::string text;  // the feature's attribute text, when the tree writes it
  run.features = features.size();
  for (const ExportFeature& f : features) {
    // Clearing the row gives a feature with unreadable text, or without some field, empty cells
    // instead of the previous feature's values, and keeps the cells at one per column.
    std::fill(row.begin(), row.end(), std::string_view());
    if (reader.Read(f.AttributeText(text))) {
      const auto& fields = reader.Fields();
      for (std::size_t i = 0; i < fields.size(); ++i) {
        // Fields usually match their column by position, which saves a lookup. With columns A, B,
        // C and fields A, C, the second field misses B and is found through the map at index 2.
        // Fields without a column are skipped.
        if (i < columns.size() && fields[i].name == columns[i].key) {
          row[i] = fields[i].value;
        } else if (auto it = columnOf.find(fields[i].name); it != columnOf.end()) {
          row[it->second] = fields[i].value;
        }
      }
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      run.cells.Add(row[c]);
      stats[c].Add(row[c], columns[c].kind);
    }
  }
}

}  // namespace

ExportValues DecodeExportValues(std::span<const ExportFeature> features,
                                std::span<const ShapeColumn> columns, std::size_t runLength,
                                unsigned maxThreads) {
  runLength = std::max<std::size_t>(runLength, 1);
  std::unordered_map<std::string_view, std::size_t> columnOf;
  // The map's keys are views into columns, and a repeated key keeps its first column.
  for (std::size_t c = 0; c < columns.size(); ++c)
    columnOf.emplace(columns[c].key, c);

  const std::size_t runs = std::max<std::size_t>(1, RunCount(features.size(), runLength));
  ExportValues values;
  values.runs.resize(runs);
  // Both vectors have their full size before the workers start, and a worker writes just its own
  // run's elements, so no lock is needed.
  std::vector<std::vector<ColumnStats>> stats(runs, std::vector<ColumnStats>(columns.size()));
  // An empty export still has one (empty) run, so the stats are there to read.
  RunInParallel(
      runs,
      [&](std::size_t r) {
        const RowRun rows = RunOf(r, features.size(), runLength);
        DecodeRun(features.subspan(rows.begin, rows.end - rows.begin), columns, columnOf,
                  values.runs[r], stats[r]);
      },
      maxThreads);

  values.stats = std::move(stats[0]);
  for (std::size_t r = 1; r < runs; ++r)
    for (std::size_t c = 0; c < columns.size(); ++c)
      values.stats[c].Merge(stats[r][c]);
  return values;
}

// Picks the narrowest type that holds the values seen. An undeclared integer column with "12" and
// "3.5" becomes real, and with "n/a" text. A declared number column stays numeric whatever it
// holds, whereas a date column falls back to text even when declared.
ColumnKind WrittenKind(const ShapeColumn& column, const ColumnStats& s) {
  ColumnKind kind = column.kind;
  if (!column.declared && (kind == ColumnKind::Integer || kind == ColumnKind::Real)) {
    if (!s.allNumbers)
      kind = ColumnKind::Text;
    else if (kind == ColumnKind::Integer && !s.allIntegers)
      kind = ColumnKind::Real;
  }
  if (kind == ColumnKind::Date && !s.allDates) kind = ColumnKind::Text;
  // Comes after the fallbacks, so it concerns columns that are still integer: 3000000000 alone
  // gives Integer64, but together with 1.5 in an undeclared column it gives real.
  if (kind == ColumnKind::Integer && !s.fitsInt32) kind = ColumnKind::Integer64;
  return kind;
}

}  // namespace vx::viewer
