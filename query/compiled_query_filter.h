// Deciding the rows of the result table for a compiled query before any row's selection is set,
// on several threads: nothing in a compiled evaluation has an effect, so the rows can be
// decided in any order, and the run then applies the verdicts in row order, rewriting and
// evaluating with the engine only the rows no verdict was found for.
//
// A query that is an And of clauses that cannot raise (see CompiledQuery::Clauses) selects an
// ordinary row (every cell it reads binds, within the rewrite's limits) exactly when every
// clause gives True for it. Such a query is run a clause at a time: a row for which one clause
// gives anything else is decided as not selected without binding its other cells or running its
// other clauses, and a row for which every clause gives True as selected. Each clause is the
// same evaluation the row itself would get, run cheapest first over the rows the earlier ones
// left: a number compared with a constant straight from the kept column, a text test on the
// table's own text where it is plain ASCII, anything else bound and run as the row would; a
// rectangle on X and Y starts from the rows the grid holds inside it. The rows a clause does
// not decide, and the rows out of the ordinary, get the compiled evaluation of the whole query.
//
// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "query/bound_columns.h"
#include "query/compiled_query.h"

namespace vx {

// Rows of a table (0-based) as a set of bits.
class RowSet {
 public:
  explicit RowSet(std::size_t rows) : words_((rows + 63) / 64) {}
  void Add(std::size_t row) { words_[row >> 6] |= std::uint64_t{1} << (row & 63); }
  void Remove(std::size_t row) { words_[row >> 6] &= ~(std::uint64_t{1} << (row & 63)); }
  bool Has(std::size_t row) const { return (words_[row >> 6] >> (row & 63)) & 1; }
  // The words of the set: bit b of word w is row 64 w + b.
  std::span<std::uint64_t> Words() { return words_; }

 private:
  std::vector<std::uint64_t> words_;
};

// What each row gives: selected (in `selected`) or not, unless it is to be rewritten and
// evaluated by the engine (in `exact`, whatever `selected` says).
struct RowVerdicts {
  RowSet selected;
  RowSet exact;
};

// The verdicts for `query` over every row of the table `columns` was last prepared for (with
// the query's slots).
RowVerdicts DecideRows(const CompiledQuery& query, const BoundColumns& columns);

}  // namespace vx
