#include "platform/forms/list_view.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/error.h"
#include "platform/parallel_runs.h"
#include "platform/short_copy.h"

namespace vx::forms {

namespace {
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
  if (change.kind != Change::Kind::SelectionChanged && change.kind != Change::Kind::Property)
    ++contentRevision_;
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

std::uint32_t ListView::EndOf(const Row& r, int cell) const {
  const char* data =
      DataOf(r) + static_cast<std::size_t>(r.endSize) * static_cast<std::size_t>(cell);
  switch (r.endSize) {
    case 1:
      return static_cast<unsigned char>(*data);
    case 2: {
      std::uint16_t end;
      std::memcpy(&end, data, sizeof end);
      return end;
    }
    default: {
      std::uint32_t end;
      std::memcpy(&end, data, sizeof end);
      return end;
    }
  }
}

std::size_t ListView::SizeOf(const Row& r) const {
  if (r.cellCount == 0) return 0;
  return static_cast<std::size_t>(r.cellCount) * r.endSize + EndOf(r, r.cellCount - 1);
}

std::string_view ListView::CellOf(const Row& r, int cell) const {
  if (cell >= r.cellCount) return {};
  const char* texts = DataOf(r) + static_cast<std::size_t>(r.cellCount) * r.endSize;
  const std::uint32_t begin = cell == 0 ? 0 : EndOf(r, cell - 1);
  return {texts + begin, EndOf(r, cell) - begin};
}

void ListView::RowCells(std::int64_t row, std::vector<std::string_view>& cells) const {
  const Row& r = rows_[static_cast<std::size_t>(row - 1)];
  cells.resize(r.cellCount);
  const char* texts = DataOf(r) + static_cast<std::size_t>(r.cellCount) * r.endSize;
  std::uint32_t begin = 0;
  for (int c = 0; c < r.cellCount; ++c) {
    const std::uint32_t end = EndOf(r, c);
    cells[static_cast<std::size_t>(c)] = {texts + begin, end - begin};
    begin = end;
  }
}

char* ListView::Arena::Reserve(std::size_t needed) {
  if (needed <= left) return cursor;
  if (blocks.size() >= kMaxBlocks) Raise(err::kOutOfMemory);
  const std::size_t size =
      blockSize > 0 ? std::max(blockSize, needed) : NextBlockSize(bytes, needed);
  static_assert(std::size_t{1} << 23 >= kMaxShared);
  if (size > kMaxShared && size != needed)
    throw std::logic_error("ListView: a block rows share is larger than offsets reach");
  blocks.emplace_back(size);
  bytes += size;
  cursor = blocks.back().get();
  left = size;
  return cursor;
}

ListView::Row ListView::Arena::Pack(std::span<const std::string_view> cells) {
  std::size_t textBytes = 0;
  for (const auto& c : cells)
    textBytes += c.size();
  if (textBytes > std::numeric_limits<std::uint32_t>::max()) Raise(err::kOutOfStringSpace);
  // The narrowest end offsets the texts fit: most rows are a few hundred bytes at most.
  const unsigned endSize = textBytes <= std::numeric_limits<std::uint8_t>::max()    ? 1
                           : textBytes <= std::numeric_limits<std::uint16_t>::max() ? 2
                                                                                    : 4;
  const std::size_t total = cells.size() * endSize + textBytes;
  char* at = Reserve(total);
  char* text = at + cells.size() * endSize;
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string_view c = cells[i];
    CopyShort(text + end, c.data(), c.size());
    end += static_cast<std::uint32_t>(c.size());
    switch (endSize) {
      case 1:
        at[i] = static_cast<char>(static_cast<unsigned char>(end));
        break;
      case 2: {
        const auto narrow = static_cast<std::uint16_t>(end);
        std::memcpy(at + 2 * i, &narrow, 2);
        break;
      }
      default:
        std::memcpy(at + 4 * i, &end, 4);
        break;
    }
  }
  cursor += total;
  left -= total;
  Row row{};
  row.block = blocks.size() - 1;
  row.offset = static_cast<std::uint64_t>(at - blocks.back().get());
  row.cellCount = cells.size();
  row.endSize = endSize;
  return row;
}

void ListView::Arena::Clear() {
  blocks.clear();
  bytes = 0;
  cursor = nullptr;
  left = 0;
}

void ListView::PackedRows::Add(std::span<const std::string_view> cells) {
  maxCells_ = std::max(maxCells_, cells.size());
  if (cells.size() > static_cast<std::size_t>(kMaxCells)) return;  // AppendRows refuses it
  rows_.push_back(arena_.Pack(cells));
}

void ListView::PackedRows::Trim() {
  if (arena_.blocks.empty() || arena_.left == 0) return;
  LargeBlock& last = arena_.blocks.back();
  const auto used = static_cast<std::size_t>(arena_.cursor - last.get());
  const std::size_t before = last.size();
  last.Shrink(used);
  arena_.bytes -= before - last.size();
  arena_.cursor = last.get() + used;
  arena_.left = last.size() - used;
}

void ListView::AppendRows(std::span<PackedRows> packs) {
  std::size_t maxCells = 0, rows = 0;
  for (const PackedRows& pack : packs) {
    maxCells = std::max(maxCells, pack.maxCells_);
    rows += pack.rows_.size();
  }
  if (maxCells == 0) return;
  if (maxCells > 1) CheckSubItem(static_cast<int>(std::min<std::size_t>(maxCells - 1, kMaxCells)));
  std::size_t blocks = arena_.blocks.size();
  for (const PackedRows& pack : packs)
    blocks += pack.arena_.blocks.size();
  if (blocks > kMaxBlocks) Raise(err::kOutOfMemory);
  // Where each pack's blocks and rows go.
  std::vector<std::uint32_t> firstBlock(packs.size());
  std::vector<std::size_t> firstRow(packs.size());
  const std::size_t begin = rows_.size();
  for (std::size_t p = 0, row = begin; p < packs.size(); ++p) {
    Arena& from = packs[p].arena_;
    firstBlock[p] = static_cast<std::uint32_t>(arena_.blocks.size());
    firstRow[p] = row;
    row += packs[p].rows_.size();
    if (from.blocks.empty()) continue;
    for (LargeBlock& block : from.blocks)
      arena_.blocks.push_back(std::move(block));
    arena_.bytes += from.bytes;
    // The last pack's current block becomes this arena's: rows added later go on there.
    arena_.cursor = from.cursor;
    arena_.left = from.left;
  }
  // The packs' rows are taken over chunk by chunk where they line up with this table's, so
  // that the rows are never held twice; then each pack's blocks are renumbered.
  for (PackedRows& pack : packs) {
    rows_.append(std::move(pack.rows_));
    pack.arena_ = Arena{};
    pack.maxCells_ = 0;
  }
  RunInParallel(packs.size(), [&](std::size_t p) {
    const std::size_t end = p + 1 < packs.size() ? firstRow[p + 1] : begin + rows;
    for (std::size_t at = firstRow[p]; at < end; ++at)
      rows_[at].block += firstBlock[p];
  });
  Announce({Change::Kind::RowsInserted,
            static_cast<std::int64_t>(begin),
            static_cast<std::int64_t>(rows),
            {}});
}

std::int64_t ListView::AddRow(std::string_view text) {
  return AddRow(std::span<const std::string_view>(&text, 1));
}

std::int64_t ListView::AddRow(std::span<const std::string_view> cells) {
  if (cells.empty()) return AddRow(std::string_view{});
  const auto subItems = static_cast<int>(cells.size()) - 1;
  if (subItems > 0) CheckSubItem(subItems);
  rows_.push_back(arena_.Pack(cells));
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
  Rewrite(static_cast<std::size_t>(row - 1), k, text);
  Announce({Change::Kind::RowsChanged, row - 1, 1, {}});
}

void ListView::Rewrite(std::size_t index, int cell, std::string_view text) {
  const Row old = rows_[index];
  const int cells = std::max<int>(old.cellCount, cell + 1);
  std::string packed;
  std::vector<std::size_t> ends;
  ends.reserve(static_cast<std::size_t>(cells));
  for (int c = 0; c < cells; ++c) {
    packed.append(c == cell ? text : CellOf(old, c));
    ends.push_back(packed.size());
  }
  // The newest piece of the arena (the row being filled from left to right) gives its space
  // back before it is written again.
  const std::size_t oldSize = SizeOf(old);
  if (oldSize > 0 && DataOf(old) + oldSize == arena_.cursor) {
    arena_.cursor -= oldSize;
    arena_.left += oldSize;
  }
  std::vector<std::string_view> views;
  views.reserve(ends.size());
  for (std::size_t c = 0, begin = 0; c < ends.size(); begin = ends[c++])
    views.emplace_back(packed.data() + begin, ends[c] - begin);
  Row r = arena_.Pack(views);
  r.selected = old.selected;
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
    // Give the arena back when the row was its newest piece.
    const Row& r = rows_[index];
    const std::size_t size = SizeOf(r);
    if (size > 0 && DataOf(r) + size == arena_.cursor) {
      arena_.cursor -= size;
      arena_.left += size;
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
  arena_.Clear();
}

void ListView::SetFocus() {
  hasFocus_ = true;
  NotifyProperty("Focus");
}

std::size_t ListView::MemoryBytes() const {
  return rows_.capacity_bytes() + arena_.bytes;
}

}  // namespace vx::forms
