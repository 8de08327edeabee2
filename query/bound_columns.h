// The result table's cells worked out for a compiled query's slots, kept from the load (or from
// the first query that needs them) until the table's content changes: number columns parsed
// once (the value and kind a number slot binds), and for every column the rows whose cells are
// out of the ordinary (no number, a "[", a line break, a long value), so that a query can pass
// over the ordinary rows a clause at a time. A text slot's cell is bound afresh from the table
// whenever it is read: lower-casing a short value costs about what reading a kept copy would,
// and the table holds no second copy of its texts.
//
// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/forms/list_view.h"
#include "query/bound_columns_grid.h"
#include "query/compiled_query.h"
#include "query/number_column.h"

namespace vx {

class BoundColumns {
  struct Entry;

 public:
  // The longest cell (bytes) that is ordinary in a number column and in a text column.
  static constexpr std::size_t kOrdinaryNumberBytes = 30;
  static constexpr std::size_t kOrdinaryTextBytes = 255;

  // A column worked out for number slots: per row (0-based) what BindNumberCell gives.
  class Numbers {
   public:
    int Column() const { return column_; }
    std::size_t Rows() const { return cells_ ? cells_->Rows() : 0; }
    // The value a row binds; false when it binds to no number.
    bool Number(std::size_t row, double& value) const { return cells_->Number(row, value); }
    // The rows that bind to no number or are longer than kOrdinaryNumberBytes, ascending.
    const std::vector<std::uint32_t>& Unusual() const { return unusual_; }
    // The longest cell of the other rows.
    std::size_t MaxOrdinarySize() const { return maxOrdinary_; }
    // Whether any row is written with a minus sign.
    bool AnyNegative() const { return anyNegative_; }

   private:
    friend class BoundColumns;
    // Room for `rows` rows in chunks of 2^chunkShift, left to be written.
    void Allocate(std::size_t rows, unsigned chunkShift);
    // Writes what `cell` binds as row `row`; returns whether the row is out of the ordinary.
    bool Put(std::size_t row, std::string_view cell, bool& negative);

    int column_ = 0;
    std::optional<NumberColumn> cells_;
    std::vector<std::uint32_t> unusual_;
    std::size_t maxOrdinary_ = 0;
    bool anyNegative_ = false;
  };

  // A column as text slots read it: which rows are out of the ordinary.
  class Texts {
   public:
    int Column() const { return column_; }
    // The rows with a "[" (bound to none), a line break or more than kOrdinaryTextBytes bytes,
    // ascending.
    const std::vector<std::uint32_t>& Unusual() const { return unusual_; }
    // The longest cell of the other rows.
    std::size_t MaxOrdinarySize() const { return maxOrdinary_; }

   private:
    friend class BoundColumns;
    int column_ = 0;
    std::vector<std::uint32_t> unusual_;
    std::size_t maxOrdinary_ = 0;
  };

  // Columns worked out row by row as the rows are handed over, by whoever has them at hand
  // (the table, or the loader making the rows), on several threads.
  class Rows {
   public:
    // For `rows` rows to come in runs of `runRows` (a power of two) rows each, as RunOf cuts
    // them, of which the number columns `numbers` and the text columns `texts` (1-based) are
    // worked out.
    Rows(std::size_t rows, std::size_t runRows, std::span<const int> numbers,
         std::span<const int> texts);
    // Takes row `row` (0-based) of run `run`, column c being cells[c - 1] (empty past the
    // end). A run's rows come in ascending order, on one thread at a time; the runs in any
    // order, their rows in the order of the runs.
    void Put(std::size_t run, std::size_t row, std::span<const std::string_view> cells);

   private:
    friend class BoundColumns;
    // What one run found out of the ordinary in one column, merged in run order.
    struct Findings {
      std::vector<std::uint32_t> unusual;
      std::size_t maxOrdinary = 0;
      bool anyNegative = false;
    };
    std::vector<Entry> entries_;
    std::vector<Findings> findings_;  // run by run, entry by entry
  };

  // Works out the number columns `numbers` and the text columns `texts` (1-based) of the rows
  // `list` holds now, and the grid of X and Y, dropping whatever was kept before.
  void Keep(const forms::ListView& list, std::span<const int> numbers, std::span<const int> texts);
  // The same from `rows`, which took every row `list` holds now, in order.
  void Keep(const forms::ListView& list, Rows&& rows);
  // Whether the columns kept were worked out from `list` as it is now.
  bool Follows(const forms::ListView& list) const {
    return list_ == &list && revision_ == list.ContentRevision();
  }
  // Works out the columns of `slots` that are not kept yet; drops everything first unless it
  // was worked out from `list` as it is now.
  void Prepare(const forms::ListView& list, std::span<const CompiledQuery::Slot> slots);
  // The cell of `row` (1-based) for slot `slot` of the slots last prepared. A text slot's bound
  // text is written into `scratch` and stays valid until it changes. Safe to call from several
  // threads at once, each with its own scratch.
  CompiledQuery::BoundCell Cell(std::size_t slot, std::int64_t row, std::string& scratch) const;
  // The number column of slot `slot` of the slots last prepared; nullptr for a text slot.
  const Numbers* NumbersOf(std::size_t slot) const;
  // The text column of slot `slot`; nullptr for a number slot.
  const Texts* TextsOf(std::size_t slot) const;
  // The rows by X and Y (columns 3 and 4 read as numbers), once both are worked out; nullptr
  // before.
  const PointGrid* Grid() const { return grid_.get(); }
  // The table the columns were worked out from.
  const forms::ListView* List() const { return list_; }
  // Drops everything kept.
  void Clear();

 private:
  // A kept column.
  struct Entry {
    bool text = false;
    std::unique_ptr<Numbers> numbers;
    std::unique_ptr<Texts> texts;
    int Column() const { return text ? texts->column_ : numbers->column_; }
  };
  // Drops everything unless it was worked out from `list` as it is now.
  void Follow(const forms::ListView& list);
  // The entry for `column` read as text or as numbers, worked out when it is missing.
  std::size_t Find(int column, bool text);
  // Works out the number columns `numbers` and the text columns `texts` that are not kept
  // yet, all in one pass over the rows.
  void Add(std::span<const int> numbers, std::span<const int> texts);
  // Keeps the columns `rows` worked out.
  void Take(Rows&& rows);
  // Works out the grid once X and Y are worked out.
  void PlaceRows();

  const forms::ListView* list_ = nullptr;  // the table worked out from
  std::uint64_t revision_ = 0;             // its content revision then
  std::vector<Entry> entries_;             // kept columns
  std::vector<std::size_t> slotEntries_;   // index in entries_ per prepared slot
  std::unique_ptr<PointGrid> grid_;        // X and Y, once worked out
};

}  // namespace vx
