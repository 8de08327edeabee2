// The result table's cells worked out for a compiled query's slots (lower-cased text, parsed
// numbers), per column and kind of slot, kept between query runs until the table's content
// changes: a later query on the same rows reads no cell again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/forms/list_view.h"
#include "query/compiled_query.h"

namespace vx {

class BoundColumns {
 public:
  // Works out the columns of `slots` that are not kept yet; drops everything first unless it
  // was worked out from `list` as it is now.
  void Prepare(const forms::ListView& list, std::span<const CompiledQuery::Slot> slots);
  // The cell of `row` (1-based) for slot `slot` of the slots last prepared.
  CompiledQuery::BoundCell Cell(std::size_t slot, std::int64_t row) const;
  // Drops everything kept.
  void Clear();

 private:
  // A number cell: what BindNumberCell gives, packed.
  struct NumberCell {
    double number;
    std::uint32_t size;
    CompiledQuery::BoundCell::Kind kind;
    bool negative;
  };
  // A text cell: the end of its bound text in the column's text, and what else BindTextCell
  // gives.
  struct TextCell {
    std::uint64_t end;
    std::uint32_t size;
    bool bindable;
    bool lineBreak;
  };
  // One column worked out for one kind of slot.
  struct Column {
    int column = 0;                   // 1-based
    bool text = false;                // for text slots (else number slots)
    std::vector<NumberCell> numbers;  // number slots: per row
    std::vector<TextCell> texts;      // text slots: per row
    std::string bound;                // text slots: the bound texts side by side
  };

  const forms::ListView* list_ = nullptr;  // the table worked out from
  std::uint64_t revision_ = 0;             // its content revision then
  std::vector<Column> columns_;            // kept columns
  std::vector<std::size_t> slotColumns_;   // index in columns_ per prepared slot
};

}  // namespace vx
