#include "platform/forms/list_view.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/error.h"

namespace vx::forms {

namespace {
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr int kMaxCells = std::numeric_limits<std::uint16_t>::max();
}  // namespace

ListView::ListView(std::string name, Geometry geometry)
    : Control(std::move(name), ControlKind::ListView, geometry) {
  SetBackColor(kSystemColor | 5);
  SetForeColor(kSystemColor | 8);
}

ListView::ListView(Form& form, std::string name, Geometry geometry)
    : ListView(std::move(name), geometry) {
  form.Add(*this);
}

void ListView::Announce(const Change& change) {
  if (batchDepth_ == 0) {
    Notify(change);
    return;
  }
  if (change.kind == Change::Kind::RowsInserted && !batchReset_ &&
      (batchInsertFirst_ < 0 || change.first == batchInsertFirst_ + batchInsertCount_)) {
    if (batchInsertFirst_ < 0) batchInsertFirst_ = change.first;
    batchInsertCount_ += change.count;
    return;
  }
  if (change.kind == Change::Kind::RowsChanged && batchInsertFirst_ >= 0 &&
      change.first >= batchInsertFirst_) {
    return;  // a row inserted in this batch: the insert announcement covers it
  }
  batchReset_ = true;
}

ListView::UpdateBatch::UpdateBatch(ListView& view) : view_(view) {
  ++view_.batchDepth_;
}

ListView::UpdateBatch::~UpdateBatch() {
  if (--view_.batchDepth_ > 0) return;
  if (view_.batchReset_)
    view_.Notify({Change::Kind::Reset, 0, 0, {}});
  else if (view_.batchInsertFirst_ >= 0)
    view_.Notify(
        {Change::Kind::RowsInserted, view_.batchInsertFirst_, view_.batchInsertCount_, {}});
  view_.batchReset_ = false;
  view_.batchInsertFirst_ = -1;
  view_.batchInsertCount_ = 0;
}

void ListView::AddColumn(std::string_view text, float width) {
  columns_.push_back({std::string(text), width});
  Announce({Change::Kind::ColumnsChanged, ColumnCount() - 1, 1, {}});
}

void ListView::RemoveColumn(int index) {
  if (index < 1 || index > ColumnCount()) Raise(err::kIndexOutOfBounds);
  columns_.erase(columns_.begin() + (index - 1));
  Announce({Change::Kind::ColumnsChanged, index - 1, 1, {}});
}

const std::string& ListView::ColumnText(int index) const {
  if (index < 1 || index > ColumnCount()) Raise(err::kIndexOutOfBounds);
  return columns_[static_cast<std::size_t>(index - 1)].text;
}

float ListView::ColumnWidth(int index) const {
  if (index < 1 || index > ColumnCount()) Raise(err::kIndexOutOfBounds);
  return columns_[static_cast<std::size_t>(index - 1)].width;
}

const ListView::Row& ListView::RowAt(std::int64_t row) const {
  if (row < 1 || row > RowCount()) Raise(err::kIndexOutOfBounds);
  return rows_[static_cast<std::size_t>(row - 1)];
}

void ListView::CheckSubItem(int k) const {
  if (k >= kMaxCells && k < ColumnCount())
    throw RuntimeError(err::kInvalidPropertyValue,
                       StandardDescription(err::kInvalidPropertyValue) +
                           ": a list view row holds at most " + std::to_string(kMaxCells) +
                           " columns, this list view has " + std::to_string(ColumnCount()),
                       std::string(kPanelErrorSource));
  if (k < 1 || k >= ColumnCount() || k >= kMaxCells) Raise(err::kInvalidPropertyValue);
}

std::string_view ListView::CellOf(const Row& r, int cell) const {
  if (cell >= r.cellCount) return {};
  const std::uint32_t begin = cell == 0 ? 0 : cellEnds_[r.cellStart + cell - 1];
  const std::uint32_t end = cellEnds_[r.cellStart + cell];
  return {r.text + begin, end - begin};
}

char* ListView::Reserve(Row& r, std::size_t used, std::size_t bytes) {
  if (bytes <= left_) return cursor_;
  // Start a new block and move the row's text into it.
  const std::size_t need = used + bytes;
  const std::size_t size = std::max(kBlockSize, need);
  if (used + bytes > std::numeric_limits<std::uint32_t>::max()) Raise(err::kOutOfStringSpace);
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  blockSizes_.push_back(size);
  char* start = blocks_.back().get();
  if (used) std::memcpy(start, r.text, used);
  r.text = start;
  cursor_ = start + used;
  left_ = size - used;
  return cursor_;
}

std::int64_t ListView::AddRow(std::string_view text) {
  Row r{cursor_, static_cast<std::uint32_t>(cellEnds_.size()), 0, false};
  char* at = Reserve(r, 0, text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  cursor_ += text.size();
  left_ -= text.size();
  cellEnds_.push_back(static_cast<std::uint32_t>(text.size()));
  r.cellCount = 1;
  rows_.push_back(r);
  Announce({Change::Kind::RowsInserted, RowCount() - 1, 1, {}});
  return RowCount();
}

std::int64_t ListView::AddRow(std::span<const std::string_view> cells) {
  if (cells.empty()) return AddRow(std::string_view{});
  const auto subItems = static_cast<int>(cells.size()) - 1;
  if (subItems > 0) CheckSubItem(subItems);
  std::size_t bytes = 0;
  for (const auto& c : cells)
    bytes += c.size();
  Row r{cursor_, static_cast<std::uint32_t>(cellEnds_.size()),
        static_cast<std::uint16_t>(cells.size()), false};
  char* at = Reserve(r, 0, bytes);
  std::uint32_t end = 0;
  for (const auto& c : cells) {
    if (!c.empty()) std::memcpy(at + end, c.data(), c.size());
    end += static_cast<std::uint32_t>(c.size());
    cellEnds_.push_back(end);
  }
  cursor_ += bytes;
  left_ -= bytes;
  rows_.push_back(r);
  Announce({Change::Kind::RowsInserted, RowCount() - 1, 1, {}});
  return RowCount();
}

std::string_view ListView::RowText(std::int64_t row) const {
  return CellOf(RowAt(row), 0);
}

std::string_view ListView::SubItem(std::int64_t row, int k) const {
  CheckSubItem(k);
  return CellOf(RowAt(row), k);
}

std::string_view ListView::Cell(std::int64_t row, int column) const {
  if (column == 1) return RowText(row);
  return SubItem(row, column - 1);
}

void ListView::SetSubItem(std::int64_t row, int k, std::string_view text) {
  CheckSubItem(k);
  RowAt(row);
  const auto index = static_cast<std::size_t>(row - 1);
  Row& r = rows_[index];
  const bool isLast = index + 1 == rows_.size();
  const bool atArenaEnd = isLast && r.cellStart + r.cellCount == cellEnds_.size() &&
                          r.text + cellEnds_[r.cellStart + r.cellCount - 1] == cursor_;
  if (k >= r.cellCount && atArenaEnd) {
    // The common case: filling the newest row from left to right.
    const std::uint32_t used = cellEnds_[r.cellStart + r.cellCount - 1];
    char* at = Reserve(r, used, text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    cursor_ += text.size();
    left_ -= text.size();
    while (r.cellCount < k) {
      cellEnds_.push_back(used);  // cells skipped over stay empty
      ++r.cellCount;
    }
    cellEnds_.push_back(used + static_cast<std::uint32_t>(text.size()));
    ++r.cellCount;
  } else {
    Rewrite(index, k, text);
  }
  Announce({Change::Kind::RowsChanged, row - 1, 1, {}});
}

void ListView::Rewrite(std::size_t index, int cell, std::string_view text) {
  const Row old = rows_[index];
  const int cells = std::max<int>(old.cellCount, cell + 1);
  std::string packed;
  std::vector<std::uint32_t> ends;
  ends.reserve(static_cast<std::size_t>(cells));
  for (int c = 0; c < cells; ++c) {
    packed.append(c == cell ? text : CellOf(old, c));
    ends.push_back(static_cast<std::uint32_t>(packed.size()));
  }
  Row r{cursor_, static_cast<std::uint32_t>(cellEnds_.size()), static_cast<std::uint16_t>(cells),
        old.selected};
  char* at = Reserve(r, 0, packed.size());
  if (!packed.empty()) std::memcpy(at, packed.data(), packed.size());
  cursor_ += packed.size();
  left_ -= packed.size();
  for (auto e : ends)
    cellEnds_.push_back(e);
  rows_[index] = r;
}

bool ListView::Selected(std::int64_t row) const {
  return RowAt(row).selected;
}

void ListView::SetSelected(std::int64_t row, bool selected) {
  RowAt(row);
  Row& r = rows_[static_cast<std::size_t>(row - 1)];
  if (r.selected == selected) return;
  r.selected = selected;
  Announce({Change::Kind::SelectionChanged, row - 1, 1, {}});
}

void ListView::RemoveRow(std::int64_t row) {
  RowAt(row);
  const auto index = static_cast<std::size_t>(row - 1);
  const bool isLast = index + 1 == rows_.size();
  if (isLast) {
    // Give the arena and the offsets back when the row was the newest allocation.
    const Row& r = rows_[index];
    if (r.cellStart + r.cellCount == cellEnds_.size()) {
      const std::uint32_t used = cellEnds_[r.cellStart + r.cellCount - 1];
      if (r.text + used == cursor_) {
        cursor_ -= used;
        left_ += used;
      }
      cellEnds_.shrink_by(r.cellCount);
    }
  }
  rows_.erase(index);
  if (rows_.empty()) ReleaseStorage();
  Announce({Change::Kind::RowsRemoved, row - 1, 1, {}});
}

void ListView::RemoveRows(const std::vector<bool>& remove) {
  rows_.compact([&](std::size_t i) { return i >= remove.size() || !remove[i]; });
  if (rows_.empty()) ReleaseStorage();
  Announce({Change::Kind::Reset, 0, 0, {}});
}

void ListView::ClearRows() {
  ReleaseStorage();
  Announce({Change::Kind::Reset, 0, 0, {}});
}

void ListView::ReleaseStorage() {
  rows_.clear();
  cellEnds_.clear();
  blocks_.clear();
  blockSizes_.clear();
  cursor_ = nullptr;
  left_ = 0;
}

void ListView::SetFocus() {
  hasFocus_ = true;
  NotifyProperty("Focus");
}

std::size_t ListView::MemoryBytes() const {
  std::size_t bytes = rows_.capacity_bytes() + cellEnds_.capacity_bytes();
  for (auto s : blockSizes_)
    bytes += s;
  return bytes;
}

}  // namespace vx::forms
