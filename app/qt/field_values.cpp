#include "app/qt/field_values.h"

#include <algorithm>
#include <cmath>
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
  // Each row's value found in the index, or filed there as a new one. The cells are read and
  // hashed kHashAhead rows ahead, so that the slot a search starts at is fetched by then.
  std::vector<Entry> entries;
  entries.reserve(rows);  // address space only: pages are taken as the values come
  viewer::FlatIndex index;
  index.Reserve(rows);
  const auto keyOf = [&entries](ItemId id) {
    return entries[static_cast<std::size_t>(id - 1)].text;
  };
  std::string_view ahead[kHashAhead];
  std::uint32_t hashes[kHashAhead] = {};
  const auto read = [&](std::size_t r) {
    const std::size_t slot = r % kHashAhead;
    ahead[slot] = list.CellAt(static_cast<std::int64_t>(r) + 1, column);
    hashes[slot] = viewer::FlatIndex::Hash(ahead[slot]);
    index.Prefetch(hashes[slot]);
  };
  for (std::size_t r = 0; r < rows && r < kHashAhead; ++r)
    read(r);
  std::vector<std::uint32_t> entryOfRow(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string_view text = ahead[r % kHashAhead];
    const std::uint32_t hash = hashes[r % kHashAhead];
    if (r + kHashAhead < rows) read(r + kHashAhead);
    ItemId id = index.Find(text, hash, keyOf);
    if (id == 0) {
      entries.push_back({text, 0});
      id = static_cast<ItemId>(entries.size());
      index.Insert(id, hash);
    }
    ++entries[static_cast<std::size_t>(id - 1)].rows;
    entryOfRow[r] = static_cast<std::uint32_t>(id - 1);
  }
  distinct_ = static_cast<std::int64_t>(entries.size());

  // The `most` most frequent, equal counts in the order of their values, kept in a heap whose
  // top is the last of them; a value's tie key is made only when its count could get it in.
  struct Candidate {
    std::uint32_t entry;
    TieKey key;
  };
  const auto keyFor = [&](std::uint32_t e) {
    const std::optional<double> number =
        numeric ? CellNumber(entries[e].text) : std::optional<double>();
    return TieKey{number.value_or(std::nan("")), FoldedHead(entries[e].text)};
  };
  const auto before = [&](const Candidate& a, const Candidate& b) {
    const Entry& ea = entries[a.entry];
    const Entry& eb = entries[b.entry];
    if (ea.rows != eb.rows) return ea.rows > eb.rows;
    const bool na = !std::isnan(a.key.number);
    const bool nb = !std::isnan(b.key.number);
    if (na != nb) return na;  // numbers before other texts
    if (na && a.key.number != b.key.number) return a.key.number < b.key.number;
    if (a.key.head != b.key.head) return a.key.head < b.key.head;
    if (const int c = CompareFolded(ea.text, eb.text); c != 0) return c < 0;
    return ea.text < eb.text;
  };
  std::vector<Candidate> best;
  best.reserve(std::min(most, entries.size()));
  for (std::uint32_t e = 0; e < entries.size() && most > 0; ++e) {
    if (best.size() < most) {
      best.push_back({e, keyFor(e)});
      std::push_heap(best.begin(), best.end(), before);
      continue;
    }
    if (entries[e].rows < entries[best.front().entry].rows) continue;
    const Candidate candidate{e, keyFor(e)};
    if (!before(candidate, best.front())) continue;
    std::pop_heap(best.begin(), best.end(), before);
    best.back() = candidate;
    std::push_heap(best.begin(), best.end(), before);
  }
  std::sort_heap(best.begin(), best.end(), before);

  std::vector<std::uint32_t> keptOfEntry(entries.size(), kNotKept);
  kept_.reserve(best.size());
  for (const Candidate& c : best) {
    keptOfEntry[c.entry] = static_cast<std::uint32_t>(kept_.size());
    kept_.push_back({std::string(entries[c.entry].text), entries[c.entry].rows, 0});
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
