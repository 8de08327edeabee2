#include "app/qt/row_order.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>

#include "platform/text.h"

namespace vx::qt {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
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
  if (exists && numeric)
    SortNumbers(list, column);
  else if (exists)
    SortTexts(list, column);
  inverse_.resize(order_.size());
  for (std::size_t v = 0; v < order_.size(); ++v)
    inverse_[static_cast<std::size_t>(order_[v])] = static_cast<int>(v);
}

void RowOrder::SortNumbers(const forms::ListView& list, int column) {
  // Each cell read once: its number, or none (those go last, in the list's order). Equal
  // numbers keep the list's order either way.
  struct Key {
    double value;
    int row;
  };
  std::vector<Key> keys;
  keys.reserve(order_.size());
  std::vector<int> none;
  for (std::size_t r = 0; r < order_.size(); ++r) {
    const int row = static_cast<int>(r);
    if (const std::optional<double> v = CellNumber(list.CellAt(row + 1, column)))
      keys.push_back({*v, row});
    else
      none.push_back(row);
  }
  // The keys are in the list's order, which a stable sort keeps for equal ones.
  if (ascending_)
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.value < b.value; });
  else
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.value > b.value; });
  auto out = order_.begin();
  for (const Key& k : keys)
    *out++ = k.row;
  std::copy(none.begin(), none.end(), out);
}

void RowOrder::SortTexts(const forms::ListView& list, int column) {
  // Each cell's collation key made once: its bytes with ASCII letters in lower case, side by
  // side in one buffer, and its first eight as a number that orders as they do. Empty cells go
  // last, in the list's order; equal keys keep the list's order either way.
  struct Key {
    std::uint64_t head;  // the first eight bytes of the key, big-endian, zeros after its end
    std::size_t begin;   // where the key starts in `folded`
    std::uint32_t size;  // its bytes
    int row;
  };
  std::vector<Key> keys;
  keys.reserve(order_.size());
  std::vector<int> empty;
  std::string folded;
  for (std::size_t r = 0; r < order_.size(); ++r) {
    const int row = static_cast<int>(r);
    const std::string_view cell = list.CellAt(row + 1, column);
    if (cell.empty()) {
      empty.push_back(row);
      continue;
    }
    Key key{0, folded.size(), static_cast<std::uint32_t>(cell.size()), row};
    for (std::size_t i = 0; i < cell.size(); ++i) {
      const auto c = static_cast<unsigned char>(AsciiLower(cell[i]));
      folded.push_back(static_cast<char>(c));
      if (i < 8) key.head |= std::uint64_t{c} << (56 - 8 * i);
    }
    keys.push_back(key);
  }
  // -1, 0 or 1 as the key of `a` orders before, with or after that of `b`.
  const auto compare = [&folded](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    const int c =
        std::memcmp(folded.data() + a.begin, folded.data() + b.begin, std::min(a.size, b.size));
    if (c != 0) return c;
    return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
  };
  // The keys are in the list's order, which a stable sort keeps for equal ones.
  const int direction = ascending_ ? 1 : -1;
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const Key& a, const Key& b) { return compare(a, b) * direction < 0; });
  auto out = order_.begin();
  for (const Key& k : keys)
    *out++ = k.row;
  std::copy(empty.begin(), empty.end(), out);
}

}  // namespace vx::qt
