// Running the query against every row of the result table.
#include <optional>
#include <string>
#include <vector>

#include "control/busy.h"
#include "control/vxsearch.h"
#include "platform/error.h"
#include "platform/script/script_control.h"
#include "platform/text.h"
#include "query/bound_columns.h"
#include "query/compiled_query.h"
#include "query/compiled_query_filter.h"
#include "query/row_rewrite.h"

namespace vx {

namespace {

constexpr std::string_view kSyntaxMessage =
    "Syntax error in query string. Please make sure to enter valid query";

// The column headers and, per column, the type code of its field list entry: entry 0 for X and
// Y (columns 3 and 4), entry c - 4 for field column c.
QueryColumns GatherColumns(const forms::ListView& list, const forms::ListBox& fields) {
  std::vector<std::string> headers;
  std::vector<std::optional<std::int32_t>> codes;
  for (int c = 1; c <= list.ColumnCount(); ++c) {
    headers.push_back(list.ColumnText(c));
    const int entry = c <= 4 ? 0 : c - 4;
    if (c >= 3 && entry < fields.ListCount())
      codes.emplace_back(fields.ItemData(entry));
    else
      codes.emplace_back(std::nullopt);
  }
  return QueryColumns(headers, std::move(codes));
}

}  // namespace

void VXSearch::ExecuteQuery() {
  LastQuery = Query.Text();
  if (LastQuery.empty()) return;
  PointerGuard hourglass(ui_, kPointerHourglass);
  std::optional<RenderLockGuard> renderLock;
  std::string working;
  try {
    renderLock.emplace(*KXRenderRef);
    const auto engine = registry_.CreateAs<script::ScriptControl>(script::kScriptControlProgId);
    engine->SetLanguage("vbscript");
    SelectedCount = 0;
    RunQueryRows(*engine, working);
    FoundObjects.SetCaption(std::to_string(SelectedCount) + " Objects selected");
    renderLock->Release();
    renderLock.reset();
    hourglass.Release();
    ListView1.SetFocus();
  } catch (const RuntimeError&) {
    // One failure path whatever went wrong: unlock, restore the pointer, say so, and show how
    // far the row being processed had been rewritten.
    renderLock.reset();
    hourglass.Release();
    ui_.MessageBox(kSyntaxMessage, kMsgOkOnly, {});
    ui_.MessageBox(working, kMsgOkOnly, {});
  }
}

void VXSearch::RunQueryRows(script::ScriptControl& engine, std::string& working) {
  const QueryColumns columns = GatherColumns(ListView1, SearchAttribute);
  const std::string lowerQuery = LowerCase(LastQuery);
  // The query is the same for every row: where its compiled form applies (and gives the
  // engine's answers), a row is evaluated by binding its values; any other row is rewritten and
  // evaluated as text.
  const std::optional<CompiledQuery> compiled =
      engine.CompiledRowsAgree() ? CompiledQuery::Compile(lowerQuery, columns) : std::nullopt;
  // The slots' cells are worked out once per column (kept from the load, or for later runs on
  // the same rows), and every row the compiled form decides is decided first, on several
  // threads; the verdicts are then applied in row order, and the other rows rewritten and
  // evaluated one by one, in that order as always.
  std::optional<RowVerdicts> verdicts;
  if (compiled) {
    if (!boundColumns_) boundColumns_ = std::make_unique<BoundColumns>();
    boundColumns_->Prepare(ListView1, compiled->Slots());
    verdicts = DecideRows(*compiled, *boundColumns_);
  }
  std::vector<std::string_view> cells(static_cast<std::size_t>(columns.Count()));
  forms::ListView::UpdateBatch batch(ListView1);
  const std::int64_t rows = ListView1.RowCount();
  for (std::int64_t row = 1; row <= rows; ++row) {
    std::optional<bool> hit;
    if (const auto index = static_cast<std::size_t>(row - 1);
        verdicts && !verdicts->exact.Has(index))
      hit = verdicts->selected.Has(index);
    if (!hit) {
      for (int c = 1; c <= columns.Count(); ++c)
        cells[static_cast<std::size_t>(c - 1)] = ListView1.CellAt(row, c);
      working = lowerQuery;
      RewriteRow(working, columns, cells);
      hit = ComparesEqualToTrue(engine.Eval(working));
    }
    ListView1.SetSelected(row, *hit);
    if (*hit) ++SelectedCount;
  }
}

}  // namespace vx
