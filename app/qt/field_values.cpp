#include "app/qt/field_values.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string_view>

#include "app/qt/row_order.h"
#include "viewer/tree/flat_index.h"

namespace vx::qt {

namespace {

// Rows hashed ahead of the one looked up, so that the slot its search starts at is fetched by
// the time it is read.
constexpr std::size_t kHashAhead = 16;

// A distinct value while counting: a view of the first cell holding it.
struct Entry {
  std::string_view text;
  std::int64_t rows = 0;
};

// What equal counts are ordered by.
struct TieKey {
  double number;       // the value as a number; NaN when it is none (or not a numeric column)
  std::uint64_t head;  // FoldedHead of the text
};

}  // namespace

void FieldValueCounts::Clear() {
  kept_.clear();
  keptOfRow_.clear();
  list_ = nullptr;
  revision_ = 0;
  column_ = 0;
  numeric_ = false;
  distinct_ = 0;
}

bool FieldValueCounts::Current(const forms::ListView& list, int column) const {
  return list_ == &list && column_ == column && revision_ == list.ContentRevision() &&
         Rows() == list.RowCount();
}

void FieldValueCounts::Count(const forms::ListView& list, int column, bool numeric,
                             std::size_t most) {
  Clear();
  list_ = &list;
  revision_ = list.ContentRevision();
  column_ = column;
  numeric_ = numeric;
  const auto rows = static_cast<std::size_t>(list.RowCount());
  if (column < 1 || column > list.ColumnCount()) {
    keptOfRow_.assign(rows, kNotKept);
    return;
  }
  const auto cell = [&](std::size_t r) {
    return list.CellAt(static_cast<std::int64_t>(r) + 1, column);
  };
  std::vector<std::uint32_t> hashes(rows);
  for (std::size_t r = 0; r < rows; ++r)
    hashes[r] = viewer::FlatIndex::Hash(cell(r));
  // Each row's value found in the index, or filed there as a new one.
  std::vector<Entry> entries;
  viewer::FlatIndex index;
  index.Reserve(rows);
  const auto keyOf = [&entries](ItemId id) {
    return entries[static_cast<std::size_t>(id - 1)].text;
  };
  std::vector<std::uint32_t> entryOfRow(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    if (r + kHashAhead < rows) index.Prefetch(hashes[r + kHashAhead]);
    const std::string_view text = cell(r);
    ItemId id = index.Find(text, hashes[r], keyOf);
    if (id == 0) {
      entries.push_back({text, 0});
      id = static_cast<ItemId>(entries.size());
      index.Insert(id, hashes[r]);
    }
    ++entries[static_cast<std::size_t>(id - 1)].rows;
    entryOfRow[r] = static_cast<std::uint32_t>(id - 1);
  }
  distinct_ = static_cast<std::int64_t>(entries.size());

  // The most frequent, equal counts in the order of their values.
  std::vector<TieKey> keys(entries.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    std::optional<double> number;
    if (numeric) number = CellNumber(entries[e].text);
    keys[e] = {number.value_or(std::nan("")), FoldedHead(entries[e].text)};
  }
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    if (entries[a].rows != entries[b].rows) return entries[a].rows > entries[b].rows;
    const TieKey& ka = keys[a];
    const TieKey& kb = keys[b];
    const bool na = !std::isnan(ka.number);
    const bool nb = !std::isnan(kb.number);
    if (na != nb) return na;  // numbers before other texts
    if (na && ka.number != kb.number) return ka.number < kb.number;
    if (ka.head != kb.head) return ka.head < kb.head;
    if (const int c = CompareFolded(entries[a].text, entries[b].text); c != 0) return c < 0;
    return entries[a].text < entries[b].text;
  };
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  if (order.size() > most) {
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(most), order.end(),
                     before);
    order.resize(most);
  }
  std::sort(order.begin(), order.end(), before);

  std::vector<std::uint32_t> keptOfEntry(entries.size(), kNotKept);
  kept_.reserve(order.size());
  for (const std::uint32_t e : order) {
    keptOfEntry[e] = static_cast<std::uint32_t>(kept_.size());
    kept_.push_back({std::string(entries[e].text), entries[e].rows, 0});
  }
  for (std::uint32_t& e : entryOfRow)
    e = keptOfEntry[e];
  keptOfRow_ = std::move(entryOfRow);
  CountSelected(list);
}

bool FieldValueCounts::CountSelected(const forms::ListView& list) {
  if (list_ != &list || revision_ != list.ContentRevision() || Rows() != list.RowCount())
    return false;
  for (FieldValue& v : kept_)
    v.selected = 0;
  for (std::size_t r = 0; r < keptOfRow_.size(); ++r) {
    const std::uint32_t k = keptOfRow_[r];
    if (k != kNotKept && list.Selected(static_cast<std::int64_t>(r) + 1)) ++kept_[k].selected;
  }
  return true;
}

}  // namespace vx::qt
