// Fault injection and the call log of the reference host: faults by item, by object, on the
// Nth call and always, with their number, description and source reaching the caller.
#include <gtest/gtest.h>

#include <functional>

#include "host/kx_object.h"
#include "tests/raised_error.h"
#include "viewer/host/viewer_host.h"

namespace vx::viewer {
namespace {

// Three features in one layer: items 2, 3, 4 with object IDs o2, o3, o4.
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layer = host.Tree().AddGroup(0, "L");
    for (int i = 2; i <= 4; ++i)
      host.Tree().AddFeature(layer, "f", FeatureData{"o" + std::to_string(i), 1, 2, 0, "t"});
  }
  // Which of the items 2..4 fail GetObject: "ok" or the error number, per item.
  std::vector<int> GetObjectOutcomes() {
    std::vector<int> out;
    for (ItemId id = 2; id <= 4; ++id) {
      try {
        host.GetObject(id);
        out.push_back(0);
      } catch (const RuntimeError& e) {
        out.push_back(e.number());
      }
    }
    return out;
  }
  ViewerHost host;
  ItemId layer = 0;
};

TEST_F(FaultTest, ChosenItemsFailWithTheChosenError) {
  host.Faults().FailForItems("KXTree.GetObject", {3}, Failure{70, "Permission denied", "Mock"});
  EXPECT_EQ(testing::RaisedError([&] { host.GetObject(3); }),
            (testing::ErrorParts{70, "Permission denied", "Mock"}));
  EXPECT_EQ(GetObjectOutcomes(), (std::vector<int>{0, 70, 0}));
  // Other operations on the same item are not affected.
  EXPECT_EQ(host.IsGroup(3), 0);
}

TEST_F(FaultTest, NthCallFailsOnceCountingFromArming) {
  host.GetObject(2);  // before arming: not counted
  host.Faults().FailOnCall("KXTree.GetObject", 2);
  EXPECT_EQ(GetObjectOutcomes(), (std::vector<int>{0, 5, 0}));
  EXPECT_EQ(GetObjectOutcomes(), (std::vector<int>{0, 0, 0}));
}

TEST_F(FaultTest, AlwaysUntilDisarmed) {
  host.Faults().FailAlways("KXTree.GetObject");
  host.Faults().FailAlways("KXRender.SetRenderLock", Failure{7, "Out of memory", "X"});
  EXPECT_EQ(GetObjectOutcomes(), (std::vector<int>{5, 5, 5}));
  EXPECT_THROW(host.SetRenderLock(1), RuntimeError);
  EXPECT_EQ(host.RenderLockDepth(), 0);  // a failed call has no effect
  host.Faults().Disarm("KXTree.GetObject");
  EXPECT_EQ(GetObjectOutcomes(), (std::vector<int>{0, 0, 0}));
  EXPECT_THROW(host.SetRenderLock(1), RuntimeError);
  host.Faults().DisarmAll();
  EXPECT_FALSE(host.Faults().Active());
  host.SetRenderLock(1);
  EXPECT_EQ(host.RenderLockDepth(), 1);
}

TEST_F(FaultTest, ObjectCallsFailByObjectIdOrItem) {
  host.Faults().FailForObjects("KXObject.GetAttributeText", {"o3"});
  host.Faults().FailForItems("KXObject.GetObjectID", {4});
  host.Faults().FailForObjects("KXCreator.ObjectIDToItemID", {"o2"});
  std::vector<std::string> seen;
  for (ItemId id = 2; id <= 4; ++id) {
    auto object = QueryInterface<KXObject>(host.GetObject(id));
    std::string line;
    for (auto call : {&KXObject::GetAttributeText, &KXObject::GetObjectID}) {
      try {
        line += ((*object).*call)() + ";";
      } catch (const RuntimeError& e) {
        line += "err " + std::to_string(e.number()) + ";";
      }
    }
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"t;o2;", "err 5;o3;", "t;err 5;"}));
  EXPECT_THROW(host.ObjectIDToItemID("o2"), RuntimeError);
  EXPECT_EQ(host.ObjectIDToItemID("o3"), 3);
}

TEST_F(FaultTest, CallLogRecordsCallsInOrderWithArguments) {
  host.Faults().EnableCallLog(true);
  host.SetRenderLock(1);
  const ItemId g = host.CreateGroup("AttributeResult_[a] > 1", 0);
  host.CreateSubGroup("Shape", g);
  host.SetParam(500, Variant(std::int16_t{1}));
  host.EditItems(Variant::Array{Variant(std::int32_t{3}), Variant(std::int32_t{2})});
  QueryInterface<KXObject>(host.GetObject(2))->GetObjectID();
  Variant hit, x, h, y, e;
  host.PixelToWorld(5, 6, hit, x, h, y, e);
  EXPECT_THROW(host.MoveItem(99, 0), RuntimeError);  // failing calls are logged too
  host.SetRenderLock(0);
  host.Faults().EnableCallLog(false);
  host.SetRenderLock(1);  // not logged any more
  EXPECT_EQ(host.Faults().CallLog(), (std::vector<std::string>{
                                         "KXRender.SetRenderLock 1",
                                         "KXTree.CreateGroup \"AttributeResult_[a] > 1\" 0",
                                         "KXTree.CreateSubGroup \"Shape\" 5",
                                         "KXRender.SetParam 500 1",
                                         "KXTree.EditItems (3, 2)",
                                         "KXTree.GetObject 2",
                                         "KXObject.GetObjectID \"o2\"",
                                         "KXWindow.PixelToWorld 5 6",
                                         "KXTree.MoveItem 99 0",
                                         "KXRender.SetRenderLock 0",
                                     }));
  host.Faults().ClearCallLog();
  EXPECT_TRUE(host.Faults().CallLog().empty());
}

TEST_F(FaultTest, AFaultAfterTheEffectReportsItsErrorOnceTheCallHasDoneItsWork) {
  struct Case {
    std::string_view operation;
    std::function<void(ViewerHost&)> call;
    std::function<bool(ViewerHost&)> tookEffect;
  } cases[] = {
      {"KXRender.SetRenderLock", [](ViewerHost& h) { h.SetRenderLock(1); },
       [](ViewerHost& h) { return h.RenderLockDepth() == 1; }},
      {"KXTree.EnableTreeUpdates", [](ViewerHost& h) { h.EnableTreeUpdates(0); },
       [](ViewerHost& h) { return h.TreeUpdatesSuspended() == 1; }},
      {"KXWindow.SetMouseMode", [](ViewerHost& h) { h.SetMouseMode(1); },
       [](ViewerHost& h) { return h.MouseMode() == 1; }},
      {"KXTree.CreateGroup", [](ViewerHost& h) { h.CreateGroup("G", 0); },
       [](ViewerHost& h) { return h.Tree().FindByName("G") != 0; }},
      {"KXTree.DeleteItem", [](ViewerHost& h) { h.DeleteItem(3); },
       [](ViewerHost& h) { return !h.Tree().Exists(3); }},
      {"KXTree.SetClientData", [](ViewerHost& h) { h.SetClientData(2, "k", "v"); },
       [](ViewerHost& h) { return h.Tree().ClientData(2, "k") == "v"; }},
      {"KXCreator.CreatePolygon",
       [](ViewerHost& h) {
         std::shared_ptr<KXPolygon> polygon;
         h.CreatePolygon(Variant(std::int16_t{0}), 0, 0.5, 0, 2, -1, "BBox", polygon);
       },
       [](ViewerHost& h) { return h.Tree().FindByName("BBox") != 0; }},
  };
  for (const Strike strike : {Strike::Before, Strike::After}) {
    for (const Case& c : cases) {
      ViewerHost fresh;
      const ItemId group = fresh.Tree().AddGroup(0, "L");
      fresh.Tree().AddFeature(group, "f", FeatureData{"o2", 1, 2, 0, "t"});
      fresh.Tree().AddFeature(group, "g", FeatureData{"o3", 1, 2, 0, "t"});
      fresh.Faults().FailOnCall(c.operation, 1, Failure{71, "Late", "Mock", strike});
      EXPECT_EQ(testing::RaisedError([&] { c.call(fresh); }),
                (testing::ErrorParts{71, "Late", "Mock"}))
          << c.operation;
      EXPECT_EQ(c.tookEffect(fresh), strike == Strike::After) << c.operation;
    }
  }
  // Out values are set before the error is reported.
  host.Faults().FailAlways("KXObject.GetPosition", Failure{.strike = Strike::After});
  const auto object = QueryInterface<KXObject>(host.GetObject(2));
  ASSERT_TRUE(object);
  Variant x, y, z, a, b, c;
  EXPECT_EQ(testing::ErrorNumber([&] { object->GetPosition(x, y, z, a, b, c); }), 5);
  EXPECT_EQ(x, Variant(1.0));
  EXPECT_EQ(y, Variant(2.0));
}

TEST_F(FaultTest, OnlyHostOperationsCanBeArmed) {
  FaultInjector& faults = host.Faults();
  for (const char* name : {"KXTree.GetObjet", "GetObject", "kxtree.getobject", ""}) {
    EXPECT_THROW(faults.FailAlways(name), std::invalid_argument) << name;
    EXPECT_THROW(faults.FailOnCall(name, 1), std::invalid_argument) << name;
    EXPECT_THROW(faults.FailForItems(name, {2}), std::invalid_argument) << name;
    EXPECT_THROW(faults.FailForObjects(name, {"o2"}), std::invalid_argument) << name;
  }
  EXPECT_FALSE(faults.Active());
  // Every operation the host names in its call log can be armed.
  faults.EnableCallLog(true);
  host.SetRenderLock(1);
  host.SetRenderLock(0);
  host.FindItem("L");
  const ItemId g = host.CreateGroup("g", 0);
  host.SetVisibility(g, 0);
  host.GetClientData(g, "k");
  host.GetNextItem(layer, 11);
  host.IsGroup(2);
  host.EnableTreeUpdates(0);
  host.EnableTreeUpdates(1);
  auto object = QueryInterface<KXObject>(host.GetObject(2));
  Variant x, y, z, a, b, c;
  object->GetPosition(x, y, z, a, b, c);
  object->GetAttributeText();
  ASSERT_FALSE(faults.CallLog().empty());
  for (const std::string& line : faults.CallLog()) {
    const std::string name = line.substr(0, line.find(' '));
    EXPECT_TRUE(IsHostOperation(name)) << name;
    EXPECT_NO_THROW(faults.FailOnCall(name, 1)) << name;
  }
}

}  // namespace
}  // namespace vx::viewer
