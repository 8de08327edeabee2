// Rebuilding the field list and the result columns from the assigned layer.
#include <optional>
#include <string>
#include <vector>

#include "control/busy.h"
#include "control/vxsearch.h"
#include "platform/error.h"
#include "query/bound_columns.h"

namespace vx {

namespace {

constexpr std::string_view kZeroSelected = "0 Objects Selected";

// The item ID held as decimal text, converted as for every host call.
ItemId ToItemId(std::string_view text) {
  return ToLong(Variant(text));
}

// The type code written at the start of a "t" attribute: the characters up to and including
// the first comma, read as a 16-bit integer ("2,8" gives 2). A missing attribute is Null (94),
// no comma or no digits before it a type mismatch (13), a code out of range an overflow (6).
std::int16_t TypeCodeOf(const Variant& t) {
  if (t.IsNull()) Raise(err::kInvalidUseOfNull);
  const std::string& text = t.AsString();
  const auto comma = text.find(',');
  const std::string_view head =
      comma == std::string::npos ? std::string_view{} : std::string_view(text).substr(0, comma + 1);
  return ToInteger(Variant(head));
}

}  // namespace

void VXSearch::QueryColumnsToKeep(std::vector<int>& numbers, std::vector<int>& texts) const {
  // X, Y and the numeric fields as numbers, the text fields as text (a text field's value
  // stands in a query only in a text test, any other field's only as a bare value).
  numbers.clear();
  texts.clear();
  for (int c = 3; c <= ListView1.ColumnCount(); ++c) {
    const int entry = c <= 4 ? 0 : c - 4;
    if (entry >= SearchAttribute.ListCount()) continue;
    (SearchAttribute.ItemData(entry) == 0 ? texts : numbers).push_back(c);
  }
}

void VXSearch::ReloadLayer() {
  bool cleared = false;
  try {
    RenderLockGuard renderLock(*KXRenderRef);
    // The columns removed and added and the rows loaded reach a view as one change, while the
    // table is hidden: a layer of many fields costs it one pass over the columns.
    std::optional<forms::ListView::UpdateBatch> batch(std::in_place, ListView1);
    ClearLayer();
    cleared = true;
    LoadCatalogue(LayerID);
    if (!boundColumns_) boundColumns_ = std::make_unique<BoundColumns>();
    {
      HiddenGuard hidden(ListView1);
      LoadRows(LayerID);
      batch.reset();
    }
    // The columns as queries read them, worked out once the rows are loaded, unless the load
    // worked them out as it made the rows.
    if (!boundColumns_->Follows(ListView1)) {
      std::vector<int> numbers, texts;
      QueryColumnsToKeep(numbers, texts);
      boundColumns_->Keep(ListView1, numbers, texts);
    }
    FoundObjects.SetCaption(kZeroSelected);
    renderLock.Release();
  } catch (...) {
    // Whatever ends the reload, no row of the previous layer stays: under the LayerID and
    // HasAnnotations now set, an action on one would reach the wrong items. The count display
    // follows the emptied table.
    if (!cleared) ClearLayer();
    FoundObjects.SetCaption(kZeroSelected);
    throw;
  }
}

void VXSearch::ClearLayer() {
  while (SearchAttribute.ListCount() > 0)
    SearchAttribute.RemoveItem(0);
  while (ListView1.ColumnCount() > 0)
    ListView1.RemoveColumn(1);
  // Every row goes, the last first; in one step, as the batch announces it anyway.
  ListView1.ClearRows();
  boundColumns_.reset();
  SelectedCount = 0;
}

void VXSearch::LoadCatalogue(std::string layerId) {
  if (const ItemId first = EnterLayer(layerId)) AddFieldColumns(first);
}

ItemId VXSearch::EnterLayer(std::string_view layerId) {
  ItemId id = ToItemId(layerId);
  if (id == 0) return 0;
  id = KXTreeRef->GetNextItem(id, kFirstChild);
  if (id == 0 || KXTreeRef->IsGroup(id) == 0) return id;
  // Annotated layer: the features sit in the layer's first child group, where the rows are
  // loaded from.
  HasAnnotations = true;
  LayerID = std::to_string(id);
  id = KXTreeRef->GetNextItem(id, kFirstChild);
  for (const PerformEntry& e : kPerformEntries)
    if (e.availability == PerformAvailability::kAnnotated) FindControl(e.control)->SetEnabled(true);
  return id;
}

void VXSearch::AddFieldColumns(ItemId first) {
  ListView1.AddColumn("ObjID", 0);
  ListView1.AddColumn("AnnotationID", 0);
  ListView1.AddColumn("X");
  ListView1.AddColumn("Y");
  const int pivot = SearchAttribute.AddItem("# Pivot Location #");
  SearchAttribute.SetItemData(pivot, 3);

  const std::shared_ptr<Object> object = KXTreeRef->GetObject(first);
  if (!object) {
    ObjectReadable = 0;
    return;
  }
  const std::shared_ptr<KXObject> feature = QueryInterface<KXObject>(object);
  const std::string text = feature->GetAttributeText();
  if (text.empty()) return;
  FieldsDocument->LoadXml(text);
  if (FieldsDocument->DocumentElement().IsEmpty()) {
    // Well-formed text the document could not take (a value longer than its parser allows) is
    // no layer without fields: the user is told which feature and why. Malformed text is.
    if (const std::string reason = FieldsDocument->ParseError(); !reason.empty())
      ShowError(RuntimeError(err::kInvalidProcedureCall,
                             "The attribute text of feature " + feature->GetObjectID() +
                                 " is well-formed but cannot be read: " + reason,
                             std::string(kPanelErrorSource)));
    return;
  }
  const XmlNode fields = FieldsDocument->SelectSingleNode("//FieldsData");
  if (fields.IsEmpty()) return;
  for (const XmlNode& field : fields.ChildNodes()) {
    const std::string name(field.TagName());
    const std::int16_t code = TypeCodeOf(field.GetAttribute("t"));
    const int entry = SearchAttribute.AddItem(name);
    SearchAttribute.SetItemData(entry, code);
    ListView1.AddColumn(name);
  }
}

}  // namespace vx
