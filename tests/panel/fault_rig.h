// A viewer and a panel made afresh for one run against a failing host, for the fault tests.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "panel_fixture.h"

namespace vx::testing {

// One viewer with a layer "aaa" and a panel over it, made afresh for every fault so that
// nothing carries over from one case to the next. The layer holds two cities and a group with
// a third; an annotated one holds them in a group "features" beside a group "labels" of their
// labels. The camera shows the map (x and y 10..90) as in the picking tests: pixel (160, 110)
// is map point (30, 70), pixel (240, 190) is (70, 30). Questions are answered Yes and the save
// dialog gives a shapefile in the test's temporary folder, one per test process.
struct Rig {
  explicit Rig(bool annotated) {
    viewer::RegisterHostObjects(registry, host);
    viewer::ObjectTree& tree = host->Tree();
    layer = tree.AddGroup(0, "aaa");
    tree.SetClientData(layer, "LayerBaseInfo", "aaa-schema");
    ItemId features = layer;
    ItemId labels = 0;
    if (annotated) {
      features = tree.AddGroup(layer, "features");
      labels = tree.AddGroup(layer, "labels");
    }
    City(features, labels, "p", "Paris", "2100000", 10, 10);
    City(features, labels, "r", "Rome", "2800000", 90, 90);
    City(tree.AddGroup(features, "more"), labels, "a", "Arles", "50000", 50, 50);
    panel = std::make_unique<VXSearch>(registry, ui);
    host->Window().SetCamera(viewer::Camera{50, 50, 0.5, 400, 300});
    ui.defaultAnswer = kAnswerYes;
    ui.defaultSavePath = ::testing::TempDir() + "vx_fault_" + std::to_string(::getpid()) + ".shp";
  }
  void City(ItemId parent, ItemId labels, std::string id, std::string city, std::string pop,
            double x, double y) {
    viewer::ObjectTree& tree = host->Tree();
    const std::string label = labels != 0 ? "l" + id : std::string();
    const std::string text = AttributeText({{"City", "0,20", city}, {"Pop", "1,10", pop}}, label);
    tree.AddFeature(parent, id, viewer::FeatureData{id, x, y, 0, text});
    if (labels != 0) tree.AddAnnotation(labels, label, viewer::FeatureData{label, x, y, 0, label});
  }
  void Assign() { panel->SetLayerID(std::to_string(layer)); }
  // The layer assigned and the area picker shown, as choosing "# Pivot Location #" leaves it.
  void Picker() {
    Assign();
    panel->SearchAttribute.SetListIndex(0);
    panel->SearchAttribute_Click();
  }
  // The layer assigned and Paris and Rome selected by a query.
  void Selected() {
    Assign();
    panel->Query.SetText("[Pop] > 1000000");
    panel->NewSearch_Click();
  }
  // How often `operation` was called since the log was turned on.
  std::size_t CallsOf(std::string_view operation) const {
    std::size_t n = 0;
    for (const std::string& line : host->Faults().CallLog())
      if (line == operation || line.starts_with(std::string(operation) + " ")) ++n;
    return n;
  }
  ObjectRegistry registry;
  HeadlessUi ui;
  std::shared_ptr<viewer::ViewerHost> host = std::make_shared<viewer::ViewerHost>();
  std::unique_ptr<VXSearch> panel;
  ItemId layer = 0;
};

}  // namespace vx::testing
