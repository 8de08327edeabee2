// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#include "query/bound_columns.h"

#include <algorithm>
#include <bit>

#include "platform/parallel_runs.h"

namespace vx {

using BoundCell = CompiledQuery::BoundCell;

namespace {

// Rows per run of the work shared out to threads.
constexpr std::size_t kRunRows = std::size_t{1} << 15;

// The cell of `row` (0-based) in `column`, empty when the table has no such column.
std::string_view CellOf(const forms::ListView& list, int column, std::size_t row) {
  if (column < 1 || column > list.ColumnCount()) return {};
  return list.CellAt(static_cast<std::int64_t>(row) + 1, column);
}

}  // namespace

void BoundColumns::Clear() {
  list_ = nullptr;
  entries_.clear();
  slotEntries_.clear();
  grid_.reset();
}

void BoundColumns::Follow(const forms::ListView& list) {
  if (list_ == &list && revision_ == list.ContentRevision()) return;
  Clear();
  list_ = &list;
  revision_ = list.ContentRevision();
}

void BoundColumns::Numbers::Allocate(std::size_t rows, unsigned chunkShift) {
  cells_.emplace(rows, chunkShift);
}

bool BoundColumns::Numbers::Put(std::size_t row, std::string_view cell, bool& negative) {
  const BoundCell b = cells_->Put(row, cell);
  negative = negative || b.negative;
  return b.kind == BoundCell::Kind::None || b.size > kOrdinaryNumberBytes;
}

namespace {

// Whether a cell is out of the ordinary for text slots.
bool UnusualText(std::string_view cell) {
  if (cell.size() > BoundColumns::kOrdinaryTextBytes) return true;
  for (const char c : cell)
    if (c == '[' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

std::size_t BoundColumns::Find(int column, bool text) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].text == text && entries_[i].Column() == column) return i;
  const int one[] = {column};
  Add(text ? std::span<const int>() : one, text ? one : std::span<const int>());
  return entries_.size() - 1;
}

BoundColumns::Rows::Rows(std::size_t rows, std::size_t runRows, std::span<const int> numbers,
                         std::span<const int> texts) {
  const auto shift = static_cast<unsigned>(std::countr_zero(runRows));
  const std::size_t runs = RunCount(rows, runRows);
  for (const int c : numbers) {
    Entry entry;
    entry.numbers = std::make_unique<Numbers>();
    entry.numbers->column_ = c;
    entry.numbers->Allocate(rows, shift);
    entries_.push_back(std::move(entry));
  }
  for (const int c : texts) {
    Entry entry;
    entry.text = true;
    entry.texts = std::make_unique<Texts>();
    entry.texts->column_ = c;
    entries_.push_back(std::move(entry));
  }
  findings_.resize(runs * entries_.size());
}

void BoundColumns::Rows::Put(std::size_t run, std::size_t row,
                             std::span<const std::string_view> cells) {
  Findings* found = &findings_[run * entries_.size()];
  for (Entry& entry : entries_) {
    const auto column = static_cast<std::size_t>(entry.Column());
    const std::string_view cell =
        column >= 1 && column <= cells.size() ? cells[column - 1] : std::string_view{};
    Findings& f = *found++;
    const bool unusual =
        entry.text ? UnusualText(cell) : entry.numbers->Put(row, cell, f.anyNegative);
    if (unusual)
      f.unusual.push_back(static_cast<std::uint32_t>(row));
    else
      f.maxOrdinary = std::max(f.maxOrdinary, cell.size());
  }
}

void BoundColumns::Take(Rows&& rows) {
  const std::size_t count = rows.entries_.size();
  const std::size_t runs = count == 0 ? 0 : rows.findings_.size() / count;
  for (std::size_t e = 0; e < count; ++e) {
    Entry& entry = rows.entries_[e];
    std::vector<std::uint32_t>& unusual =
        entry.text ? entry.texts->unusual_ : entry.numbers->unusual_;
    std::size_t& maxOrdinary = entry.text ? entry.texts->maxOrdinary_ : entry.numbers->maxOrdinary_;
    for (std::size_t r = 0; r < runs; ++r) {
      const Rows::Findings& f = rows.findings_[r * count + e];
      unusual.insert(unusual.end(), f.unusual.begin(), f.unusual.end());
      maxOrdinary = std::max(maxOrdinary, f.maxOrdinary);
      if (!entry.text) entry.numbers->anyNegative_ = entry.numbers->anyNegative_ || f.anyNegative;
    }
    entries_.push_back(std::move(entry));
  }
  rows.entries_.clear();
  rows.findings_.clear();
}

void BoundColumns::Add(std::span<const int> numbers, std::span<const int> texts) {
  const forms::ListView& list = *list_;
  const auto rows = static_cast<std::size_t>(list.RowCount());
  const std::size_t runs = RunCount(rows, kRunRows);
  // The table is read a row at a time, every column wanted from it at once: a pass per column
  // would read the whole table again for each.
  Rows sink(rows, kRunRows, numbers, texts);
  const auto columns = static_cast<std::size_t>(list.ColumnCount());
  RunInParallel(runs, [&](std::size_t r) {
    const RowRun run = RunOf(r, rows, kRunRows);
    std::vector<std::string_view> cells;
    for (std::size_t row = run.begin; row < run.end; ++row) {
      list.RowCells(static_cast<std::int64_t>(row) + 1, cells);
      // A row may hold cells past the last column (removed since), which read as empty.
      sink.Put(r, row,
               std::span<const std::string_view>(cells).first(std::min(cells.size(), columns)));
    }
  });
  Take(std::move(sink));
}

void BoundColumns::Keep(const forms::ListView& list, std::span<const int> numbers,
                        std::span<const int> texts) {
  Clear();
  Follow(list);
  Add(numbers, texts);
  PlaceRows();
}

void BoundColumns::Keep(const forms::ListView& list, Rows&& rows) {
  Clear();
  Follow(list);
  Take(std::move(rows));
  PlaceRows();
}

void BoundColumns::Prepare(const forms::ListView& list,
                           std::span<const CompiledQuery::Slot> slots) {
  Follow(list);
  slotEntries_.clear();
  for (const CompiledQuery::Slot& slot : slots)
    slotEntries_.push_back(Find(slot.column, slot.text));
  PlaceRows();
}

void BoundColumns::PlaceRows() {
  if (grid_ || !list_) return;
  const Numbers* x = nullptr;
  const Numbers* y = nullptr;
  for (const Entry& e : entries_) {
    if (e.text) continue;
    if (e.numbers->column_ == 3) x = e.numbers.get();
    if (e.numbers->column_ == 4) y = e.numbers.get();
  }
  if (!x || !y) return;
  grid_ = std::make_unique<PointGrid>(
      std::min(x->Rows(), y->Rows()),
      [x, y](std::size_t begin, std::size_t end, double* xs, double* ys, std::uint8_t* placed) {
        for (std::size_t r = begin; r < end; ++r, ++xs, ++ys)
          *placed++ = x->Number(r, *xs) && y->Number(r, *ys);
      });
}

const BoundColumns::Numbers* BoundColumns::NumbersOf(std::size_t slot) const {
  const Entry& e = entries_[slotEntries_[slot]];
  return e.text ? nullptr : e.numbers.get();
}

const BoundColumns::Texts* BoundColumns::TextsOf(std::size_t slot) const {
  const Entry& e = entries_[slotEntries_[slot]];
  return e.text ? e.texts.get() : nullptr;
}

BoundCell BoundColumns::Cell(std::size_t slot, std::int64_t row, std::string& text) const {
  const Entry& e = entries_[slotEntries_[slot]];
  const auto index = static_cast<std::size_t>(row - 1);
  if (e.text) {
    text.clear();
    BoundCell out = CompiledQuery::BindTextCell(CellOf(*list_, e.texts->column_, index), text);
    if (out.kind == BoundCell::Kind::Text) out.text = text;
    return out;
  }
  const Numbers& n = *e.numbers;
  BoundCell out = n.cells_->Cell(index);
  if (out.size == NumberColumn::kSizeCap)
    out.size = static_cast<std::uint32_t>(CellOf(*list_, n.column_, index).size());
  return out;
}

}  // namespace vx
