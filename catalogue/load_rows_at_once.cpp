// Loading the result rows of a layer whose host reads its feature objects in one go
// (KXFeatureReader): the rows are made on several threads, a run of items each, and appended
// in the walk's order, each what LoadRow makes of its item. A layer where the walk would raise
// anywhere (an annotation ID without its closing quote, fewer values than columns, a row too
// large) is left to the item-by-item walk, which traps and shows the error where it arises.
#include <atomic>
#include <optional>
#include <vector>

#include "catalogue/attribute_scan.h"
#include "control/vxsearch.h"
#include "host/kx_feature_reader.h"
#include "platform/error.h"
#include "platform/parallel_runs.h"
#include "query/bound_columns.h"

namespace vx {

namespace {

// Items per run of the work shared out to threads.
constexpr std::size_t kRunItems = std::size_t{1} << 14;
// The most threads the rows are made on: the work is the load's largest, and grows with the
// threads as long as there are processors for them.
constexpr unsigned kLoadThreads = 16;

}  // namespace

bool VXSearch::LoadRowsAtOnce(ItemId group) {
  if (!KXTreeRef) return false;
  KXFeatureReader* reader = detail::InterfaceOf<KXFeatureReader>(KXTreeRef.get());
  if (!reader) return false;
  const int passes = ListView1.ColumnCount() - 4;
  if (passes <= 0) return false;
  std::optional<std::vector<ItemId>> items = reader->FeatureItems(group);
  if (!items) return false;

  const std::size_t count = items->size();
  const auto total = static_cast<std::size_t>(passes) + 4;
  const bool annotations = HasAnnotations;
  std::vector<forms::ListView::PackedRows> runs(RunCount(count, kRunItems));
  std::atomic<bool> raised{false};
  // The query columns are worked out from the cells as each row is made; they stand for the
  // table when every item gave a row, so that the k-th item's row is the k-th row.
  std::vector<int> numbers, texts;
  QueryColumnsToKeep(numbers, texts);
  BoundColumns::Rows kept(count, kRunItems, numbers, texts);
  std::atomic<bool> skipped{false};
  try {
    RunInParallel(
        runs.size(),
        [&](std::size_t r) {
          const RowRun run = RunOf(r, count, kRunItems);
          forms::ListView::PackedRows& rows = runs[r];
          KXFeatureReader::Feature feature;
          std::vector<std::string_view> cells(total);
          std::string position;
          try {
            for (std::size_t i = run.begin; i < run.end && !raised.load(std::memory_order_relaxed);
                 ++i) {
              reader->ReadFeature((*items)[i], feature);
              const std::string& text = feature.attributeText;
              std::string_view annotation;
              if (annotations) annotation = CutAnnotationId(text);
              if (text.empty()) {
                skipped = true;
                continue;
              }
              FieldValueScanner scanner(text);
              for (std::size_t k = 4; k < total; ++k)
                cells[k] = scanner.Next();
              position.clear();
              AppendText(position, Variant(feature.x));
              const std::size_t xEnd = position.size();
              AppendText(position, Variant(feature.y));
              const std::string_view both(position);
              cells[0] = feature.objectId;
              cells[1] = annotation;
              cells[2] = both.substr(0, xEnd);
              cells[3] = both.substr(xEnd);
              rows.Add(cells);
              kept.Put(r, i, cells);
            }
            rows.Trim();
          } catch (const RuntimeError&) {
            raised = true;
            throw;
          }
        },
        kLoadThreads);
    items.reset();
    // A table that cannot take the rows refuses them before any is appended.
    ListView1.AppendRows(runs);
  } catch (const RuntimeError&) {
    return false;
  }
  if (count > 0) ObjectReadable = 1;
  if (!skipped && boundColumns_) boundColumns_->Keep(ListView1, std::move(kept));
  return true;
}

}  // namespace vx
