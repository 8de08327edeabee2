// Edit > Undo and Redo in the viewer: a panel action or a user command undone and redone as a
// whole, to exactly the tree before and after, with the panel's table following when its layer
// was touched; Ctrl+Z and Ctrl+Y; nothing undone during a pick.
#include <QAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <sstream>

#include "app/qt/object_tree_model.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

// The tree as `print tree` shows it: depth, ID, name, visibility, per item in pre-order.
std::string Dump(const viewer::ObjectTree& tree) {
  std::ostringstream out;
  std::function<void(ItemId, int)> walk = [&](ItemId parent, int depth) {
    for (ItemId c = tree.FirstChild(parent); c != 0; c = tree.NextSibling(c)) {
      out << depth << ' ' << c << ' ' << tree.Name(c) << ' ' << tree.Visible(c) << '\n';
      walk(c, depth + 1);
    }
  };
  walk(0, 0);
  return out.str();
}

QAction* EditAction(MainWindow& main, const QString& prefix) {
  for (QAction* menu : main.menuBar()->actions())
    for (QAction* a : menu->menu()->actions())
      if (a->text().remove(QLatin1Char('&')).startsWith(prefix)) return a;
  return nullptr;
}

class UndoTest : public ViewerTest {
 protected:
  UndoTest() {
    layer = LoadSample();
    V().Show(true);
    QCoreApplication::processEvents();
    // No user at the screen: questions are answered Yes.
    V().Ui().SetInteractive(false, kAnswerYes);
  }
  // Runs Perform menu entry `code` on the rows `query` selects, as the menu would.
  void Perform(const char* query, int code) {
    V().Panel().Query.SetText(query);
    V().PanelView().Run([&] { V().Panel().NewSearch_Click(); });
    V().PanelView().Run([&] { V().Panel().PerformMenuEntry_Click(code); });
    V().Main().Tick();
  }
  std::int64_t Selected() {
    std::int64_t n = 0;
    for (std::int64_t r = 1; r <= V().Panel().ListView1.RowCount(); ++r)
      n += V().Panel().ListView1.Selected(r);
    return n;
  }
  ItemId layer = 0;
};

TEST_F(UndoTest, PanelActionsUndoAndRedoToTheTreeExactlyAndTheTableFollows) {
  const struct {
    const char* action;
    int code;
    const char* undoName;
    bool rowsChange;  // the action takes rows out of the table
  } cases[] = {
      {"Show Exclusive", 0, "Show and Hide", false},
      {"Hide Exclusive", 1, "Show and Hide", false},
      {"Group Selected", 3, "Group", true},
      {"Delete", 7, "Delete", true},
  };
  const viewer::ObjectTree& tree = V().Host().Tree();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const std::string before = Dump(tree);
    const std::int64_t rows = V().Panel().ListView1.RowCount();
    Perform("[country] #EQUALS# 'IN'", c.code);
    const std::string after = Dump(tree);
    const std::int64_t rowsAfter = V().Panel().ListView1.RowCount();
    ASSERT_NE(after, before);
    EXPECT_EQ(rowsAfter < rows, c.rowsChange);
    QAction* undo = EditAction(V().Main(), "Undo");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text().remove(QLatin1Char('&')), QString("Undo ") + c.undoName);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(Dump(tree), before);
    EXPECT_EQ(V().Panel().ListView1.RowCount(), rows);
    // The rows it had taken out are back in the table, the selection kept where nothing moved.
    if (!c.rowsChange) {
      EXPECT_GT(Selected(), 0);
    }
    QAction* redo = EditAction(V().Main(), "Redo");
    ASSERT_NE(redo, nullptr);
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(Dump(tree), after);
    EXPECT_EQ(V().Panel().ListView1.RowCount(), rowsAfter);
    undo->trigger();
    EXPECT_EQ(Dump(tree), before);
  }
}

TEST_F(UndoTest, EachCheckBoxClickIsAStepAndCtrlZCtrlYTakeThemBackAndForth) {
  ObjectTreeModel& model = V().Main().TreeModel();
  QTreeView& view = V().Main().TreeView();
  view.expand(model.IndexOf(layer));
  const viewer::ObjectTree& tree = V().Host().Tree();
  const std::vector<ItemId> features = tree.Children(layer);
  const std::string before = Dump(tree);
  ASSERT_TRUE(model.setData(model.IndexOf(features[0]), Qt::Unchecked, Qt::CheckStateRole));
  const std::string one = Dump(tree);
  ASSERT_TRUE(model.setData(model.IndexOf(features[1]), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(V().Main().Journal().UndoName(), "Hide");
  V().Main().activateWindow();
  QTest::keyClick(&V().Main(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Dump(tree), one);
  QTest::keyClick(&V().Main(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Dump(tree), before);
  QTest::keyClick(&V().Main(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Dump(tree), one);
  EXPECT_FALSE(tree.Visible(features[0]));
  EXPECT_TRUE(tree.Visible(features[1]));
}

TEST_F(UndoTest, ADeletedLayerComesBackWithItsIdsAndThePanelListsItAgain) {
  viewer::ObjectTree& tree = V().Host().Tree();
  const std::string before = Dump(tree);
  const std::string objectId(tree.ObjectId(tree.FirstChild(layer)));
  V().Main().TreeView().setCurrentIndex(V().Main().TreeModel().IndexOf(layer));
  OnNextShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  EditAction(V().Main(), "Delete...")->trigger();
  EXPECT_FALSE(tree.Exists(layer));
  EXPECT_EQ(tree.ItemOfObject(objectId), 0);
  EditAction(V().Main(), "Undo")->trigger();
  EXPECT_EQ(Dump(tree), before);
  EXPECT_EQ(tree.ItemOfObject(objectId), tree.FirstChild(layer));
  // The panel searches the layer again: its rows are the layer's features.
  EXPECT_EQ(V().Panel().LayerID, std::to_string(layer));
  EXPECT_EQ(V().Panel().ListView1.RowCount(), 2000);
}

TEST_F(UndoTest, NothingIsUndoneDuringAPick) {
  Perform("[population] > 10000000", 0);
  const std::string hidden = Dump(V().Host().Tree());
  V().Panel().SearchAttribute.SetListIndex(0);
  V().PanelView().Run([&] { V().Panel().SearchAttribute_Click(); });
  V().PanelView().Run([&] { V().Panel().GetPoint1_Click(); });
  ASSERT_EQ(V().Host().MouseMode(), 1);
  V().Main().Tick();
  QAction* undo = EditAction(V().Main(), "Undo");
  EXPECT_FALSE(undo->isEnabled());
  V().Main().Undo();
  EXPECT_EQ(Dump(V().Host().Tree()), hidden);
}

}  // namespace
}  // namespace vx::qt::testing
