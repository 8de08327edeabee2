// Script engine speed: one-shot Eval (parse and evaluate) and parse-once Evaluate of the query
// expressions the panel produces for each row.
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "platform/script/expression.h"
#include "platform/script/script_control.h"

namespace {

constexpr const char* kOneClause = R"(instr("paris","ar")>0  and 2100000 > 1000)";
constexpr const char* kFiveClauses =
    R"(instr("paris","ar")>0  and 2100000 > 1000 or strcomp("fr","de")=0  and 48.85 >= 40 and not instr("city","x")=1 )";

void Eval(benchmark::State& state, const char* text) {
  vx::script::ScriptControl control;
  control.SetLanguage("vbscript");
  for (auto _ : state)
    benchmark::DoNotOptimize(control.Eval(text));
}

// The same expressions with every value a slot, as the compiled query binds them, so that
// nothing folds at parse time: the text and number operands come from the row.
constexpr const char* kOneClauseSlots = R"(instr(name,"ar")>0  and pop > 1000)";
constexpr const char* kFiveClausesSlots =
    R"(instr(name,"ar")>0  and pop > 1000 or strcomp(country,"de")=0  and lat >= 40 and not instr(kind,"x")=1 )";

void Evaluate(benchmark::State& state, const char* text) {
  const auto expression = vx::script::Expression::Parse(
      text, vx::script::ParseOptions{{"name", "pop", "country", "lat", "kind"}});
  const char* names[] = {"paris", "rome", "z\xc3\xbcrich", "new york", "lagos"};
  std::vector<std::array<vx::Variant, 5>> rows(64);
  for (int i = 0; i < 64; ++i) {
    rows[i][0] = vx::Variant(names[i % 5]);
    rows[i][1] = vx::Variant(std::int32_t(i * 7919 % 1000000));
    rows[i][2] = vx::Variant(i % 3 ? "fr" : "de");
    rows[i][3] = vx::Variant(i * 0.7 - 20);
    rows[i][4] = vx::Variant(i % 2 ? "city" : "xtown");
  }
  std::size_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(expression.Evaluate(rows[row]));
    row = (row + 1) & 63;
  }
}

// The row's values bound to slots.
void EvaluateSlots(benchmark::State& state) {
  const auto expression = vx::script::Expression::Parse(R"(instr(city,"ar")>0  and pop > 1000)",
                                                        vx::script::ParseOptions{{"city", "pop"}});
  const vx::Variant row[] = {vx::Variant("paris"), vx::Variant(std::int32_t(2100000))};
  for (auto _ : state)
    benchmark::DoNotOptimize(expression.IsTrue(row));
}

// Rows like the generated layer's (one name in five non-ASCII): population, name, x, y.
std::vector<std::array<vx::Variant, 4>> GeneratedRows() {
  const char* names[] = {"paris", "rome", "z\xc3\xbcrich", "new york", "lagos"};
  std::vector<std::array<vx::Variant, 4>> rows(64);
  for (int i = 0; i < 64; ++i) {
    rows[i][0] = vx::Variant(std::int32_t(i * 7919 % 1000000));
    rows[i][1] = vx::Variant(names[i % 5]);
    rows[i][2] = vx::Variant(-180 + (i * 37 % 3600) * 0.1);
    if (i % 2)
      rows[i][3] = vx::Variant(std::int16_t(i - 32));
    else
      rows[i][3] = vx::Variant(i * 0.7 - 20);
  }
  return rows;
}

const vx::script::ParseOptions kRowSlots{{"pop", "name", "x", "y"}};

// Evaluates `text` with the slots of kRowSlots bound to GeneratedRows(), row after row.
void EvaluateRows(benchmark::State& state, const char* text) {
  const auto expression = vx::script::Expression::Parse(text, kRowSlots);
  const auto rows = GeneratedRows();
  std::size_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(expression.IsTrue(rows[row]));
    row = (row + 1) & 63;
  }
}

// The panel's compiled form of a numeric test, a text test and an area clause.
constexpr const char* kAreaQuery =
    R"(pop > 500000 and instr(name,"ri")>0  and ((x>=-100 and x<=100) and (y<=45 and y>=-45)))";
// The same with a call no flat program holds: a tree of comparisons mixed with other nodes.
constexpr const char* kMixedQuery =
    R"(pop > 500000 and len(name) > 4 and ((x>=-100 and x<=100) and (y<=45 and y>=-45)))";

// A numeric comparison of one slot with a literal.
void EvaluateSlotsNumber(benchmark::State& state) {
  const auto expression =
      vx::script::Expression::Parse("pop > 500000", vx::script::ParseOptions{{"pop"}});
  std::vector<vx::Variant> rows;
  for (int i = 0; i < 64; ++i)
    rows.emplace_back(std::int32_t(i * 7919L * 131 % 1000000));
  std::size_t row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(expression.IsTrue(std::span(&rows[row], 1)));
    row = (row + 1) & 63;
  }
}

BENCHMARK_CAPTURE(Eval, OneClause, kOneClause);
BENCHMARK_CAPTURE(Eval, FiveClauses, kFiveClauses);
BENCHMARK_CAPTURE(Evaluate, OneClause, kOneClauseSlots);
BENCHMARK_CAPTURE(Evaluate, FiveClauses, kFiveClausesSlots);
BENCHMARK(EvaluateSlots);
BENCHMARK_CAPTURE(EvaluateRows, Area, kAreaQuery);
BENCHMARK_CAPTURE(EvaluateRows, Mixed, kMixedQuery);
BENCHMARK(EvaluateSlotsNumber);

}  // namespace

BENCHMARK_MAIN();
