// The object tree: order of children, moves, deletes (also of very deep subtrees) and the
// name and object ID indexes after each change.
#include "viewer/tree/object_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vx::viewer {
namespace {

FeatureData Obj(std::string id, double x = 0, double y = 0) {
  return FeatureData{std::move(id), x, y, 0, ""};
}

// A tree: group A (1) with features f1 (2), f2 (3) and group B (4) holding f3 (5); group C (6).
class ObjectTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = tree.AddGroup(0, "A");
    f1 = tree.AddFeature(a, "f", Obj("o1"));
    f2 = tree.AddFeature(a, "f", Obj("o2"));
    b = tree.AddGroup(a, "B");
    f3 = tree.AddFeature(b, "f", Obj("o3"));
    c = tree.AddGroup(0, "C");
  }
  ObjectTree tree;
  ItemId a, f1, f2, b, f3, c;
};

TEST_F(ObjectTreeTest, IdsInCreationOrderAndChildrenInOrder) {
  EXPECT_EQ((std::vector<ItemId>{1, 2, 3, 4, 5, 6}), (std::vector<ItemId>{a, f1, f2, b, f3, c}));
  EXPECT_EQ(tree.Children(0), (std::vector<ItemId>{a, c}));
  EXPECT_EQ(tree.Children(a), (std::vector<ItemId>{f1, f2, b}));
  EXPECT_EQ(tree.FirstChild(0), a);
  EXPECT_EQ(tree.NextSibling(f2), b);
  EXPECT_EQ(tree.NextSibling(b), 0);
  EXPECT_EQ(tree.Parent(f3), b);
  EXPECT_EQ(tree.Size(), 6u);
  EXPECT_TRUE(tree.Visible(f3));
}

// The walk from a root, each item with its depth, where `step` says what to do after an item.
TEST_F(ObjectTreeTest, WalksInPreOrderWithDepths) {
  using Visits = std::vector<std::pair<ItemId, int>>;
  const auto into = [](ItemId) { return WalkStep::Into; };
  struct Case {
    const char* what;
    ItemId root;
    std::function<WalkStep(ItemId)> step;
    Visits visits;
  } cases[] = {
      {"every item", 0, into, {{a, 0}, {f1, 1}, {f2, 1}, {b, 1}, {f3, 2}, {c, 0}}},
      {"a subtree", a, into, {{a, 0}, {f1, 1}, {f2, 1}, {b, 1}, {f3, 2}}},
      {"a subtree ending below its root", b, into, {{b, 0}, {f3, 1}}},
      {"an item with siblings after it", f2, into, {{f2, 0}}},
      {"over a group",
       0,
       [&](ItemId id) { return id == b ? WalkStep::Over : WalkStep::Into; },
       {{a, 0}, {f1, 1}, {f2, 1}, {b, 1}, {c, 0}}},
      {"over a top-level group",
       0,
       [&](ItemId id) { return id == a ? WalkStep::Over : WalkStep::Into; },
       {{a, 0}, {c, 0}}},
      {"stopped",
       0,
       [&](ItemId id) { return id == f2 ? WalkStep::Stop : WalkStep::Into; },
       {{a, 0}, {f1, 1}, {f2, 1}}},
      {"an unknown root", 99, into, {}},
  };
  for (const Case& c : cases) {
    Visits seen;
    tree.Walk(c.root, [&](ItemId id, int depth) {
      seen.emplace_back(id, depth);
      return c.step(id);
    });
    EXPECT_EQ(seen, c.visits) << c.what;
  }
  // A visitor that returns nothing walks into every item; a removed root walks nothing.
  Visits seen;
  tree.Walk(a, [&](ItemId id, int depth) { seen.emplace_back(id, depth); });
  EXPECT_EQ(seen, cases[1].visits);
  tree.Remove(b);
  seen.clear();
  tree.Walk(b, [&](ItemId id, int depth) { seen.emplace_back(id, depth); });
  EXPECT_TRUE(seen.empty());
}

TEST_F(ObjectTreeTest, RefusesBadAdds) {
  EXPECT_EQ(tree.AddFeature(a, "dup", Obj("o2")), 0);  // object ID taken
  EXPECT_EQ(tree.AddGroup(99, "x"), 0);                // unknown parent
  EXPECT_EQ(tree.Size(), 6u);
  EXPECT_EQ(tree.AddGroup(0, "next"), 7);  // refused adds used no ID
}

TEST_F(ObjectTreeTest, MoveAppendsAndRefusesCycles) {
  EXPECT_TRUE(tree.Move(f1, c));
  EXPECT_EQ(tree.Children(a), (std::vector<ItemId>{f2, b}));
  EXPECT_EQ(tree.Children(c), (std::vector<ItemId>{f1}));
  EXPECT_TRUE(tree.Move(f2, a));  // to the end of its own parent
  EXPECT_EQ(tree.Children(a), (std::vector<ItemId>{b, f2}));
  EXPECT_FALSE(tree.Move(a, a));
  EXPECT_FALSE(tree.Move(a, b));  // into its own subtree
  EXPECT_TRUE(tree.Move(b, 0));
  EXPECT_EQ(tree.Children(0), (std::vector<ItemId>{a, c, b}));
  EXPECT_EQ(tree.Parent(b), 0);
}

TEST_F(ObjectTreeTest, RemoveSubtreeUpdatesLinksAndIndexes) {
  tree.SetClientData(f3, "k", "v");
  tree.Remove(b);
  EXPECT_FALSE(tree.Exists(b));
  EXPECT_FALSE(tree.Exists(f3));
  EXPECT_EQ(tree.Children(a), (std::vector<ItemId>{f1, f2}));
  EXPECT_EQ(tree.NextSibling(f2), 0);
  EXPECT_EQ(tree.ItemOfObject("o3"), 0);
  EXPECT_EQ(tree.ItemOfObject("o2"), f2);
  EXPECT_EQ(tree.FindByName("B"), 0);
  EXPECT_EQ(tree.ClientData(f3, "k"), "");
  EXPECT_EQ(tree.Size(), 4u);
  // The freed object ID can be used again; the new item gets a fresh ID.
  EXPECT_EQ(tree.AddFeature(c, "f", Obj("o3")), 7);
  EXPECT_EQ(tree.ItemOfObject("o3"), 7);
}

TEST_F(ObjectTreeTest, FindByNameYieldsLowestLiveId) {
  EXPECT_EQ(tree.FindByName("f"), f1);
  tree.Remove(f1);
  EXPECT_EQ(tree.FindByName("f"), f2);
  const ItemId f4 = tree.AddFeature(c, "f", Obj("o4"));
  tree.Remove(f3);  // the tail of the chain
  tree.Remove(f2);
  EXPECT_EQ(tree.FindByName("f"), f4);
  tree.Remove(f4);
  EXPECT_EQ(tree.FindByName("f"), 0);
  EXPECT_EQ(tree.FindByName("C"), c);
  tree.Move(c, a);  // a move changes no name
  EXPECT_EQ(tree.FindByName("C"), c);
}

TEST_F(ObjectTreeTest, DeadAndUnknownIdsAreNeutral) {
  tree.Remove(a);
  for (ItemId id : {a, f1, 0, -3, 1000}) {
    EXPECT_FALSE(tree.Exists(id)) << id;
    EXPECT_EQ(tree.Name(id), "") << id;
    EXPECT_EQ(tree.FirstChild(id == 0 ? -1 : id), 0) << id;
    EXPECT_FALSE(tree.Feature(id)) << id;
    EXPECT_FALSE(tree.Move(id, c)) << id;
  }
  EXPECT_FALSE(tree.Move(c, a));
  EXPECT_EQ(tree.Children(0), (std::vector<ItemId>{c}));
}

// A view redraws when ViewRevision moves: every change it shows moves it, reading does not.
TEST_F(ObjectTreeTest, ViewRevisionMovesWithEveryShownChange) {
  const ItemId p = tree.AddPolygon(0, "BBox");
  tree.AddVertex(p, {0, 1, 0});
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"hide", [&] { tree.SetVisible(f1, false); }},
      {"show", [&] { tree.SetVisible(f1, true); }},
      {"add vertex",
       [&] {
         tree.AddVertex(p, {1, 1, 1});
       }},
      {"move vertex",
       [&] {
         tree.SetVertex(p, 0, {2, 1, 2});
       }},
      {"move item", [&] { tree.Move(f2, c); }},
      {"remove item", [&] { tree.Remove(f3); }},
      {"add item", [&] { tree.AddFeature(c, "g", Obj("o9")); }},
  };
  for (const auto& k : cases) {
    const std::uint64_t before = tree.ViewRevision();
    k.change();
    EXPECT_NE(tree.ViewRevision(), before) << k.what;
  }
  const std::uint64_t before = tree.ViewRevision();
  tree.Visible(f1);
  tree.Vertices(p);
  tree.Children(a);
  EXPECT_EQ(tree.ViewRevision(), before);
}

TEST(ObjectTree, ClientDataParamsAndVertices) {
  ObjectTree tree;
  const ItemId g = tree.AddGroup(0, "g");
  const ItemId p = tree.AddPolygon(0, "poly");
  tree.SetClientData(g, "a", "1");
  tree.SetClientData(g, "b", "2");
  tree.SetClientData(g, "a", "3");
  EXPECT_EQ(tree.ClientData(g, "a"), "3");
  EXPECT_EQ(tree.ClientData(g, "b"), "2");
  EXPECT_EQ(tree.ClientData(g, "c"), "");
  tree.SetLayerParam(g, 7, 1.5);
  EXPECT_EQ(tree.LayerParam(g, 7), 1.5);
  EXPECT_EQ(tree.LayerParam(g, 8), std::nullopt);
  tree.AddVertex(p, {1, 0, 2});
  tree.AddVertex(p, {3, 0, 4});
  tree.SetVertex(p, 1, {5, 0, 6});
  ASSERT_EQ(tree.Vertices(p).size(), 2u);
  EXPECT_EQ(tree.Vertices(p)[1].y, 6);
  EXPECT_THROW(tree.SetVertex(p, 2, {}), std::out_of_range);
  EXPECT_TRUE(tree.Vertices(g).empty());
}

// Chains of 100,000 nested groups: removal and moves must not recurse.
TEST(ObjectTree, DeepSubtreeRemovesIteratively) {
  ObjectTree tree;
  constexpr int kDepth = 100'000;
  ItemId parent = 0, top = 0;
  for (int i = 0; i < kDepth; ++i) {
    parent = tree.AddGroup(parent, "g");
    tree.AddFeature(parent, "f", Obj(std::to_string(i)));
    if (i == 0) top = parent;
  }
  const ItemId keep = tree.AddGroup(0, "keep");
  EXPECT_FALSE(tree.Move(top, parent));  // the deepest group is below `top`
  tree.Remove(top);
  EXPECT_EQ(tree.Size(), 1u);
  EXPECT_EQ(tree.Children(0), (std::vector<ItemId>{keep}));
  EXPECT_EQ(tree.FindByName("g"), 0);
  EXPECT_EQ(tree.ItemOfObject("77"), 0);
}

// Many entries through the flat indexes: every object ID stays findable while others go.
TEST(ObjectTree, IndexesSurviveManyRemovals) {
  ObjectTree tree;
  constexpr int kCount = 20'000;
  for (int i = 0; i < kCount; ++i)
    tree.AddFeature(0, std::to_string(i % 7), Obj(std::to_string(i)));
  for (int i = 0; i < kCount; i += 3)
    tree.Remove(i + 1);
  for (int i = 0; i < kCount; ++i) {
    const ItemId expected = (i % 3 == 0) ? 0 : i + 1;
    ASSERT_EQ(tree.ItemOfObject(std::to_string(i)), expected) << i;
  }
  // Name "0" was held by IDs 1, 8, 15, ... (i = 0, 7, 14, ...); i = 0 was removed, i = 7 not.
  EXPECT_EQ(tree.FindByName("0"), 8);
}

// Items named after their object ID are found by name through the object ID index; the lowest
// live item of a name wins whichever index holds it.
TEST(ObjectTree, FindByNameMixesItemsNamedByTheirObjectId) {
  ObjectTree tree;
  const ItemId group = tree.AddGroup(0, "x");
  const ItemId byId = tree.AddFeature(0, "x", Obj("x"));
  const ItemId other = tree.AddFeature(0, "y", Obj("z"));
  const ItemId later = tree.AddGroup(0, "z");
  EXPECT_EQ(tree.Name(byId), "x");
  EXPECT_EQ(tree.FindByName("x"), group);
  EXPECT_EQ(tree.FindByName("z"), later);  // object "z" is named "y"
  EXPECT_EQ(tree.FindByName("y"), other);
  tree.Remove(group);
  EXPECT_EQ(tree.FindByName("x"), byId);
  tree.Remove(byId);
  EXPECT_EQ(tree.FindByName("x"), 0);
  const ItemId again = tree.AddFeature(0, "x", Obj("x"));
  const ItemId group2 = tree.AddGroup(0, "x");
  EXPECT_EQ(tree.FindByName("x"), again);
  tree.Remove(again);
  EXPECT_EQ(tree.FindByName("x"), group2);
}

// A feature kept as escaped values reads back exactly the text the writer writes from the same
// raw values.
TEST(ObjectTree, LayoutFeaturesReadBackTheWritersText) {
  const std::vector<AttributeField> fields = {{"Name", 0, 20}, {"Pop", 1, 0}, {"Note", 0, 5}};
  struct Case {
    std::vector<std::string_view> raw;
    std::optional<std::string_view> annotation;
  };
  const Case cases[] = {
      {{"Paris", "2100000", "x"}, std::nullopt},
      {{"Fish & <Chips>", "", "\"q\" 'a'"}, std::nullopt},
      {{"Z\xc3\xbcrich"}, std::nullopt},  // missing values are empty
      {{}, std::nullopt},
      {{"a", "1", "b"}, std::string_view("lab&1")},
      {{"a"}, std::string_view("say \"hi\"")},  // a double quote inside the attribute
      {{"a"}, std::string_view("\x01")},        // escapes to nothing: the attribute stays
  };
  ObjectTree tree;
  AttributeTextWriter writer(fields);
  const std::uint32_t layout = tree.AddLayout(writer.Layout());
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::string> escaped(c.raw.size());
    std::vector<std::string_view> values;
    for (std::size_t i = 0; i < c.raw.size(); ++i) {
      AppendXmlEscaped(escaped[i], c.raw[i]);
      values.emplace_back(escaped[i]);
    }
    std::string annotation;
    std::optional<std::string_view> escapedAnnotation;
    if (c.annotation) {
      AppendXmlAttributeEscaped(annotation, *c.annotation);
      escapedAnnotation = annotation;
    }
    const std::string id = "L:" + std::to_string(n++);
    const ItemId item =
        tree.AddFeature(0, LayoutFeature{id, {1, 2, 3}, layout, escapedAnnotation, values});
    ASSERT_NE(item, 0);
    EXPECT_EQ(tree.AttributeText(item), writer.Write(c.raw, c.annotation.value_or("")));
    EXPECT_EQ(tree.Name(item), id);
    EXPECT_EQ(tree.ItemOfObject(id), item);
    EXPECT_EQ(tree.Position(item)->z, 3);
  }
  EXPECT_EQ(tree.AddFeature(0, LayoutFeature{"L:0", {}, layout, std::nullopt, {}}), 0);
  EXPECT_THROW(tree.AddFeature(0, LayoutFeature{"L:new", {}, layout + 1, std::nullopt, {}}),
               std::out_of_range);
}

// Removing most objects wins their record space back; what stays reads back unchanged.
TEST(ObjectTree, RecordsOfRemovedObjectsAreWonBack) {
  ObjectTree tree;
  const std::string text(300, 't');
  std::vector<ItemId> groups;
  for (int g = 0; g < 10; ++g) {
    groups.push_back(tree.AddGroup(0, "g"));
    for (int i = 0; i < 2000; ++i) {
      const std::string id = std::to_string(g) + ":" + std::to_string(i);
      tree.AddFeature(groups.back(), id, FeatureData{id, 0, 0, 0, text + id});
    }
  }
  const std::size_t full = tree.MemoryBytes();
  for (int g = 1; g < 10; ++g)
    tree.Remove(groups[static_cast<std::size_t>(g)]);
  EXPECT_LT(tree.MemoryBytes(), full / 2);
  for (int i = 0; i < 2000; ++i) {
    const std::string id = "0:" + std::to_string(i);
    const ItemId item = tree.ItemOfObject(id);
    ASSERT_NE(item, 0) << id;
    ASSERT_EQ(tree.AttributeText(item), text + id);
    ASSERT_EQ(tree.Name(item), id);
  }
  EXPECT_EQ(tree.ItemOfObject("5:7"), 0);
}

// Children keep their order through random adds, moves (to the end and before a sibling),
// removals, detaches and restores, against a plain model of each parent's children.
TEST(ObjectTree, SiblingOrderFollowsEveryChange) {
  ObjectTree tree;
  std::map<ItemId, std::vector<ItemId>> children;  // the model, 0 for the top level
  std::map<ItemId, ItemId> parentOf;
  std::mt19937 rng(5);
  const auto pick = [&](const std::vector<ItemId>& v) { return v[rng() % v.size()]; };
  std::vector<ItemId> groups = {0};
  const auto erase = [&](ItemId id) {
    auto& list = children[parentOf[id]];
    list.erase(std::find(list.begin(), list.end(), id));
  };
  const auto place = [&](ItemId id, ItemId parent, ItemId before) {
    auto& list = children[parent];
    const auto at = std::find(list.begin(), list.end(), before);
    list.insert(at, id);
    parentOf[id] = parent;
  };
  const auto inside = [&](ItemId id, ItemId of) {  // whether `id` is `of` or below it
    for (ItemId at = id; at != 0; at = parentOf[at])
      if (at == of) return true;
    return false;
  };
  for (int step = 0; step < 3000; ++step) {
    const int what = static_cast<int>(rng() % 10);
    const ItemId parent = pick(groups);
    std::vector<ItemId> all;
    for (const auto& [id, p] : parentOf)
      all.push_back(id);
    if (what < 4 || all.size() < 4) {
      const ItemId id = what % 2 ? tree.AddGroup(parent, "g")
                                 : tree.AddFeature(parent, "f", Obj("o" + std::to_string(step)));
      if (what % 2) groups.push_back(id);
      place(id, parent, 0);
    } else if (what < 8) {
      const ItemId id = pick(all);
      const std::vector<ItemId>& list = children[parent];
      const ItemId before = list.empty() || rng() % 3 == 0 ? 0 : pick(list);
      if (inside(parent, id) || before == id) continue;
      ASSERT_TRUE(tree.Move(id, parent, before));
      erase(id);
      place(id, parent, before);
    } else {
      const ItemId id = pick(all);
      if (children[id].size() > 3) continue;  // small subtrees, so the tree keeps growing
      std::vector<ItemId> subtree = {id};
      for (std::size_t i = 0; i < subtree.size(); ++i)
        for (const ItemId c : children[subtree[i]])
          subtree.push_back(c);
      const ItemId oldParent = parentOf[id];
      erase(id);
      if (what == 8) {
        tree.Remove(id);
        for (const ItemId gone : subtree) {
          parentOf.erase(gone);
          children.erase(gone);
          groups.erase(std::remove(groups.begin(), groups.end(), gone), groups.end());
        }
      } else {
        // Out and back in, before the first child of its old parent or at its end.
        ASSERT_TRUE(tree.Detach(id));
        const std::vector<ItemId>& list = children[oldParent];
        const ItemId before = list.empty() || rng() % 2 ? 0 : list.front();
        ASSERT_TRUE(tree.Restore(id, oldParent, before));
        place(id, oldParent, before);
      }
    }
    if (step % 50 != 0) continue;
    // The walk over the whole tree is the model's pre-order, with each item's depth.
    std::vector<std::pair<ItemId, int>> expected, walked;
    const std::function<void(ItemId, int)> preOrder = [&](ItemId group, int depth) {
      for (const ItemId id : children[group]) {
        expected.emplace_back(id, depth);
        preOrder(id, depth + 1);
      }
    };
    preOrder(0, 0);
    tree.Walk(0, [&](ItemId id, int depth) { walked.emplace_back(id, depth); });
    ASSERT_EQ(walked, expected) << "step " << step;
    for (const auto& [group, list] : children) {
      ASSERT_EQ(tree.Children(group), list) << "step " << step << " group " << group;
      ItemId at = tree.FirstChild(group);
      for (const ItemId id : list) {
        ASSERT_EQ(at, id);
        at = tree.NextSibling(at);
      }
      ASSERT_EQ(at, 0);
    }
  }
}

// Heights are kept apart from the positions once an object has one: every object reads back
// the height it was added with, before and after the first one, and in slots freed and reused.
TEST(ObjectTree, PositionsReadBackTheirHeights) {
  ObjectTree tree;
  const ItemId g = tree.AddGroup(0, "g");
  std::map<ItemId, double> heights;
  const auto add = [&](const std::string& id, double z) {
    const ItemId item = tree.AddFeature(g, id, FeatureData{id, 1.5, -2.5, z, ""});
    heights[item] = z;
    return item;
  };
  for (int i = 0; i < 50; ++i)
    add("flat" + std::to_string(i), 0);
  const ItemId gone = add("gone", 0);
  add("minus zero", -0.0);
  for (int i = 0; i < 50; ++i)
    add("high" + std::to_string(i), 100.0 + i);
  tree.Remove(gone);
  heights.erase(gone);
  add("again", 7.25);  // in the freed slot
  for (const auto& [item, z] : heights) {
    const std::optional<ObjectPosition> p = tree.Position(item);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->x, 1.5);
    EXPECT_EQ(p->y, -2.5);
    EXPECT_EQ(p->z, z) << tree.ObjectId(item);
    EXPECT_EQ(std::signbit(p->z), std::signbit(z)) << tree.ObjectId(item);
    EXPECT_EQ(tree.Feature(item)->z, z);
  }
}

// A batch of features added at once gives the items, records and lookups that adding them one
// by one gives, stops at an object ID already taken and goes on from there when asked.
TEST(ObjectTree, BatchesAddWhatSingleAddsAdd) {
  const std::vector<AttributeField> fields = {{"Name", 0, 20}, {"Pop", 1, 0}};
  const std::uint8_t line[] = {1, 2, 0, 0, 0, 0, 0, 0, 0};  // any bytes: kept as they are
  struct Row {
    std::string id;
    std::vector<std::string_view> values;
    GeometryRef geometry;
    std::span<const std::uint8_t> wkb;
  };
  const std::vector<Row> rows = {
      {"b:1", {"Paris", "2"}, {}, {}},
      {"b:2", {"", ""}, {GeometryKind::None, false}, {}},
      {"taken", {"x"}, {GeometryKind::Position, true}, {}},
      {"b:4", {}, {GeometryKind::Wkb, false}, line},
      {"b:5", {"Z\xc3\xbcrich &amp;"}, {}, {}},
  };
  ObjectTree single, batched;
  for (ObjectTree* tree : {&single, &batched}) {
    tree->AddLayout(std::make_shared<const AttributeLayout>(fields));
    tree->AddGroup(0, "g");
    tree->AddFeature(0, "t", FeatureData{"taken", 0, 0, 0, ""});
  }
  FeatureBatch batch(1, fields.size());
  std::vector<LayoutFeature> features;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    features.push_back({r.id, {double(i), 2, 3}, 1, std::nullopt, r.values, r.geometry, r.wkb});
    batch.Add(features.back());
    single.AddFeature(1, features.back());
  }
  EXPECT_EQ(batched.AddFeatures(1, batch, 0, 2), 2u);  // up to a row
  EXPECT_EQ(batched.AddFeatures(1, batch, 2), 2u);     // "taken" is
  EXPECT_EQ(batched.AddFeatures(1, batch, 3), rows.size());
  EXPECT_EQ(batched.AddFeatures(99, batch, 0), 0u);  // no such parent: nothing
  ASSERT_EQ(batched.LastId(), single.LastId());
  for (ItemId id = 1; id <= single.LastId(); ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(batched.Name(id), single.Name(id));
    EXPECT_EQ(batched.Parent(id), single.Parent(id));
    EXPECT_EQ(batched.AttributeText(id), single.AttributeText(id));
    EXPECT_EQ(batched.Position(id).has_value(), single.Position(id).has_value());
    if (single.Position(id)) {
      EXPECT_EQ(batched.Position(id)->x, single.Position(id)->x);
    }
    EXPECT_EQ(batched.Geometry(id).kind, single.Geometry(id).kind);
    EXPECT_EQ(batched.Geometry(id).hasZ, single.Geometry(id).hasZ);
    EXPECT_TRUE(std::ranges::equal(batched.Wkb(id), single.Wkb(id)));
    EXPECT_EQ(batched.ItemOfObject(single.ObjectId(id)), single.ItemOfObject(single.ObjectId(id)));
  }
  // A row read back is the feature that was added.
  std::vector<std::string_view> values;
  const LayoutFeature back = batch.Row(3, values);
  EXPECT_EQ(back.objectId, "b:4");
  EXPECT_EQ(values, (std::vector<std::string_view>{"", ""}));
  EXPECT_EQ(back.geometry.kind, GeometryKind::Wkb);
  EXPECT_TRUE(std::ranges::equal(back.wkb, line));
}

// Objects leaving the tree in every way (removed alone or with their group, detached, restored,
// discarded) while others come, some under object IDs that left just before, one at a time or
// in batches: the object ID index answers what a plain map of the live objects answers, and an
// add is refused exactly when the map holds its ID. Enough of them leave for the index's entries
// of gone objects to be swept out many times over, and for the records to be compacted.
TEST(ObjectTree, ObjectLookupsFollowEveryRemoval) {
  const std::vector<AttributeField> fields = {{"Name", 0, 20}};
  ObjectTree tree;
  tree.AddLayout(std::make_shared<const AttributeLayout>(fields));
  std::mt19937 rng(4242);
  constexpr int kIds = 1500;
  const auto someId = [&] { return "id" + std::to_string(rng() % kIds); };
  std::map<std::string, ItemId> live;  // object ID -> item, the model
  std::vector<ItemId> groups = {tree.AddGroup(0, "g")};
  std::vector<ItemId> detached;
  const std::string text(200, 't');  // records large enough to be compacted
  // Whether the lookups of `ids` agree with the model.
  const auto agree = [&](const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
      const auto it = live.find(id);
      const ItemId expected = it == live.end() ? 0 : it->second;
      if (tree.ItemOfObject(id) != expected) return ::testing::AssertionFailure() << id;
    }
    return ::testing::AssertionSuccess();
  };
  // Drops from the model every object in the subtree of `id`.
  const auto forget = [&](ItemId id) {
    std::erase_if(live, [&](const auto& entry) {
      for (ItemId a = entry.second; a != 0; a = tree.Parent(a))
        if (a == id) return true;
      return false;
    });
  };
  std::vector<std::string> all;
  for (int i = 0; i < kIds; ++i)
    all.push_back("id" + std::to_string(i));
  for (int step = 0; step < 30'000; ++step) {
    const int op = static_cast<int>(rng() % 100);
    const ItemId group = groups[rng() % groups.size()];
    std::vector<std::string> touched;
    if (op < 45) {  // add one
      const std::string id = someId();
      const ItemId item = tree.AddFeature(group, id, FeatureData{id, 0, 0, 0, text});
      ASSERT_EQ(item == 0, live.contains(id)) << id;
      if (item != 0) live[id] = item;
      touched.push_back(id);
    } else if (op < 50) {  // add a batch, which stops at a taken ID
      FeatureBatch batch(1, fields.size());
      std::vector<std::string> ids(1 + rng() % 8);
      for (std::string& id : ids) {
        id = someId();
        const std::string_view values[] = {"v"};
        batch.Add({id, {}, 1, std::nullopt, values});
      }
      std::size_t expected = 0;
      std::set<std::string> taken;
      while (expected < ids.size() && !live.contains(ids[expected]) &&
             taken.insert(ids[expected]).second)
        ++expected;
      const ItemId first = tree.LastId() + 1;
      ASSERT_EQ(tree.AddFeatures(group, batch), expected);
      for (std::size_t i = 0; i < expected; ++i)
        live[ids[i]] = first + static_cast<ItemId>(i);
      touched = ids;
    } else if (op < 80 && !live.empty()) {  // remove one, or detach it
      auto it = live.begin();
      std::advance(it, rng() % live.size());
      const ItemId item = it->second;
      touched.push_back(it->first);
      live.erase(it);
      if (op < 70) {
        tree.Remove(item);
      } else {
        ASSERT_TRUE(tree.Detach(item));
        detached.push_back(item);
      }
    } else if (op < 85 && !detached.empty()) {  // restore or discard one detached
      const std::size_t k = rng() % detached.size();
      const ItemId item = detached[k];
      detached.erase(detached.begin() + static_cast<std::ptrdiff_t>(k));
      if (op < 83) {
        // Its ID may have been taken meanwhile: then it stays detached, and goes.
        const bool restored = tree.Restore(item, groups[0], 0);
        if (restored) {
          ASSERT_TRUE(tree.IsObject(item));
          const std::string objectId(tree.ObjectId(item));
          ASSERT_FALSE(live.contains(objectId)) << objectId;
          live[objectId] = item;
          touched.push_back(objectId);
        } else {
          tree.Discard(item);
        }
      } else {
        tree.Discard(item);
      }
    } else if (op < 88) {  // a new group
      groups.push_back(tree.AddGroup(groups[rng() % groups.size()], "g"));
    } else if (op < 90 && groups.size() > 1) {  // a group goes with what it holds
      const std::size_t k = 1 + rng() % (groups.size() - 1);
      const ItemId gone = groups[k];
      forget(gone);
      tree.Remove(gone);
      std::erase_if(groups, [&](ItemId g) { return !tree.Exists(g); });
    }
    ASSERT_TRUE(agree(touched)) << "step " << step;
    if (step % 500 == 0) {
      ASSERT_TRUE(agree(all)) << "step " << step;
    }
  }
  ASSERT_TRUE(agree(all));
}

// Lookups that try guessed items first, and then the items near others, answer what the hash
// lookup answers, whatever the guesses and the items they start from are: right, wrong, dead,
// not objects, unknown, near the ends of the IDs or far from the object; nor does fetching
// ahead from any item in any step change an answer.
TEST(ObjectTree, GuessedLookupsAnswerWhatTheIndexAnswers) {
  ObjectTree tree;
  const ItemId group = tree.AddGroup(0, "g");
  for (int i = 0; i < 100; ++i) {
    tree.AddFeature(group, std::to_string(i), Obj("o" + std::to_string(i)));
    if (i % 10 == 0) tree.AddGroup(group, "o" + std::to_string(i));  // named as an object ID
  }
  const ItemId o3 = tree.ItemOfObject("o3");
  tree.Remove(o3);
  tree.Remove(tree.ItemOfObject("o50"));
  tree.AddFeature(group, "again", Obj("o50"));
  for (ItemId a = -2; a <= tree.LastId() + 2; ++a) {
    for (const ItemId step : {0, 1, -1, 7, -8, tree.LastId(), std::numeric_limits<ItemId>::max(),
                              std::numeric_limits<ItemId>::min()})
      tree.PrefetchAhead(a, step);
    for (int i = 0; i < 101; i += 7) {
      const std::string id = "o" + std::to_string(i);
      const ItemId guesses[] = {a, a + 1, group};
      const ItemId around[] = {a, tree.LastId() - a};
      ASSERT_EQ(tree.ItemOfObject(id, guesses, around), tree.ItemOfObject(id)) << id << " " << a;
      ASSERT_EQ(tree.ItemOfObject(id, {}, around), tree.ItemOfObject(id)) << id << " " << a;
    }
  }
  EXPECT_EQ(tree.ItemOfObject("o3", std::vector<ItemId>{o3}, std::vector<ItemId>{o3 - 1}), 0);
}

}  // namespace
}  // namespace vx::viewer
