// A list view in report view: column headers, rows with a text, sub-items and a selected state,
// and the keyboard focus. Rows and columns are numbered from 1, as the native control numbers
// them. Cells are stored packed: each row is one piece of a text arena, the end offsets of its
// cells (8-bit for a row of up to 255 bytes of text, 16-bit up to 64 KiB, 32-bit beyond)
// followed by their texts side by side, so a million rows of short values cost little more than
// their text.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/chunked_vector.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/large_block.h"

namespace vx::forms {

class ListView : public Control {
 public:
  // The width a column gets when none is given.
  static constexpr float kDefaultColumnWidth = 1440;

  ListView(std::string name, Geometry geometry);
  // The same, declared as a child control of `form`.
  ListView(Form& form, std::string name, Geometry geometry);

  // Column headers.
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  void AddColumn(std::string_view text, float width = kDefaultColumnWidth);
  // Removes column `index` (1-based; error 35600 outside the range).
  void RemoveColumn(int index);
  const std::string& ColumnText(int index) const;
  float ColumnWidth(int index) const;

  // Rows.
  std::int64_t RowCount() const { return static_cast<std::int64_t>(rows_.size()); }
  // Appends a row with text `text` and no sub-items; returns its index.
  std::int64_t AddRow(std::string_view text);
  // Appends a row whose row text is cells[0] and whose sub-items 1, 2, ... are cells[1], ...;
  // returns its index. The same as AddRow followed by SetSubItem for each, in one step.
  std::int64_t AddRow(std::span<const std::string_view> cells);
  // The row's own text (column 1).
  std::string_view RowText(std::int64_t row) const;
  // Sub-item `k` (column k + 1) of `row`: empty when never written. Error 380 unless
  // 1 <= k < ColumnCount.
  std::string_view SubItem(std::int64_t row, int k) const;
  void SetSubItem(std::int64_t row, int k, std::string_view text);
  // The text of column `column` (1-based: 1 is the row text).
  std::string_view Cell(std::int64_t row, int column) const;
  // As Cell, for a row and column already known to exist (1 <= row <= RowCount(),
  // 1 <= column <= ColumnCount()); for loops over the whole table.
  std::string_view CellAt(std::int64_t row, int column) const {
    return CellOf(rows_[static_cast<std::size_t>(row - 1)], column - 1);
  }
  // Every cell of a row already known to exist, the row text first, into `cells` (resized to
  // the row's cell count; cells never written are not included).
  void RowCells(std::int64_t row, std::vector<std::string_view>& cells) const;
  bool Selected(std::int64_t row) const;
  // Asks the processor to fetch the cells of `row` if it is selected, for a read soon: a loop
  // that walks the rows and reads the selected ones' texts calls it a few rows ahead. No effect
  // for a row that does not exist.
  void PrefetchIfSelected(std::int64_t row) const noexcept;
  void SetSelected(std::int64_t row, bool selected);
  // Removes row `row`; the rows after it move up by one.
  void RemoveRow(std::int64_t row);
  // Removes every row whose flag in `remove` (indexed from 0 for row 1) is set, in one pass.
  void RemoveRows(const std::vector<bool>& remove);
  // Removes every row.
  void ClearRows();

  class PackedRows;
  // Appends the rows of `packs`, pack after pack, each in order, as AddRow would append each,
  // in one step (one RowsInserted); takes their storage over instead of copying it, leaving
  // the packs empty. Raises what AddRow raises for a row with more cells than columns, before
  // appending any.
  void AppendRows(std::span<PackedRows> packs);

  // Keyboard focus, as far as the panel moves it.
  void SetFocus();
  bool HasFocus() const { return hasFocus_; }
  void LoseFocus() { hasFocus_ = false; }

  // Bytes held for the rows: text arena, cell offsets and row records.
  std::size_t MemoryBytes() const;
  // A counter that changes whenever rows, cells or columns change (not the selection); lets a
  // reader keep what it derives from the cells.
  std::uint64_t ContentRevision() const { return contentRevision_; }

  // Collects the change notifications of its lifetime into one per kind: appended rows as one
  // RowsInserted, anything else as one Reset. Nestable.
  class UpdateBatch {
   public:
    explicit UpdateBatch(ListView& view);
    ~UpdateBatch();
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

   private:
    ListView& view_;
  };

 private:
  friend class PackedRows;
  struct Column {
    std::string text;
    float width;
  };
  // 8 bytes: the row's piece of the arena is named by block and offset, not by a pointer.
  struct Row {
    std::uint64_t block : 21;      // the block of the row's piece: cell end offsets, then texts
    std::uint64_t offset : 23;     // where the piece starts in the block (see kMaxShared)
    std::uint64_t cellCount : 16;  // cells written, the row text included
    std::uint64_t endSize : 3;     // bytes of each end offset: 1, 2 or 4, as the texts need
    std::uint64_t selected : 1;
  };
  // The most blocks an arena holds; and the largest block rows share, past which a row has
  // a block of its own and starts at its beginning, so that every offset fits a Row.
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 21;
  static constexpr std::size_t kMaxShared = std::size_t{8} << 20;
  // The blocks rows are packed into, side by side.
  struct Arena {
    std::vector<LargeBlock> blocks;
    std::size_t bytes = 0;      // bytes of the blocks
    char* cursor = nullptr;     // free space of the current block
    std::size_t left = 0;       // bytes free at cursor
    std::size_t blockSize = 0;  // the size of every new block; 0: growing with the arena

    // Space for `bytes` at the end. Returns where to write. Raises 7 (out of memory) when the
    // arena holds kMaxBlocks blocks already.
    char* Reserve(std::size_t bytes);
    // Writes a row of `cells` at the end; returns it, not selected. Raises 14 (out of string
    // space) for a row of 4 GiB or more.
    Row Pack(std::span<const std::string_view> cells);
    // Frees the blocks.
    void Clear();
  };

  const Row& RowAt(std::int64_t row) const;
  void CheckSubItem(int k) const;
  std::string_view CellOf(const Row& r, int cell) const;
  // The row's piece of the arena.
  const char* DataOf(const Row& r) const { return arena_.blocks[r.block].get() + r.offset; }
  // The end offset of cell `cell` within the row's texts.
  std::uint32_t EndOf(const Row& r, int cell) const;
  // Bytes of the row's piece of the arena.
  std::size_t SizeOf(const Row& r) const;
  // Rewrites row `index` at the arena's end with cell `cell` replaced by `text`.
  void Rewrite(std::size_t index, int cell, std::string_view text);
  void Announce(const Change& change);
  // Frees the rows' storage.
  void ReleaseStorage();

  std::vector<Column> columns_;
  ChunkedVector<Row> rows_;
  Arena arena_;
  bool hasFocus_ = false;
  std::uint64_t contentRevision_ = 0;

  int batchDepth_ = 0;
  bool batchReset_ = false;
  std::int64_t batchInsertFirst_ = -1;
  std::int64_t batchInsertCount_ = 0;
};

// Rows packed apart from a list view, on another thread for one, for ListView::AppendRows.
// Their storage comes in blocks of 256 KiB (a row longer than that gets one of its own), the
// last one cut to what it holds by Trim, so that many packs side by side waste little room: a
// load packs on many threads, and what each thread's last block leaves free stays in its heap.
class ListView::PackedRows {
 public:
  PackedRows() { arena_.blockSize = std::size_t{1} << 18; }
  // Appends a row whose row text is cells[0] and whose sub-items are the rest (at least one
  // cell). Raises 14 (out of string space) for a row of 4 GiB or more.
  void Add(std::span<const std::string_view> cells);
  // Shrinks the last block to what it holds, in place, giving the rest back; for a pack that
  // takes no more rows.
  void Trim();
  // Number of rows.
  std::size_t Size() const { return rows_.size(); }

 private:
  friend class ListView;
  Arena arena_;
  ChunkedVector<Row> rows_;
  std::size_t maxCells_ = 0;  // the most cells of any row (one beyond what a row holds is
                              // not packed: AppendRows refuses it)
};

inline void ListView::PrefetchIfSelected(std::int64_t row) const noexcept {
#if defined(__GNUC__)
  if (row < 1 || row > RowCount()) return;
  const Row& r = rows_[static_cast<std::size_t>(row - 1)];
  if (r.selected && r.cellCount > 0) __builtin_prefetch(DataOf(r));
#else
  (void)row;
#endif
}

}  // namespace vx::forms
