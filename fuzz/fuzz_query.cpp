// Fuzzes the query rewrite and the compiled query together. The input is a query and the
// values of one row, separated by NUL bytes. The row-by-row rewrite must end with an expression
// or a RuntimeError; wherever the compiled query answers, its answer must be the one the exact
// rewrite and evaluation give.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/script/script_control.h"
#include "platform/text.h"
#include "query/compiled_query.h"
#include "query/row_rewrite.h"

namespace {

const std::vector<std::string> kHeaders = {"ObjID", "AnnotationID", "X",    "Y",
                                           "Name",  "Pop",          "Area", "x"};
const std::vector<std::optional<std::int32_t>> kCodes = {
    std::nullopt, std::nullopt, 3, 3, 0, 1, 2, 0};

}  // namespace

// Inputs are taken up to this size: enough for the text after a clause to reach the tail cut
// in any script (four bytes a character), with room for the clause and the row's values. Run
// with -max_len to give the fuzzer inputs that long.
constexpr std::size_t kMaxInput = 4 * vx::kClauseTailUnits + 4096;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  for (std::size_t at; (at = input.find('\0')) != std::string_view::npos;) {
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + 1);
  }
  parts.push_back(input);
  const std::string lower = vx::LowerCase(parts[0]);
  std::vector<std::string_view> cells = {"o1", "", "2.5", "-3", "paris", "12", "0.5", "a"};
  for (std::size_t i = 1; i < parts.size() && i + 1 < cells.size(); ++i)
    cells[i + 1] = parts[i];

  const vx::QueryColumns columns(kHeaders, kCodes);
  vx::script::ScriptControl engine;
  engine.SetLanguage("vbscript");
  std::optional<bool> exact;
  try {
    std::string working = lower;
    vx::RewriteRow(working, columns, cells);
    exact = vx::ComparesEqualToTrue(engine.Eval(working));
  } catch (const vx::RuntimeError&) {
  }
  const auto compiled = vx::CompiledQuery::Compile(lower, columns);
  if (!compiled) return 0;
  std::vector<std::string_view> slotCells;
  for (int c : compiled->Columns())
    slotCells.push_back(cells[static_cast<std::size_t>(c - 1)]);
  const std::optional<bool> quick = compiled->Evaluate(slotCells);
  if (quick && (!exact || *quick != *exact)) __builtin_trap();
  return 0;
}
