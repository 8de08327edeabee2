// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#include "query/compiled_query_filter.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/parallel_runs.h"
#include "platform/script/scalar.h"
#include "platform/text.h"

namespace vx {

namespace {

using script::BinaryOp;
using script::Truth;
using BoundCell = CompiledQuery::BoundCell;
using Clause = script::TruthProgram::Clause;

// Rows per run of the work shared out to threads: whole words of the row sets, so that runs
// never write the same word.
constexpr std::size_t kRunWords = 512;
constexpr std::size_t kRunRows = kRunWords * 64;

// What a clause gives a row: False, True, or anything the pass does not decide.
enum class Verdict : std::uint8_t { False, True, Undecided };

Verdict VerdictOf(Truth t) {
  return t == Truth::True ? Verdict::True : t == Truth::Other ? Verdict::Undecided : Verdict::False;
}

// What one thread binds cells into: a value and a text per slot.
class Binder {
 public:
  Binder(const CompiledQuery& query, const BoundColumns& columns)
      : query_(query),
        columns_(columns),
        values_(query.Slots().size()),
        cells_(query.Slots().size()),
        texts_(query.Slots().size()) {}

  // What `clause` gives row r (0-based), bound and run as the row's evaluation would.
  Verdict Run(const Clause& clause, std::size_t r) {
    for (const std::uint32_t s : clause.slots) {
      const BoundCell cell = columns_.Cell(s, static_cast<std::int64_t>(r) + 1, texts_[s]);
      if (!CompiledQuery::BindCell(cell, query_.Slots()[s], values_[s])) return Verdict::Undecided;
    }
    return VerdictOf(query_.RunClause(clause, values_));
  }
  // The compiled evaluation of row r (0-based).
  std::optional<bool> Evaluate(std::size_t r) {
    for (std::size_t s = 0; s < cells_.size(); ++s)
      cells_[s] = columns_.Cell(s, static_cast<std::int64_t>(r) + 1, texts_[s]);
    return query_.Evaluate(cells_, values_);
  }

 private:
  const CompiledQuery& query_;
  const BoundColumns& columns_;
  std::vector<Variant> values_;
  std::vector<BoundCell> cells_;
  std::vector<std::string> texts_;
};

// Where `needle` (lower case) first stands in `hay` (ASCII) lower-cased, from 0; npos if
// nowhere.
std::size_t FindLowered(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  const char first = needle[0];
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (AsciiLower(hay[i]) != first) continue;
    std::size_t j = 1;
    while (j < needle.size() && AsciiLower(hay[i + j]) == needle[j])
      ++j;
    if (j == needle.size()) return i;
  }
  return std::string_view::npos;
}

// Whether the rewrite binds `cell` to a text test as the cell lower-cased byte by byte: ASCII
// with no quote to double, no "[" and no line break.
bool PlainAscii(std::string_view cell) {
  for (const char ch : cell)
    if (static_cast<unsigned char>(ch) >= 0x80 || ch == '\'' || ch == '[' || ch == '\r' ||
        ch == '\n')
      return false;
  return true;
}

// One clause as the pass runs it on a row.
class ClauseJudge {
 public:
  ClauseJudge(const CompiledQuery& query, const BoundColumns& columns, const Clause& clause)
      : clause_(clause), list_(*columns.List()) {
    if (clause.test) {
      numbers_ = columns.NumbersOf(clause.test->slot);
    } else if (clause.textTest) {
      textColumn_ = query.Slots()[clause.textTest->slot].column;
      if (textColumn_ < 1 || textColumn_ > list_.ColumnCount()) textColumn_ = 0;
    }
  }

  Verdict operator()(std::size_t r, Binder& binder) const {
    if (numbers_) {
      // A kept number compared with the constant, as the program compares them.
      double v = 0;
      if (!numbers_->Number(r, v)) return Verdict::Undecided;
      const double c = clause_.test->constant;
      return VerdictOf(script::ByOrder(clause_.test->op, (v > c) - (v < c)));
    }
    if (clause_.textTest) {
      // On a plain ASCII value the bound text is the value lower-cased byte by byte, and
      // instr's position counts bytes: the test reads the table's text as it is.
      const std::string_view cell =
          textColumn_ ? list_.CellAt(static_cast<std::int64_t>(r) + 1, textColumn_)
                      : std::string_view();
      if (!PlainAscii(cell)) return binder.Run(clause_, r);
      const std::string_view needle = clause_.textTest->needle;
      double position = 0;
      if (!cell.empty()) {
        const std::size_t found = needle.empty() ? 0 : FindLowered(cell, needle);
        position = found == std::string_view::npos ? 0 : static_cast<double>(found + 1);
      }
      const double c = clause_.textTest->constant;
      return VerdictOf(script::ByOrder(clause_.textTest->op, (position > c) - (position < c)));
    }
    return binder.Run(clause_, r);
  }

  // How much the clause costs a row: a test of a kept number, a text test, other clauses of
  // numbers, other clauses with text.
  static int CostOf(const CompiledQuery& query, const Clause& clause) {
    if (clause.test) return 0;
    if (clause.textTest) return 1;
    for (const std::uint32_t s : clause.slots)
      if (query.Slots()[s].text) return 3;
    return 2;
  }

 private:
  const Clause& clause_;
  const forms::ListView& list_;
  const BoundColumns::Numbers* numbers_ = nullptr;
  int textColumn_ = 0;  // a text test's column; 0 when the table has none
};

// Whether every ordinary row is within the rewrite's limits and binds whatever its sign, so
// that a clause pass may decide it.
bool ClausesDecideOrdinaryRows(const CompiledQuery& query, const BoundColumns& columns) {
  const std::vector<CompiledQuery::Slot>& slots = query.Slots();
  std::vector<std::size_t> maxSizes(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (const BoundColumns::Numbers* n = columns.NumbersOf(i)) {
      if (!slots[i].negativeOk && n->AnyNegative()) return false;
      maxSizes[i] = n->MaxOrdinarySize();
    } else {
      maxSizes[i] = columns.TextsOf(i)->MaxOrdinarySize();
    }
  }
  return query.FitsLimits(maxSizes);
}

// Narrows `range` to what comparison `op` with `c` allows (closed; a strict bound is kept as
// the closed one, the rows on it are tested exactly anyway).
void Narrow(PointGrid::Range& range, BinaryOp op, double c) {
  switch (op) {
    case BinaryOp::Equal:
      range.lo = std::max(range.lo, c);
      range.hi = std::min(range.hi, c);
      break;
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
      range.hi = std::min(range.hi, c);
      break;
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
      range.lo = std::max(range.lo, c);
      break;
    default:
      break;
  }
}

// Puts into `start` the rows the grid holds in the rectangle the query's tests on X and Y allow,
// and the rows off the grid; false (leaving `start` alone) when there is no such test, no grid,
// or the rectangle holds too many rows for a start from it to pay.
bool StartInRectangle(const CompiledQuery& query, const std::vector<Clause>& clauses,
                      const BoundColumns& columns, std::size_t rows, RowSet& start) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  PointGrid::Range x{-kInf, kInf}, y{-kInf, kInf};
  bool any = false;
  for (const Clause& clause : clauses) {
    if (!clause.test) continue;
    const int column = query.Slots()[clause.test->slot].column;
    if (column != 3 && column != 4) continue;
    Narrow(column == 3 ? x : y, clause.test->op, clause.test->constant);
    any = true;
  }
  const PointGrid* grid = columns.Grid();
  if (!any || !grid || grid->CountIn(x, y) + grid->OffGrid().size() >= rows / 2) return false;
  grid->RowsIn(x, y, [&](std::span<const std::uint32_t> in) {
    for (const std::uint32_t r : in)
      start.Add(r);
  });
  for (const std::uint32_t r : grid->OffGrid())
    start.Add(r);
  return true;
}

}  // namespace

RowVerdicts DecideRows(const CompiledQuery& query, const BoundColumns& columns) {
  const std::size_t rows =
      columns.List() ? static_cast<std::size_t>(columns.List()->RowCount()) : 0;
  RowVerdicts verdicts{RowSet(rows), RowSet(rows)};
  // The rows a clause leaves open, to be evaluated whole; the rows out of the ordinary first.
  RowSet open(rows);
  const std::vector<CompiledQuery::Slot>& slots = query.Slots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const BoundColumns::Numbers* n = columns.NumbersOf(i);
    for (const std::uint32_t r : n ? n->Unusual() : columns.TextsOf(i)->Unusual())
      open.Add(r);
  }

  const std::vector<Clause>* clauses = query.Clauses();
  if (clauses && !ClausesDecideOrdinaryRows(query, columns)) clauses = nullptr;
  std::vector<ClauseJudge> judges;
  bool started = false;  // `selected` holds the rows to start from (else every row)
  if (clauses) {
    std::vector<const Clause*> order;
    for (const Clause& c : *clauses)
      order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [&](const Clause* a, const Clause* b) {
      return ClauseJudge::CostOf(query, *a) < ClauseJudge::CostOf(query, *b);
    });
    for (const Clause* c : order)
      judges.emplace_back(query, columns, *c);
    started = StartInRectangle(query, *clauses, columns, rows, verdicts.selected);
  }

  const std::span<std::uint64_t> selected = verdicts.selected.Words();
  const std::span<std::uint64_t> exact = verdicts.exact.Words();
  const std::span<std::uint64_t> undecided = open.Words();
  RunInParallel(
      RunCount(selected.size(), kRunWords),
      [&](std::size_t run) {
        const RowRun words = RunOf(run, selected.size(), kRunWords);
        Binder binder(query, columns);
        for (std::size_t w = words.begin; w < words.end; ++w) {
          const std::size_t first = w * 64;
          const std::size_t count = std::min<std::size_t>(64, rows - first);
          const std::uint64_t every =
              count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
          // The clauses, each over the rows every earlier one gave True.
          std::uint64_t kept = clauses ? (started ? selected[w] : every) : 0;
          std::uint64_t open = clauses ? undecided[w] : every;
          for (const ClauseJudge& judge : judges)
            for (std::uint64_t bits = kept; bits != 0; bits &= bits - 1) {
              const int bit = std::countr_zero(bits);
              const Verdict v = judge(first + static_cast<std::size_t>(bit), binder);
              if (v == Verdict::True) continue;
              kept &= ~(std::uint64_t{1} << bit);
              if (v == Verdict::Undecided) open |= std::uint64_t{1} << bit;
            }
          // The rows left open: the compiled evaluation of the whole row, or the exact rewrite.
          std::uint64_t toRewrite = 0;
          for (std::uint64_t bits = open; bits != 0; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            const std::uint64_t mask = std::uint64_t{1} << bit;
            const std::optional<bool> hit = binder.Evaluate(first + static_cast<std::size_t>(bit));
            if (!hit)
              toRewrite |= mask;
            else if (*hit)
              kept |= mask;
            else
              kept &= ~mask;
          }
          selected[w] = kept;
          exact[w] = toRewrite;
        }
      },
      rows < 2 * kRunRows ? 1 : kMaxRunThreads);
  return verdicts;
}

}  // namespace vx
