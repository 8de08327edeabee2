// The query compiled once per run: its rewrite with placeholders, parsed once, evaluated per
// row by binding the row's values.
//
// How the compiled path stays exact. It is a second way to what the row-by-row rewrite and the
// script engine select (VXSearch::RunQueryRows), and for each row it gives that answer or none:
// - One rewrite. The template comes from the routine that rewrites each row (RewriteTemplate
//   and RewriteRow share it), with placeholders for the values. A query whose rewrite could
//   take another course for some values (a placeholder inside a reference's name or a keyword
//   search, a text field without a keyword, the clause tail cut, an error), that keeps a "["
//   or "]", or whose placeholders the engine's lexer does not read as tokens of their own, is
//   not compiled: every row takes the exact path.
// - One engine. The template is parsed by the script engine's parser and evaluated by its
//   evaluator, each value bound as the engine reads the literal the rewrite writes for it. An
//   engine that is not ours (CompiledRowsAgree false: the platform's script control) gets no
//   compiled query.
// - Rows it cannot decide go to the exact path: a value that binds to none (a number cell that
//   is no number literal or whose minus would change the expression's shape, a text with "["),
//   a row that could reach the rewrite's limits, and every row whose evaluation raises. They
//   are rewritten and evaluated as text in row order, so the failure path shows the row's own
//   text.
// - The faster layers over it (compiled_query_filter: a clause at a time and the grid of X and
//   Y; bound_columns and number_column: cells worked out once; platform/script/truth_program:
//   comparisons as flat steps) each give a row what Evaluate gives it, or leave it to Evaluate.
// - The guard: differential tests run each layer against the one below it, down to the
//   row-by-row rewrite and the generic evaluator, on generated rows and queries with hostile
//   values (tests/panel/compiled_query_test, decide_rows_test, number_column_test;
//   tests/script/clauses_test, parse_once_test), and fuzz/fuzz_query compares the compiled
//   answer with the exact one on any query and row. They are what holds the two paths
//   together: after a change to the rewrite, the engine or any layer here, run them and the
//   fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/expression.h"
#include "platform/variant.h"
#include "query/row_rewrite.h"

namespace vx {

class CompiledQuery {
 public:
  // The compiled form of `lowerQuery`, or nullopt when the query's course could depend on the
  // values (then every row takes the exact rewrite).
  static std::optional<CompiledQuery> Compile(std::string_view lowerQuery,
                                              const QueryColumns& columns);

  // The columns whose cells Evaluate reads (1-based).
  const std::vector<int>& Columns() const { return columns_; }
  // Whether the row with `cells` (the cells of Columns(), in that order) is selected; nullopt
  // when the row must take the exact rewrite.
  std::optional<bool> Evaluate(std::span<const std::string_view> cells) const;

  // A cell worked out for a slot once, so that later runs need not read it again: its size,
  // whether it holds a line break, and the value a text slot or a number slot binds, or that
  // it binds to none.
  struct BoundCell {
    enum class Kind : std::uint8_t { None, Text, Integer, Long, Double };
    Kind kind = Kind::None;
    bool negative = false;   // a number written with a minus sign
    bool lineBreak = false;  // a text with CR or LF (the rewrite writes it as a concatenation)
    std::uint32_t size = 0;  // bytes of the cell (capped where every limit is exceeded)
    double number = 0;       // Integer, Long, Double: the value
    std::string_view text;   // Text: lower case, quotes doubled
  };
  // `cell` worked out for a text slot; the bound text is appended to `storage` and the cell's
  // text is left empty, to be pointed into `storage` by the caller.
  static BoundCell BindTextCell(std::string_view cell, std::string& storage);
  // `cell` worked out for a number slot.
  static BoundCell BindNumberCell(std::string_view cell);
  // The same, always through the script's reading of a number literal (BindNumberCell reads
  // plain decimals itself, as that reading reads them).
  static BoundCell BindNumberLiteral(std::string_view cell);
  // As Evaluate, from the row's cells worked out beforehand (text slots from BindTextCell,
  // number slots from BindNumberCell).
  std::optional<bool> Evaluate(std::span<const BoundCell> cells) const;
  // The same, binding into `values` (one per slot): safe to call from several threads at once,
  // each with values of its own.
  std::optional<bool> Evaluate(std::span<const BoundCell> cells, std::span<Variant> values) const;

  // One value of the row, bound to a name of the parsed expression.
  struct Slot {
    int column;           // 1-based column
    bool text;            // inside a text test's literal (else a bare number)
    bool negativeOk;      // a sign in front of the number keeps the expression's shape
    std::size_t uses{1};  // placeholders of the template it stands for
  };

  // How far the rewrite of a row may go before the exact rewrite refuses it with error 14.
  struct Limits {
    std::size_t valueBudget;  // longest value (bytes) that cannot reach a clause tail cut
    std::size_t writeRoom;    // most bytes the row's values may add to the template's text
  };

  // The slots, in the order of Columns().
  const std::vector<Slot>& Slots() const { return slots_; }

  // The query's clauses (see script::TruthProgram::Clauses; a clause's slot i is Slots()[i]),
  // for the rows whose cells all bind; nullptr when the query is no And of clauses that
  // cannot raise. A row whose every cell binds (BindCell) and that is within the limits
  // (FitsLimits) is selected exactly when every clause gives True for it.
  const std::vector<script::TruthProgram::Clause>* Clauses() const {
    return clauses_ ? &*clauses_ : nullptr;
  }
  // Runs `clause` with slot i bound to values[i] (only the clause's own slots are read).
  script::Truth RunClause(const script::TruthProgram::Clause& clause,
                          std::span<const Variant> values) const;
  // Binds `cell` to `slot` as Evaluate does; false when it binds to none (the exact rewrite
  // takes such a row).
  static bool BindCell(const BoundCell& cell, const Slot& slot, Variant& out);
  // Whether every row whose cell for slot i is at most maxSizes[i] bytes (a text slot's
  // holding no line break) is within the rewrite's limits.
  bool FitsLimits(std::span<const std::size_t> maxSizes) const;

 private:
  CompiledQuery(script::Expression expression, std::vector<Slot> slots, Limits limits);

  script::Expression expression_;
  std::vector<Slot> slots_;
  std::vector<int> columns_;
  Limits limits_;
  std::optional<std::vector<script::TruthProgram::Clause>> clauses_;
  mutable std::vector<Variant> bound_;    // reused slot values
  mutable std::vector<BoundCell> cells_;  // reused cells worked out from text
  mutable std::string cellText_;          // their bound texts
};

}  // namespace vx
