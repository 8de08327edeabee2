#include "app/qt/row_order.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>

#include "platform/text.h"

namespace vx::qt {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Compares two texts byte by byte, ASCII letters folded to lower case.
int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::optional<double> CellNumber(std::string_view cell) {
  while (!cell.empty() && IsBlank(cell.front()))
    cell.remove_prefix(1);
  while (!cell.empty() && IsBlank(cell.back()))
    cell.remove_suffix(1);
  if (cell.empty()) return std::nullopt;
  if (cell.front() == '+') cell.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size() || std::isnan(value))
    return std::nullopt;
  return value;
}

void RowOrder::Clear() {
  order_.clear();
  inverse_.clear();
  column_ = 0;
}

void RowOrder::Sort(const forms::ListView& list, std::int64_t rows, int column, bool numeric,
                    bool ascending) {
  column_ = column;
  numeric_ = numeric;
  ascending_ = ascending;
  order_.resize(static_cast<std::size_t>(rows));
  std::iota(order_.begin(), order_.end(), 0);
  const bool exists = column >= 1 && column <= list.ColumnCount();
  if (exists && numeric) {
    // Keys read once; cells that are no number go last, in the list's order.
    std::vector<double> keys(order_.size());
    std::vector<bool> none(order_.size());
    for (std::size_t r = 0; r < order_.size(); ++r) {
      const std::optional<double> v =
          CellNumber(list.CellAt(static_cast<std::int64_t>(r) + 1, column));
      none[r] = !v;
      keys[r] = v.value_or(0);
    }
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      if (none[a] || none[b]) return !none[a] && none[b];
      return ascending ? keys[a] < keys[b] : keys[a] > keys[b];
    });
  } else if (exists) {
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      const std::string_view x = list.CellAt(a + 1, column), y = list.CellAt(b + 1, column);
      if (x.empty() || y.empty()) return !x.empty() && y.empty();
      const int c = CompareFolded(x, y);
      return ascending ? c < 0 : c > 0;
    });
  }
  inverse_.resize(order_.size());
  for (std::size_t v = 0; v < order_.size(); ++v)
    inverse_[static_cast<std::size_t>(order_[v])] = static_cast<int>(v);
}

}  // namespace vx::qt
