// A panel hosted by the reference viewer, with headless UI services, for driving the panel as
// the host and a user would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/vxsearch.h"
#include "platform/error.h"
#include "platform/headless_ui.h"
#include "platform/objects.h"
#include "tests/raised_error.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host_registry.h"

namespace vx::testing {

// One field of a test attribute text: name, "t" attribute and value as written.
struct Field {
  std::string name;
  std::string t;
  std::string value;
};

// The attribute text of a feature with `fields`, optionally with an annotation ID.
inline std::string AttributeText(const std::vector<Field>& fields, std::string annotation = {}) {
  std::string text = "<FieldsData";
  if (!annotation.empty()) text += " AnnotationID=\"" + annotation + "\"";
  text += ">";
  for (const auto& f : fields) {
    text += "<" + f.name;
    if (!f.t.empty()) text += " t=\"" + f.t + "\"";
    text += ">" + f.value + "</" + f.name + ">";
  }
  return text + "</FieldsData>";
}

class PanelTest : public ::testing::Test {
 protected:
  PanelTest() { viewer::RegisterHostObjects(registry, host); }

  // Creates the panel (done lazily so a test can change the registry first).
  VXSearch& Panel() {
    if (!panel) panel = std::make_unique<VXSearch>(registry, ui);
    return *panel;
  }
  viewer::ObjectTree& Tree() { return host->Tree(); }

  // Adds a feature object under `parent`.
  ItemId Feature(ItemId parent, std::string id, std::string text, double x = 0, double y = 0) {
    return Tree().AddFeature(parent, id, viewer::FeatureData{id, x, y, 0, std::move(text)});
  }
  // Assigns the layer by item ID.
  void Assign(ItemId layer) { Panel().SetLayerID(std::to_string(layer)); }

  // The rows of the result table: row text then every sub-item.
  std::vector<std::vector<std::string>> Rows() {
    std::vector<std::vector<std::string>> rows;
    auto& list = Panel().ListView1;
    for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 1; c <= list.ColumnCount(); ++c)
        row.emplace_back(list.Cell(r, c));
      rows.push_back(std::move(row));
    }
    return rows;
  }
  std::vector<std::string> Headers() {
    std::vector<std::string> headers;
    auto& list = Panel().ListView1;
    for (int c = 1; c <= list.ColumnCount(); ++c)
      headers.push_back(list.ColumnText(c));
    return headers;
  }
  std::vector<std::pair<std::string, int>> Entries() {
    std::vector<std::pair<std::string, int>> entries;
    auto& box = Panel().SearchAttribute;
    for (int i = 0; i < box.ListCount(); ++i)
      entries.emplace_back(box.List(i), box.ItemData(i));
    return entries;
  }
  std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages)
      texts.push_back(m.text);
    return texts;
  }
  // The selected state of every row.
  std::vector<bool> Selection() {
    std::vector<bool> s;
    for (std::int64_t r = 1; r <= Panel().ListView1.RowCount(); ++r)
      s.push_back(Panel().ListView1.Selected(r));
    return s;
  }

  ObjectRegistry registry;
  HeadlessUi ui;
  std::shared_ptr<viewer::ViewerHost> host = std::make_shared<viewer::ViewerHost>();
  std::unique_ptr<VXSearch> panel;
};

}  // namespace vx::testing
