#include "query/bound_columns.h"

namespace vx {

using BoundCell = CompiledQuery::BoundCell;

void BoundColumns::Clear() {
  list_ = nullptr;
  columns_.clear();
  slotColumns_.clear();
}

void BoundColumns::Prepare(const forms::ListView& list,
                           std::span<const CompiledQuery::Slot> slots) {
  if (list_ != &list || revision_ != list.ContentRevision()) {
    Clear();
    list_ = &list;
    revision_ = list.ContentRevision();
  }
  slotColumns_.clear();
  const std::int64_t rows = list.RowCount();
  for (const CompiledQuery::Slot& slot : slots) {
    std::size_t found = 0;
    while (found < columns_.size() &&
           (columns_[found].column != slot.column || columns_[found].text != slot.text))
      ++found;
    slotColumns_.push_back(found);
    if (found < columns_.size()) continue;
    Column& c = columns_.emplace_back();
    c.column = slot.column;
    c.text = slot.text;
    const bool inTable = slot.column >= 1 && slot.column <= list.ColumnCount();
    if (c.text) {
      c.texts.reserve(static_cast<std::size_t>(rows));
      for (std::int64_t r = 1; r <= rows; ++r) {
        const BoundCell b = CompiledQuery::BindTextCell(
            inTable ? list.CellAt(r, slot.column) : std::string_view(), c.bound);
        c.texts.push_back({c.bound.size(), b.size, b.kind == BoundCell::Kind::Text, b.lineBreak});
      }
    } else {
      c.numbers.reserve(static_cast<std::size_t>(rows));
      for (std::int64_t r = 1; r <= rows; ++r) {
        const BoundCell b = CompiledQuery::BindNumberCell(inTable ? list.CellAt(r, slot.column)
                                                                  : std::string_view());
        c.numbers.push_back({b.number, b.size, b.kind, b.negative});
      }
    }
  }
}

BoundCell BoundColumns::Cell(std::size_t slot, std::int64_t row) const {
  const Column& c = columns_[slotColumns_[slot]];
  const auto index = static_cast<std::size_t>(row - 1);
  BoundCell out;
  if (c.text) {
    const TextCell& t = c.texts[index];
    const std::uint64_t begin = index == 0 ? 0 : c.texts[index - 1].end;
    out.size = t.size;
    out.lineBreak = t.lineBreak;
    if (t.bindable) {
      out.kind = BoundCell::Kind::Text;
      out.text = std::string_view(c.bound).substr(begin, t.end - begin);
    }
    return out;
  }
  const NumberCell& n = c.numbers[index];
  out.kind = n.kind;
  out.size = n.size;
  out.negative = n.negative;
  out.number = n.number;
  return out;
}

}  // namespace vx
