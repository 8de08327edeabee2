// Layers for the action tests: a plain one and an annotated one, rows selected as a user
// clicks them, and the host's call log cut to the calls that matter.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "panel_fixture.h"

namespace vx::testing {

class ActionsTest : public PanelTest {
 protected:
  // A plain layer "Cities" with features c1 .. cn (Name "City i", Pop i * 1000), assigned.
  ItemId PlainLayer(int n) {
    const ItemId layer = Tree().AddGroup(0, "Cities");
    Tree().SetClientData(layer, "LayerBaseInfo", "cities-schema");
    for (int i = 1; i <= n; ++i)
      Feature(layer, "c" + std::to_string(i),
              AttributeText({{"Name", "0,20", "City " + std::to_string(i)},
                             {"Pop", "1,10", std::to_string(i * 1000)}}),
              i, -i);
    Assign(layer);
    return layer;
  }

  // An annotated layer "Towns": a group "features" with t1 .. tn, each naming its label l<i>
  // except those in `bare`, and a group "labels" with l1 .. ln; assigned.
  ItemId AnnotatedLayer(int n, const std::set<int>& bare = {}) {
    const ItemId layer = Tree().AddGroup(0, "Towns");
    Tree().SetClientData(layer, "LayerBaseInfo", "towns-schema");
    features = Tree().AddGroup(layer, "features");
    Tree().SetClientData(features, "LayerBaseInfo", "features-schema");
    labels = Tree().AddGroup(layer, "labels");
    for (int i = 1; i <= n; ++i) {
      const std::string label = bare.contains(i) ? "" : "l" + std::to_string(i);
      Feature(features, "t" + std::to_string(i),
              AttributeText({{"Name", "0,20", "Town " + std::to_string(i)}}, label), i, i);
      const std::string id = "l" + std::to_string(i);
      Tree().AddAnnotation(labels, id, viewer::FeatureData{id, double(i), double(i), 0, id});
    }
    Assign(layer);
    return layer;
  }

  // Leaves exactly `rows` (from 1) selected and clicks the table.
  void SelectRows(const std::vector<int>& rows) {
    for (std::int64_t r = 1; r <= Panel().ListView1.RowCount(); ++r)
      Panel().ListView1.SetSelected(r, false);
    for (int r : rows)
      Panel().ListView1.SetSelected(r, true);
    Panel().ListView1_Click();
  }

  // The item of the object with ID `objectId` (0 when none).
  ItemId Item(std::string_view objectId) { return Tree().ItemOfObject(objectId); }
  // The object IDs of the children of `group`, in order.
  std::vector<std::string> ObjectsIn(ItemId group) {
    std::vector<std::string> ids;
    for (ItemId c : Tree().Children(group))
      ids.emplace_back(Tree().IsObject(c) ? Tree().ObjectId(c) : Tree().Name(c));
    return ids;
  }
  // The object IDs of the children of the group named `name`; none when there is no group.
  std::vector<std::string> ObjectsNamed(std::string_view name) {
    const ItemId group = Tree().FindByName(name);
    return group == 0 ? std::vector<std::string>{} : ObjectsIn(group);
  }
  // The row texts of the table.
  std::vector<std::string> RowIds() {
    std::vector<std::string> ids;
    for (std::int64_t r = 1; r <= Panel().ListView1.RowCount(); ++r)
      ids.emplace_back(Panel().ListView1.RowText(r));
    return ids;
  }

  // Starts recording the host's calls.
  void StartLog() {
    host->Faults().ClearCallLog();
    host->Faults().EnableCallLog(true);
  }
  // The recorded calls of the operations whose names start with one of `prefixes`.
  std::vector<std::string> Log(std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : host->Faults().CallLog())
      for (std::string_view p : prefixes)
        if (line.starts_with(p)) {
          out.push_back(line);
          break;
        }
    return out;
  }
  // Every recorded call.
  const std::vector<std::string>& Log() { return host->Faults().CallLog(); }

  // Whether the host and the pointer are back at rest: no lock, no suspension, parameter 500
  // at 0 (when ever set), the default pointer.
  void ExpectAtRest() {
    EXPECT_EQ(host->RenderLockDepth(), 0);
    EXPECT_EQ(host->TreeUpdatesSuspended(), 0);
    if (auto p = host->RenderParam(500)) {
      EXPECT_EQ(*p, Variant(std::int16_t{0}));
    }
    EXPECT_EQ(ui.MousePointer(), kPointerDefault);
  }

  ItemId features = 0;  // the annotated layer's group of features
  ItemId labels = 0;    // the annotated layer's group of labels
};

}  // namespace vx::testing
