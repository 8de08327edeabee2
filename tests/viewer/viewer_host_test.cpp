// The reference host through the interfaces the panel uses: tree walks and edits, object
// kinds, creation, the render lock and frames, window picking, events and the edit set.
#include "viewer/host/viewer_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "host/kx_item.h"
#include "host/kx_object.h"
#include "host/kx_polygon.h"
#include "tests/raised_error.h"

namespace vx::viewer {
namespace {

using ::testing::HasSubstr;

FeatureData Obj(std::string id, double x, double y, std::string text = "") {
  return FeatureData{std::move(id), x, y, 7, std::move(text)};
}

// Expects `call` to raise a host error with `number` and a description containing `words`.
void ExpectHostError(const std::function<void()>& call, int number, std::string_view words) {
  const std::optional<testing::ErrorParts> e = testing::RaisedError(call);
  ASSERT_TRUE(e) << "no error raised; expected: " << words;
  EXPECT_EQ(e->number, number) << e->description;
  EXPECT_THAT(e->description, HasSubstr(std::string(words)));
  EXPECT_EQ(e->source, kViewerErrorSource);
}

// Layer group L (1): features f1 (2) at (10, 20), f2 (3) at (30, 60); group G (4) holding
// label a1 (5); an item without object (6). Group M (7) at top level.
class ViewerHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjectTree& t = host->Tree();
    layer = t.AddGroup(0, "L");
    f1 =
        t.AddFeature(layer, "f1", Obj("o1", 10, 20, "<FieldsData><a t=\"0,8\">x</a></FieldsData>"));
    f2 = t.AddFeature(layer, "f2", Obj("o2", 30, 60));
    inner = t.AddGroup(layer, "G");
    a1 = t.AddAnnotation(inner, "a1", Obj("L1", 20, 40));
    empty = t.AddEmpty(layer, "none");
    other = t.AddGroup(0, "M");
  }
  std::shared_ptr<ViewerHost> host = std::make_shared<ViewerHost>();
  ItemId layer, f1, f2, inner, a1, empty, other;
};

TEST_F(ViewerHostTest, WalksTheTreeInOrder) {
  EXPECT_EQ(host->GetNextItem(0, kFirstChild), layer);
  EXPECT_EQ(host->GetNextItem(layer, kNextSibling), other);
  EXPECT_EQ(host->GetNextItem(other, kNextSibling), 0);
  std::vector<ItemId> children;
  for (ItemId i = host->GetNextItem(layer, kFirstChild); i != 0;
       i = host->GetNextItem(i, kNextSibling))
    children.push_back(i);
  EXPECT_EQ(children, (std::vector<ItemId>{f1, f2, inner, empty}));
  EXPECT_EQ(host->GetNextItem(f1, kFirstChild), 0);
  EXPECT_NE(host->IsGroup(inner), 0);
  EXPECT_EQ(host->IsGroup(f1), 0);
  EXPECT_EQ(host->IsGroup(empty), 0);
  EXPECT_EQ(host->FindItem("G"), inner);
  EXPECT_EQ(host->FindItem("nothing"), 0);
}

TEST_F(ViewerHostTest, FailingCallsRaiseWithTheViewersSource) {
  host->Tree().Remove(f2);
  const struct {
    const char* name;
    std::function<void()> call;
    int number;
    const char* words;
  } cases[] = {
      {"unknown relation", [&] { host->GetNextItem(layer, 12); }, 5, "unknown relation 12"},
      {"next of dead item", [&] { host->GetNextItem(f2, kNextSibling); }, 5, "no item 3"},
      {"child of unknown item", [&] { host->GetNextItem(99, kFirstChild); }, 5, "no item 99"},
      {"sibling of 0", [&] { host->GetNextItem(0, kNextSibling); }, 5, "no item 0"},
      {"IsGroup of dead", [&] { host->IsGroup(f2); }, 5, "KXTree.IsGroup: no item 3"},
      {"GetObject of unknown", [&] { host->GetObject(-1); }, 5, "no item -1"},
      {"move into itself", [&] { host->MoveItem(layer, layer); }, 5, "into itself"},
      {"move into own subtree", [&] { host->MoveItem(layer, inner); }, 5, "into itself"},
      {"move into a feature", [&] { host->MoveItem(f1, a1); }, 5, "not a group"},
      {"move a dead item", [&] { host->MoveItem(f2, other); }, 5, "no item 3"},
      {"delete a dead item", [&] { host->DeleteItem(f2); }, 5, "no item 3"},
      {"visibility of dead", [&] { host->SetVisibility(f2, 1); }, 5, "no item 3"},
      {"client data of dead", [&] { host->GetClientData(f2, "k"); }, 5, "no item 3"},
      {"set client data of dead", [&] { host->SetClientData(f2, "k", "v"); }, 5, "no item 3"},
      {"group with a parent", [&] { host->CreateGroup("x", layer); }, 5, "parent must be 0"},
      {"subgroup of a feature", [&] { host->CreateSubGroup("x", f1); }, 5, "not a group"},
      {"subgroup of none", [&] { host->CreateSubGroup("x", 0); }, 5, "no item 0"},
      {"layer of a feature", [&] { host->GetLayer(f1); }, 5, "not a group"},
      {"unknown object ID", [&] { host->ObjectIDToItemID("o2"); }, 5, "no object with ID \"o2\""},
      {"edit set not an array", [&] { host->EditItems(Variant(std::int32_t{2})); }, 13, "array"},
      {"edit set of Integers", [&] { host->EditItems(Variant::Array{Variant(std::int16_t{2})}); },
       13, "element 0 is Integer"},
      {"edit set with dead item",
       [&] {
         host->EditItems(Variant::Array{Variant(f1), Variant(f2)});
       },
       5, "no item 3"},
      {"unlock unlocked", [&] { host->SetRenderLock(0); }, 5, "not locked"},
      {"lock value 2", [&] { host->SetRenderLock(2); }, 5, "expected 1 or 0"},
      {"resume unsuspended", [&] { host->EnableTreeUpdates(1); }, 5, "not suspended"},
      {"layer param not a number", [&] { host->GetLayer(layer)->SetParam(5300, Variant("x")); }, 13,
       "needs a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectHostError(c.call, c.number, c.words);
  }
  EXPECT_EQ(host->Tree().Size(), 6u);  // no failing call changed the tree
  EXPECT_EQ(host->Tree().Parent(layer), 0);
  EXPECT_TRUE(host->EditSet().empty());
}

TEST_F(ViewerHostTest, GetObjectKindsAndFeatureData) {
  EXPECT_EQ(host->GetObject(layer), nullptr);
  EXPECT_EQ(host->GetObject(empty), nullptr);
  auto object = QueryInterface<KXObject>(host->GetObject(f1));
  Variant x, y, z, a, b, c;
  object->GetPosition(x, y, z, a, b, c);
  EXPECT_EQ(x, Variant(10.0));
  EXPECT_EQ(y, Variant(20.0));
  EXPECT_EQ(z, Variant(7.0));
  EXPECT_TRUE(a.IsEmpty() && b.IsEmpty() && c.IsEmpty());
  EXPECT_EQ(object->GetObjectID(), "o1");
  EXPECT_EQ(object->GetAttributeText(), "<FieldsData><a t=\"0,8\">x</a></FieldsData>");
  EXPECT_EQ(QueryInterface<KXObject>(host->GetObject(a1))->GetObjectID(), "L1");

  // A handle still held keeps its object while later calls hand out others.
  auto second = QueryInterface<KXObject>(host->GetObject(f2));
  EXPECT_EQ(object->GetObjectID(), "o1");
  EXPECT_EQ(second->GetObjectID(), "o2");
  object.reset();
  second.reset();
  for (ItemId id : {f1, f2, a1, f2})
    EXPECT_EQ(QueryInterface<KXObject>(host->GetObject(id))->GetObjectID(),
              host->Tree().Feature(id)->objectId);

  // A handle whose item was deleted fails instead of reading freed data.
  auto stale = QueryInterface<KXObject>(host->GetObject(f2));
  host->DeleteItem(f2);
  ExpectHostError([&] { stale->GetAttributeText(); }, 5, "the object of item 3 was deleted");
}

TEST_F(ViewerHostTest, PolygonsThroughTheCreator) {
  std::shared_ptr<KXPolygon> polygon;
  host->CreatePolygon(Variant(std::int16_t{0}), 0, 0.5, 0, 2, -1, "BBox", polygon);
  ASSERT_NE(polygon, nullptr);
  const ItemId id = host->FindItem("BBox");
  EXPECT_EQ(host->Tree().Parent(id), 0);
  EXPECT_EQ(host->Tree().Kind(id), ItemKind::Polygon);
  for (int i = 0; i < 4; ++i)
    polygon->AddPoint(1, 1.0, 2, 0);
  polygon->SetPoint(2, 5, 1.0, 6, 0);
  ASSERT_EQ(host->Tree().Vertices(id).size(), 4u);
  EXPECT_EQ(host->Tree().Vertices(id)[2].x, 5);
  EXPECT_EQ(host->Tree().Vertices(id)[2].y, 6);
  EXPECT_EQ(host->Tree().Vertices(id)[1].x, 1);
  ExpectHostError([&] { polygon->SetPoint(4, 0, 1, 0, 0); }, 9, "Subscript out of range");
  ExpectHostError([&] { polygon->SetPoint(-1, 0, 1, 0, 0); }, 9, "Subscript out of range");

  auto item = std::dynamic_pointer_cast<KXItem>(polygon);
  ASSERT_NE(item, nullptr);
  item->SetOption(0);
  EXPECT_EQ(host->ItemOption(id), 0);
  // GetObject on the polygon item offers the same two interfaces, but no KXObject.
  auto found = host->GetObject(id);
  EXPECT_NE(std::dynamic_pointer_cast<KXPolygon>(found), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<KXItem>(found), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<KXObject>(found), nullptr);
  EXPECT_EQ(host->ObjectIDToItemID("o2"), f2);
}

TEST_F(ViewerHostTest, TreeEditsThroughKXTree) {
  const ItemId result = host->CreateGroup("AttributeResult_x", 0);
  const ItemId shape = host->CreateSubGroup("Shape", result);
  EXPECT_EQ(host->Tree().Children(0), (std::vector<ItemId>{layer, other, result}));
  EXPECT_EQ(host->Tree().Parent(shape), result);
  host->MoveItem(f1, shape);
  host->MoveItem(a1, 0);
  EXPECT_EQ(host->Tree().Children(shape), (std::vector<ItemId>{f1}));
  EXPECT_EQ(host->Tree().Children(layer), (std::vector<ItemId>{f2, inner, empty}));
  EXPECT_EQ(host->Tree().Parent(a1), 0);
  host->SetVisibility(f2, 0);
  EXPECT_FALSE(host->Tree().Visible(f2));
  host->SetVisibility(f2, 1);
  EXPECT_TRUE(host->Tree().Visible(f2));
  host->SetClientData(result, "LayerBaseInfo", "info");
  EXPECT_EQ(host->GetClientData(result, "LayerBaseInfo"), "info");
  EXPECT_EQ(host->GetClientData(result, "other"), "");
  host->GetLayer(layer)->SetParam(5300, Variant(result));
  EXPECT_EQ(host->Tree().LayerParam(layer, 5300), result);
  auto resultLayer = host->GetLayer(result);
  host->DeleteItem(result);
  EXPECT_FALSE(host->Tree().Exists(f1));
  EXPECT_EQ(host->FindItem("Shape"), 0);
  ExpectHostError([&] { host->ObjectIDToItemID("o1"); }, 5, "no object");
  ExpectHostError([&] { resultLayer->SetParam(1, Variant(1.0)); }, 5, "no item 8");
}

TEST_F(ViewerHostTest, EditSetAndTreeUpdateDepth) {
  host->EditItems(Variant::Array{Variant(f2), Variant(f1)});
  EXPECT_EQ(host->EditSet(), (std::vector<ItemId>{f2, f1}));
  host->EditItems(Variant::Array{});
  EXPECT_TRUE(host->EditSet().empty());
  host->EnableTreeUpdates(0);
  host->EnableTreeUpdates(0);
  EXPECT_EQ(host->TreeUpdatesSuspended(), 2);
  host->EnableTreeUpdates(1);
  host->EnableTreeUpdates(1);
  EXPECT_EQ(host->TreeUpdatesSuspended(), 0);
}

// Counts the events it receives and can leave the handled flag set.
class RecordingSink : public KXEvents {
 public:
  void OnLButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t& handled) override {
    presses.push_back({1, flags, x, y});
    if (setHandled) handled = 1;
  }
  void OnRButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t&) override {
    presses.push_back({2, flags, x, y});
  }
  void OnFrame() override { ++frames; }
  std::vector<std::array<std::int32_t, 4>> presses;  // button, flags, x, y
  int frames = 0;
  bool setHandled = false;
};

TEST_F(ViewerHostTest, RenderLockSuppressesFrames) {
  auto sink1 = std::make_shared<RecordingSink>();
  auto sink2 = std::make_shared<RecordingSink>();
  host->Advise(sink1);
  host->Advise(sink2);
  int drawn = 0;
  host->SetFrameDrawer([&] { ++drawn; });
  EXPECT_TRUE(host->RenderFrame());
  host->SetRenderLock(1);
  host->SetRenderLock(1);
  host->SetRenderLock(0);
  EXPECT_EQ(host->RenderLockDepth(), 1);
  EXPECT_FALSE(host->RenderFrame());
  host->SetRenderLock(0);
  EXPECT_TRUE(host->RenderFrame());
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(host->FramesDrawn(), 2u);
  EXPECT_EQ(sink1->frames, 2);
  EXPECT_EQ(sink2->frames, 2);
  host->SetParam(500, Variant(std::int16_t{1}));
  EXPECT_EQ(host->RenderParam(500), Variant(std::int16_t{1}));
  EXPECT_EQ(host->RenderParam(501), std::nullopt);
}

TEST_F(ViewerHostTest, EventsReachLiveSinksOnly) {
  auto kept = std::make_shared<RecordingSink>();
  auto dropped = std::make_shared<RecordingSink>();
  auto removed = std::make_shared<RecordingSink>();
  host->Advise(kept);
  host->Advise(dropped);
  host->Advise(removed);
  host->Unadvise(removed.get());
  dropped.reset();
  EXPECT_EQ(host->SinkCount(), 1u);
  EXPECT_EQ(host->FireLButtonDown(4, 10, 20), 0);
  kept->setHandled = true;
  EXPECT_EQ(host->FireLButtonDown(0, 1, 2), 1);
  host->FireRButtonDown(0, 3, 4);
  host->RenderFrame();
  EXPECT_EQ(kept->presses,
            (std::vector<std::array<std::int32_t, 4>>{{1, 4, 10, 20}, {1, 0, 1, 2}, {2, 0, 3, 4}}));
  EXPECT_EQ(kept->frames, 1);
  EXPECT_TRUE(removed->presses.empty());
  EXPECT_EQ(removed->frames, 0);
}

TEST_F(ViewerHostTest, PixelToWorldPicksInsideTheExtent) {
  // Objects span x 10..30, y 20..60. Camera: centre (20, 40), 0.1 map units per pixel, 400x300.
  host->Window().SetCamera(Camera{20, 40, 0.1, 400, 300});
  const struct {
    std::int32_t px, py;
    std::int32_t hit;
    double x, y;
  } cases[] = {
      {200, 150, kHitMap, 20, 40},    // the centre
      {100, 150, kHitMap, 10, 40},    // on the western edge
      {300, 50, kHitMap, 30, 50},     // map y grows northwards, pixel y downwards
      {99, 150, kHitNothing, 0, 0},   // just west of the extent
      {200, 360, kHitNothing, 0, 0},  // south of it, below the view
      {200, 349, kHitMap, 20, 20.1},  // just inside the southern edge
  };
  Variant hit(std::int32_t{0}), x, h, y, extra(std::int32_t{0});
  for (const auto& c : cases) {
    host->PixelToWorld(c.px, c.py, hit, x, h, y, extra);
    EXPECT_EQ(hit, Variant(c.hit)) << c.px << "," << c.py;
    EXPECT_EQ(h, Variant(0.0));
    if (c.hit == kHitMap) {
      EXPECT_DOUBLE_EQ(x.AsDouble(), c.x);
      EXPECT_DOUBLE_EQ(y.AsDouble(), c.y);
    }
  }
  // Deleting the object at (30, 60) shrinks the extent to x 10..20, y 20..40.
  host->DeleteItem(f2);
  host->PixelToWorld(300, 50, hit, x, h, y, extra);
  EXPECT_EQ(hit, Variant(kHitNothing));
  host->PixelToWorld(150, 250, hit, x, h, y, extra);  // (15, 30)
  EXPECT_EQ(hit, Variant(kHitMap));
  // An explicit extent replaces the objects' bounding box.
  host->SetMapExtent(Extent{-1000, -1000, 1000, 1000});
  host->PixelToWorld(0, 0, hit, x, h, y, extra);
  EXPECT_EQ(hit, Variant(kHitMap));
  EXPECT_DOUBLE_EQ(x.AsDouble(), 0);
  EXPECT_DOUBLE_EQ(y.AsDouble(), 55);
}

// Object IDs are mapped to their items whatever order they are asked in (backwards, forwards,
// in steps, a feature and its label in turn, at random) and however the tree changed between.
TEST(ViewerHostLookups, EveryOrderFindsTheSameItems) {
  ViewerHost host;
  ObjectTree& tree = host.Tree();
  const ItemId group = tree.AddGroup(0, "g");
  constexpr int kCount = 60;
  for (int i = 0; i < kCount; ++i) {
    tree.AddFeature(group, "f" + std::to_string(i), Obj("f" + std::to_string(i), 0, 0));
    tree.AddAnnotation(group, "l" + std::to_string(i), Obj("l" + std::to_string(i), 0, 0));
  }
  std::vector<std::string> backwards, forwards, steps, pairs, scattered;
  for (int i = kCount - 1; i >= 0; --i) {
    backwards.push_back("f" + std::to_string(i));
    pairs.push_back("f" + std::to_string(i));
    pairs.push_back("l" + std::to_string(i));
    if (i % 3 == 0) steps.push_back("l" + std::to_string(i));
  }
  for (int i = 0; i < kCount; ++i) {
    forwards.push_back("l" + std::to_string(i));
    scattered.push_back((i % 2 ? "f" : "l") + std::to_string((i * 37) % kCount));
  }
  for (const auto* order : {&backwards, &forwards, &steps, &pairs, &scattered, &pairs}) {
    for (const std::string& id : *order)
      ASSERT_EQ(host.ObjectIDToItemID(id), tree.ItemOfObject(id)) << id;
    // Items beside the last answers go, and their IDs are asked for again.
    const ItemId gone = host.ObjectIDToItemID(order->back());
    tree.Remove(gone);
    ExpectHostError([&] { host.ObjectIDToItemID(order->back()); }, 5, "no object");
    tree.AddFeature(group, "again", Obj(order->back(), 0, 0));
    EXPECT_EQ(host.ObjectIDToItemID(order->back()), tree.LastId());
  }
}

TEST(ViewerHostMap, EmptyMapHasNoHits) {
  ViewerHost empty;
  Variant hit, x, h, y, extra;
  empty.PixelToWorld(400, 300, hit, x, h, y, extra);
  EXPECT_EQ(hit, Variant(kHitNothing));
}

TEST_F(ViewerHostTest, ViewRectMouseAndModes) {
  host->Window().SetCamera(Camera{0, 0, 2, 640, 480});
  host->SetMousePosition(17, -3);
  Variant l, t, w, h, buttons, mx, my;
  host->GetViewRect(l, t, w, h);
  EXPECT_EQ((std::vector<Variant>{l, t, w, h}),
            (std::vector<Variant>{std::int32_t{0}, std::int32_t{0}, std::int32_t{640},
                                  std::int32_t{480}}));
  host->GetMouseInfo(buttons, mx, my);
  EXPECT_EQ(mx, Variant(std::int32_t{17}));
  EXPECT_EQ(my, Variant(std::int32_t{-3}));
  host->SetMouseMode(1);
  host->SetCursorFile("/lib/cursor_m.cur");
  EXPECT_EQ(host->MouseMode(), 1);
  EXPECT_EQ(host->CursorFile(), "/lib/cursor_m.cur");
}

TEST(ViewerHostRegistry, CreatingTheProgIdYieldsTheSameHost) {
  ObjectRegistry registry;
  auto host = std::make_shared<ViewerHost>();
  RegisterViewerHost(registry, host);
  auto kx = registry.CreateAs<KX>(kHostProgId);
  EXPECT_EQ(dynamic_cast<ViewerHost*>(kx.get()), host.get());
  EXPECT_EQ(registry.Create(kHostProgId), registry.Create(kHostProgId));
  std::shared_ptr<Object> object = kx;
  EXPECT_EQ(QueryInterface<KXTree>(object).get(), static_cast<KXTree*>(host.get()));
  EXPECT_NE(QueryInterface<KXRender>(object), nullptr);
  EXPECT_NE(QueryInterface<KXWindow>(object), nullptr);
  EXPECT_NE(QueryInterface<KXCreator>(object), nullptr);
}

// Items moved one by one into a group keep the order they had where they came from, whether
// they are moved from the last to the first (as the panel's actions visit their rows) or from
// the first to the last; a move back puts them where they were.
TEST(ViewerHostMoves, ItemsMovedOneByOneKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, char>> moves;  // item name, then target: G, H or S
    std::vector<std::string> g, h, s;                 // the children of G, H and S after them
  } cases[] = {
      {"every third, last to first",
       {{"s9", 'G'}, {"s6", 'G'}, {"s3", 'G'}, {"s0", 'G'}},
       {"s0", "s3", "s6", "s9"},
       {},
       {"s1", "s2", "s4", "s5", "s7", "s8"}},
      {"every third, first to last",
       {{"s0", 'G'}, {"s3", 'G'}, {"s6", 'G'}, {"s9", 'G'}},
       {"s0", "s3", "s6", "s9"},
       {},
       {"s1", "s2", "s4", "s5", "s7", "s8"}},
      {"neighbours, last to first",
       {{"s2", 'G'}, {"s1", 'G'}, {"s0", 'G'}},
       {"s0", "s1", "s2"},
       {},
       {"s3", "s4", "s5", "s6", "s7", "s8", "s9"}},
      {"objects and their labels into two groups in turn",
       {{"s8", 'G'}, {"t8", 'H'}, {"s5", 'G'}, {"t5", 'H'}, {"s1", 'G'}, {"t1", 'H'}},
       {"s1", "s5", "s8"},
       {"t1", "t5", "t8"},
       {"s0", "s2", "s3", "s4", "s6", "s7", "s9"}},
      {"gathered from the last, put back from the first",
       {{"s7", 'G'},
        {"s4", 'G'},
        {"s2", 'G'},
        {"s2", 'S'},
        {"s3", 'S'},
        {"s4", 'S'},
        {"s5", 'S'},
        {"s6", 'S'},
        {"s7", 'S'},
        {"s8", 'S'},
        {"s9", 'S'}},
       {},
       {},
       {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}},
      {"from two groups: each after the last",
       {{"s9", 'G'}, {"t9", 'G'}, {"s0", 'G'}},
       {"s9", "t9", "s0"},
       {},
       {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHost host;
    ObjectTree& t = host.Tree();
    const ItemId s = t.AddGroup(0, "S"), labels = t.AddGroup(0, "T");
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(i);
      t.AddFeature(s, "s" + n, Obj("s" + n, i, 0));
      t.AddAnnotation(labels, "t" + n, Obj("t" + n, i, 0));
    }
    const ItemId g = host.CreateGroup("G", 0), h = host.CreateGroup("H", 0);
    for (const auto& [item, target] : c.moves)
      host.MoveItem(t.FindByName(item), target == 'G' ? g : target == 'H' ? h : s);
    const auto names = [&t](ItemId group) {
      std::vector<std::string> out;
      for (const ItemId id : t.Children(group))
        out.emplace_back(t.Name(id));
      return out;
    };
    EXPECT_EQ(names(g), c.g);
    EXPECT_EQ(names(h), c.h);
    EXPECT_EQ(names(s), c.s);
  }
}

}  // namespace
}  // namespace vx::viewer
