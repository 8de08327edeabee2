// The undo journal: each kind of change undone and redone to exactly the tree before and after
// (IDs, order, names, objects and their lookups, visibility, client data), steps as a whole,
// loose changes, abandoned steps, the redo steps a new step clears, and removed items freed once
// no step can bring them back.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "viewer/host/host_core.h"
#include "viewer/host/viewer_host.h"
#include "viewer/tree/tree_journal.h"

namespace vx::viewer {
namespace {

// Everything the tree shows, one line per item in pre-order: what Undo must give back.
std::string Dump(const ObjectTree& tree) {
  std::ostringstream out;
  ItemId id = tree.FirstChild(0);
  int depth = 0;
  while (id != 0) {
    out << depth << ' ' << id << ' ' << static_cast<int>(tree.Kind(id)) << ' ' << tree.Name(id)
        << ' ' << tree.Visible(id) << " [" << tree.ClientData(id, "k") << "]";
    if (tree.IsObject(id)) {
      const FeatureData f = *tree.Feature(id);
      out << ' ' << f.objectId << ' ' << f.x << ' ' << f.y << ' ' << f.attributeText << " ->"
          << tree.ItemOfObject(f.objectId);
    }
    for (const Vertex& v : tree.Vertices(id))
      out << ' ' << v.x << ',' << v.y;
    out << " by name ->" << tree.FindByName(tree.Name(id)) << '\n';
    if (tree.FirstChild(id) != 0) {
      id = tree.FirstChild(id);
      ++depth;
      continue;
    }
    while (id != 0 && tree.NextSibling(id) == 0) {
      id = tree.Parent(id);
      --depth;
    }
    if (id != 0) id = tree.NextSibling(id);
  }
  out << "size " << tree.Size();
  return out.str();
}

// A layer of five features, two of them named alike, a group with one, and a polygon.
class TreeJournalTest : public ::testing::Test {
 protected:
  TreeJournalTest() {
    layer = tree.AddGroup(0, "Layer");
    for (int i = 1; i <= 5; ++i)
      f[i] = tree.AddFeature(
          layer, i <= 2 ? "twin" : "f" + std::to_string(i),
          FeatureData{"o" + std::to_string(i), double(i), double(-i), 0,
                      "<FieldsData><v t=\"0,5\">" + std::to_string(i) + "</v></FieldsData>"});
    group = tree.AddGroup(0, "Group");
    inner = tree.AddFeature(group, "inner", FeatureData{"o9", 9, 9, 0, ""});
    polygon = tree.AddPolygon(0, "BBox");
    tree.AddVertex(polygon, {1, 0, 2});
    tree.SetClientData(layer, "k", "before");
  }

  ObjectTree tree;
  ItemId layer, group, inner, polygon;
  ItemId f[6] = {};
};

TEST_F(TreeJournalTest, EachKindOfChangeUndoesAndRedoesToTheTreeExactly) {
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"visibility", [&] { tree.SetVisible(f[2], false), tree.SetVisible(layer, false); }},
      {"moves into a new group, in order",
       [&] {
         const ItemId g = tree.AddGroup(0, "Result");
         for (int i : {4, 1, 3})
           tree.Move(f[i], g);
       }},
      {"a move back and forth", [&] { tree.Move(f[3], group), tree.Move(f[3], layer); }},
      {"features deleted one by one",
       [&] { tree.Remove(f[2]), tree.Remove(f[1]), tree.Remove(f[5]); }},
      {"a subtree deleted", [&] { tree.Remove(layer); }},
      {"the polygon deleted", [&] { tree.Remove(polygon); }},
      {"client data set, replaced and added",
       [&] { tree.SetClientData(layer, "k", "after"), tree.SetClientData(group, "k", "new"); }},
      {"a subtree added and filled",
       [&] {
         const ItemId g = tree.AddGroup(0, "Loaded");
         const ItemId sub = tree.AddGroup(g, "sub");
         tree.AddFeature(sub, "x", FeatureData{"x1", 1, 1, 0, ""});
         tree.SetClientData(g, "k", "info");
         tree.SetVisible(sub, false);
       }},
      {"an item added, moved out of its new parent, the parent deleted",
       [&] {
         const ItemId g = tree.AddGroup(0, "Temporary");
         const ItemId x = tree.AddFeature(g, "y", FeatureData{"y1", 2, 2, 0, ""});
         tree.Move(f[1], g);
         tree.Move(x, layer);
         tree.Move(f[1], layer);
         tree.Remove(g);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TreeJournal journal(tree);
    const std::string before = Dump(tree);
    {
      TreeJournal::Step step(journal, c.what);
      c.change();
    }
    const std::string after = Dump(tree);
    ASSERT_NE(after, before);
    ASSERT_TRUE(journal.CanUndo());
    EXPECT_EQ(journal.UndoName(), c.what);
    ASSERT_TRUE(journal.Undo());
    EXPECT_EQ(Dump(tree), before);
    ASSERT_TRUE(journal.CanRedo());
    ASSERT_TRUE(journal.Redo());
    EXPECT_EQ(Dump(tree), after);
    ASSERT_TRUE(journal.Undo());
    EXPECT_EQ(Dump(tree), before);
  }
}

TEST_F(TreeJournalTest, StepsUndoAsAWholeInTurnAndANewStepClearsTheRedos) {
  TreeJournal journal(tree);
  std::vector<std::string> states{Dump(tree)};
  const std::function<void()> steps[] = {
      [&] { tree.SetVisible(f[1], false), tree.SetVisible(f[2], false); },
      [&] { tree.Remove(f[3]); },
      [&] { tree.Move(f[4], group), tree.Remove(group); },
  };
  for (const auto& step : steps) {
    journal.Begin("step");
    journal.Begin("nested: part of the step");
    step();
    journal.End();
    journal.End();
    states.push_back(Dump(tree));
  }
  EXPECT_EQ(journal.UndoSteps(), 3u);
  for (int i = 2; i >= 0; --i) {
    ASSERT_TRUE(journal.Undo());
    EXPECT_EQ(Dump(tree), states[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_FALSE(journal.Undo());
  ASSERT_TRUE(journal.Redo());
  EXPECT_EQ(Dump(tree), states[1]);
  // A new step: the two undone ones cannot be redone, and what they held is freed.
  EXPECT_TRUE(tree.IsDetached(group) == false);
  journal.Begin("new");
  tree.SetVisible(f[5], false);
  journal.End();
  EXPECT_FALSE(journal.CanRedo());
  ASSERT_TRUE(journal.Undo());
  EXPECT_EQ(Dump(tree), states[1]);
  // A step that changed nothing is no step.
  journal.Begin("nothing");
  journal.End();
  EXPECT_EQ(journal.UndoName(), "step");
}

TEST_F(TreeJournalTest, ChangesOutsideAStepAreAStepOfTheirOwn) {
  TreeJournal journal(tree);
  const std::string before = Dump(tree);
  tree.SetVisible(f[1], false);
  tree.Remove(f[2]);
  EXPECT_TRUE(journal.CanUndo());
  EXPECT_EQ(journal.UndoName(), "Change");
  // The next step closes them.
  journal.Begin("after");
  tree.SetVisible(f[3], false);
  journal.End();
  const std::string loose = [&] {
    journal.Undo();
    return Dump(tree);
  }();
  EXPECT_NE(loose, before);
  ASSERT_TRUE(journal.Undo());
  EXPECT_EQ(Dump(tree), before);
}

TEST_F(TreeJournalTest, AnAbandonedStepLeavesNothingToUndo) {
  TreeJournal journal(tree);
  const std::string before = Dump(tree);
  journal.Begin("load");
  const ItemId g = tree.AddGroup(0, "Half loaded");
  tree.AddFeature(g, "z", FeatureData{"z1", 3, 3, 0, ""});
  tree.Move(f[1], g);
  journal.Abandon();
  EXPECT_EQ(Dump(tree), before);
  EXPECT_FALSE(journal.CanUndo());
  // What it added is freed.
  EXPECT_FALSE(tree.IsDetached(g));
  EXPECT_EQ(tree.ItemOfObject("z1"), 0);
}

TEST_F(TreeJournalTest, RemovedItemsAreFreedOnceNoStepCanBringThemBack) {
  {
    TreeJournal journal(tree);
    journal.Begin("delete");
    tree.Remove(layer);
    journal.End();
    EXPECT_TRUE(tree.IsDetached(layer));
    EXPECT_TRUE(tree.IsDetached(f[3]));
    EXPECT_EQ(tree.ItemOfObject("o3"), 0);
    EXPECT_FALSE(tree.Exists(f[3]));
    // Its object IDs are free meanwhile; a restore that would take one again is refused.
    const std::string deleted = Dump(tree);
    const ItemId taker = tree.AddFeature(0, "again", FeatureData{"o3", 0, 0, 0, ""});
    ASSERT_NE(taker, 0);
    const std::string state = Dump(tree);
    EXPECT_FALSE(tree.Restore(layer, 0, 0));
    EXPECT_EQ(Dump(tree), state);
    // The journal takes the later addition back first, so the delete's undo finds its IDs free.
    ASSERT_TRUE(journal.Undo());
    EXPECT_EQ(Dump(tree), deleted);
    ASSERT_TRUE(journal.Undo());
    EXPECT_EQ(tree.ItemOfObject("o3"), f[3]);
    // Redone and then left behind by a new step, the deletion keeps its items until the journal
    // ends.
    ASSERT_TRUE(journal.Redo());
    EXPECT_TRUE(tree.IsDetached(f[3]));
  }
  EXPECT_FALSE(tree.IsDetached(layer));  // freed with the journal
  EXPECT_FALSE(tree.IsDetached(f[3]));
  // Without a journal a removal frees at once.
  tree.Remove(group);
  EXPECT_FALSE(tree.IsDetached(group));
  EXPECT_FALSE(tree.IsDetached(inner));
}

TEST_F(TreeJournalTest, TheOldestStepsGoBeyondTheLimit) {
  TreeJournal journal(tree);
  journal.Begin("first delete");
  tree.Remove(f[1]);
  journal.End();
  for (std::size_t i = 0; i < TreeJournal::kMaxSteps; ++i) {
    journal.Begin("toggle");
    tree.SetVisible(f[2], !tree.Visible(f[2]));
    journal.End();
  }
  EXPECT_EQ(journal.UndoSteps(), TreeJournal::kMaxSteps);
  // The delete is no longer undoable: its item is freed.
  EXPECT_FALSE(tree.IsDetached(f[1]));
}

TEST(TreeJournalHost, APanelsGroupAndDeleteThroughTheHostUndoExactly) {
  // The items are moved from the first to the last, or from the last as the panel visits its
  // rows; either way the group holds them in their order, and undo and redo give each tree back.
  for (const bool fromTheLast : {false, true}) {
    SCOPED_TRACE(fromTheLast ? "from the last" : "from the first");
    ViewerHost host;
    ObjectTree& tree = host.Tree();
    const ItemId layer = tree.AddGroup(0, "L");
    std::vector<ItemId> items, picked;
    for (int i = 0; i < 20; ++i)
      items.push_back(
          tree.AddFeature(layer, "n", FeatureData{"id" + std::to_string(i), double(i), 0, 0, ""}));
    for (std::size_t i = 0; i < items.size(); i += 3)
      picked.push_back(items[i]);
    TreeJournal journal(tree);
    const std::string before = Dump(tree);
    ItemId g = 0;
    {
      // Group Selected: a new top-level group and the selected items moved into it.
      TreeJournal::Step step(journal, "Group");
      g = host.CreateGroup("AttributeResult_x", 0);
      for (std::size_t k = 0; k < picked.size(); ++k)
        host.MoveItem(picked[fromTheLast ? picked.size() - 1 - k : k], g);
    }
    EXPECT_EQ(tree.Children(g), picked);
    const std::string grouped = Dump(tree);
    {
      TreeJournal::Step step(journal, "Delete");
      for (std::size_t i = 1; i < items.size(); i += 3)
        host.DeleteItem(items[i]);
    }
    ASSERT_TRUE(journal.Undo());
    EXPECT_EQ(Dump(tree), grouped);
    ASSERT_TRUE(journal.Undo());
    EXPECT_EQ(Dump(tree), before);
    ASSERT_TRUE(journal.Redo());
    EXPECT_EQ(Dump(tree), grouped);
    ASSERT_TRUE(journal.Undo());
    // The host's lookups see the restored items.
    EXPECT_EQ(host.ObjectIDToItemID("id1"), items[1]);
    EXPECT_EQ(host.FindItem("n"), items[0]);
  }
}

}  // namespace
}  // namespace vx::viewer
