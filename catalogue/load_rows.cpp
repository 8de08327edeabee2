// Loading one result row per feature object of the layer, depth-first.
#include <span>
#include <vector>

#include "catalogue/attribute_scan.h"
#include "control/vxsearch.h"
#include "platform/error.h"

namespace vx {

// The walk is the pre-order of the layer's tree. Each level (group) arms its error trap when it
// reaches its first non-group item; an error at an armed level is shown and ends that level,
// and the enclosing level goes on with its next sibling. An error at a level not yet armed
// passes to the enclosing level, and from the outermost one to the caller. The levels are kept
// on an explicit stack so that deeply nested groups cannot overflow the call stack.
void VXSearch::LoadRows(std::string_view group) {
  struct Level {
    ItemId group;
    ItemId item = 0;
    bool armed = false;
  };
  enum class Step { Enter, Visit, Advance };

  const ItemId layer = ToLong(Variant(group));
  if (LoadRowsAtOnce(layer)) return;
  std::vector<Level> levels;
  levels.push_back({layer});
  // After the current level moved to its next item: visit it, or, when there is none, the
  // level is done and the enclosing one moves on.
  auto NextStep = [&levels] {
    if (levels.back().item != 0) return Step::Visit;
    levels.pop_back();
    return Step::Advance;
  };
  Step step = Step::Enter;
  while (!levels.empty()) {
    Level& level = levels.back();
    try {
      switch (step) {
        case Step::Enter:
          level.item = level.group == 0 ? 0 : KXTreeRef->GetNextItem(level.group, kFirstChild);
          step = NextStep();
          break;
        case Step::Visit:
          if (KXTreeRef->IsGroup(level.item) != 0) {
            levels.push_back({level.item});
            step = Step::Enter;
          } else {
            level.armed = true;
            LoadRow(level.item);
            step = Step::Advance;
          }
          break;
        case Step::Advance:
          level.item = KXTreeRef->GetNextItem(level.item, kNextSibling);
          step = NextStep();
          break;
      }
    } catch (const RuntimeError& error) {
      while (!levels.empty() && !levels.back().armed)
        levels.pop_back();
      if (levels.empty()) throw;
      ShowError(error);
      levels.pop_back();
      step = Step::Advance;
    }
  }
}

void VXSearch::LoadRow(ItemId item) {
  ObjectReadable = 1;
  const std::shared_ptr<Object> found = KXTreeRef->GetObject(item);
  if (!found) {
    ObjectReadable = 0;
    return;
  }
  const std::shared_ptr<KXObject> object = QueryInterface<KXObject>(found);
  Variant x, y, z, a, b, c;
  object->GetPosition(x, y, z, a, b, c);
  const std::string text = object->GetAttributeText();
  std::string_view annotation;
  if (HasAnnotations) annotation = CutAnnotationId(text);
  if (text.empty()) return;

  // The values are cut first and the row is added with all of them at once; a scan that fails
  // after the first value still leaves the row with the values cut so far, as adding the cells
  // one by one would.
  const int passes = ListView1.ColumnCount() - 4;
  if (passes <= 0) return;
  // The cells are written in place into a buffer kept from row to row.
  std::vector<std::string_view>& cells = rowCells_;
  const auto total = static_cast<std::size_t>(passes) + 4;
  if (cells.size() < total) cells.resize(total);
  FieldValueScanner scanner(text);
  std::string objectId;
  std::size_t filled = 0;  // the row exists once its first value, ID and position are there
  try {
    for (int i = 0; i < passes; ++i) {
      const std::string_view value = scanner.Next();
      if (i == 0) {
        objectId = object->GetObjectID();
        // Both coordinates in one reused buffer.
        std::string& position = rowPosition_;
        position.clear();
        AppendText(position, x);
        const std::size_t xEnd = position.size();
        AppendText(position, y);
        const std::string_view both(position);
        cells[0] = objectId;
        cells[1] = annotation;
        cells[2] = both.substr(0, xEnd);
        cells[3] = both.substr(xEnd);
      }
      cells[4 + static_cast<std::size_t>(i)] = value;
      filled = 5 + static_cast<std::size_t>(i);
    }
  } catch (const RuntimeError&) {
    if (filled > 0) ListView1.AddRow(std::span<const std::string_view>(cells.data(), filled));
    throw;
  }
  ListView1.AddRow(std::span<const std::string_view>(cells.data(), total));
}

}  // namespace vx
